#include "GuardedReader.h"

#include "XmlTreeBuilder.h"

#include <cstring>
#include <filesystem>

namespace
{
void setError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

//==============================================================================
// The bytes a parser reads: after a UTF-8 byte order mark, up to the first zero byte (where a
// juce::String made of them would end). Fails with the reason when they are no UTF-8 text.
juce::String findText (const void* data, size_t size, const char*& begin, const char*& end)
{
    begin = static_cast<const char*> (data);
    size = begin != nullptr ? size : 0;
    end = begin + size;

    if (size == 0)
        return {};

    const auto* bytes = reinterpret_cast<const unsigned char*> (begin);

    if (size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return "the text is UTF-16; only UTF-8 is read";

    if (const auto* zero = std::memchr (begin, 0, size))
        end = static_cast<const char*> (zero);

    size_t skipped = 0;

    if (end - begin >= 3 && std::memcmp (begin, "\xef\xbb\xbf", 3) == 0)
    {
        begin += 3;
        skipped = 3;
    }

    const auto length = (size_t) (end - begin);
    const auto invalid = GuardedReader::findInvalidUtf8 (begin, length);

    if (invalid < length)
        return "the text is not valid UTF-8 (at byte " + juce::String ((juce::int64) (invalid + skipped)) + ")";

    return {};
}

//==============================================================================
juce::Result readFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    // A path from outside may name a pipe, whose opening blocks until someone writes, or a device
    // that never ends (JUCE reads a file to its end): only regular files are read, and no more
    // than the size they had when opened.
    std::error_code error;
    if (! std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error))
        return juce::Result::fail ("could not read: " + file.getFullPathName());

    juce::FileInputStream in (file);
    const auto size = in.openedOk() ? in.getTotalLength() : -1;

    if (size < 0 || (size > 0 && (juce::int64) in.readIntoMemoryBlock (bytes, (ssize_t) size) != size))
        return juce::Result::fail ("could not read: " + file.getFullPathName());

    return juce::Result::ok();
}
} // namespace

//==============================================================================
juce::String GuardedReader::tooDeepError()
{
    return "the document is nested deeper than " + juce::String (maxDepth) + " levels";
}

size_t GuardedReader::findInvalidUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < size)
    {
        // Mostly ASCII: eight bytes at a time while no high bit is set.
        if (size - i >= 8)
        {
            juce::uint64 word;
            std::memcpy (&word, bytes + i, 8);

            if ((word & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }

        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        size_t extra = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;  // overlong
            high = lead == 0xed ? 0x9f : 0xbf; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;  // overlong
            high = lead == 0xf4 ? 0x8f : 0xbf; // above U+10FFFF
        }
        else
        {
            return i;
        }

        if (size - i <= extra || bytes[i + 1] < low || bytes[i + 1] > high)
            return i;

        for (size_t k = 2; k <= extra; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return i;

        i += extra + 1;
    }

    return size;
}

namespace
{
struct JsonScan
{
    int deepest = 0;
    bool unreadableNumber = false;
};

// JUCE's JSON parser gathers a number's digits in an int64 and its exponent in an int without a
// bound; longer ones overflow. No double needs more digits than these.
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 5;

JsonScan scanJson (const void* data, size_t size, int stopAbove)
{
    const auto* p = static_cast<const unsigned char*> (data);
    const auto* end = p + (p != nullptr ? size : 0);
    JsonScan scan;
    int depth = 0;
    unsigned char beforeDigits = 0; // the byte before the current run of digits
    unsigned char previous = 0;
    int significantDigits = 0;

    // Bytes suffice: every byte that matters is ASCII, and no byte of a multi-byte UTF-8
    // sequence is.
    while (p < end)
    {
        const auto c = *p++;

        if (c >= '0' && c <= '9')
        {
            if (c != '0' || significantDigits > 0)
                ++significantDigits;

            const bool inExponent = beforeDigits == 'e' || beforeDigits == 'E';
            const bool inFraction = beforeDigits == '.';

            if ((inExponent && significantDigits > maxExponentDigits)
                || (! inExponent && ! inFraction && significantDigits > maxIntegerDigits))
                scan.unreadableNumber = true;

            previous = c;
            continue;
        }

        // A sign between an exponent's letter and its digits belongs to the exponent.
        const bool exponentSign = (c == '+' || c == '-') && (previous == 'e' || previous == 'E');

        if (! exponentSign)
            beforeDigits = c;

        // JUCE's parser takes whatever follows a minus sign as its first digit.
        if (c == '-' && ! exponentSign)
        {
            auto* next = p;
            while (next < end && (*next == ' ' || *next == '\t' || *next == '\n' || *next == '\r'))
                ++next;

            if (next == end || *next < '0' || *next > '9')
                scan.unreadableNumber = true;
        }

        previous = c;
        significantDigits = 0;

        if (c == '"' || c == '\'')
        {
            while (p < end)
            {
                const auto s = *p++;

                if (s == '\\')
                {
                    if (p < end)
                        ++p;
                }
                else if (s == c)
                {
                    break;
                }
            }
        }
        else if (c == '[' || c == '{')
        {
            scan.deepest = juce::jmax (scan.deepest, ++depth);

            if (scan.deepest > stopAbove)
                return scan;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return scan;
}
} // namespace

int GuardedReader::scanJsonDepth (const void* data, size_t size, int stopAbove)
{
    return scanJson (data, size, stopAbove).deepest;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const void* data, size_t size, juce::String* error,
                                                           bool outerElementOnly)
{
    setError (error, {});

    const char *begin, *end;
    const auto refused = findText (data, size, begin, end);

    if (refused.isNotEmpty())
    {
        setError (error, refused);
        return nullptr;
    }

    juce::String reason;
    auto element = XmlTreeBuilder::parse (begin, end, outerElementOnly, reason);

    if (element == nullptr)
        setError (error, reason);

    return element;
}

std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const juce::String& text, juce::String* error,
                                                           bool outerElementOnly)
{
    // strlen, not getNumBytesAsUTF8, which steps through the text a character at a time.
    const auto* bytes = text.toRawUTF8();
    return parseXml (bytes, std::strlen (bytes), error, outerElementOnly);
}

std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const juce::File& file, juce::String* error,
                                                           bool outerElementOnly)
{
    juce::MemoryBlock bytes;
    const auto read = readFile (file, bytes);

    if (read.failed())
    {
        setError (error, read.getErrorMessage());
        return nullptr;
    }

    return parseXml (bytes, error, outerElementOnly);
}

std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const juce::MemoryBlock& data, juce::String* error,
                                                           bool outerElementOnly)
{
    return parseXml (data.getData(), data.getSize(), error, outerElementOnly);
}

juce::Result GuardedReader::parseJson (const void* data, size_t size, juce::var& result)
{
    result = juce::var();

    const char *begin, *end;
    const auto refused = findText (data, size, begin, end);

    if (refused.isNotEmpty())
        return juce::Result::fail (refused);

    if (begin == end)
        return juce::JSON::parse (juce::String(), result);

    const auto scan = scanJson (begin, (size_t) (end - begin), maxDepth);

    if (scan.deepest > maxDepth)
        return juce::Result::fail (GuardedReader::tooDeepError());

    if (scan.unreadableNumber)
        return juce::Result::fail ("the document holds a number that cannot be read");

    return juce::JSON::parse (juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (end)), result);
}

juce::Result GuardedReader::parseJson (const juce::String& text, juce::var& result)
{
    const auto* bytes = text.toRawUTF8();
    return parseJson (bytes, std::strlen (bytes), result);
}

juce::Result GuardedReader::parseJson (const juce::File& file, juce::var& result)
{
    juce::MemoryBlock bytes;
    const auto read = readFile (file, bytes);

    if (read.failed())
    {
        result = juce::var();
        return read;
    }

    return parseJson (bytes, result);
}

juce::Result GuardedReader::parseJson (const juce::MemoryBlock& data, juce::var& result)
{
    return parseJson (data.getData(), data.getSize(), result);
}
