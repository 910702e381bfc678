#include "XmlTreeBuilder.h"

#include "GuardedReader.h"

#include <algorithm>
#include <cstring>
#include <expat.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
bool startsWith (const char* p, const char* end, const char* literal)
{
    const auto length = std::strlen (literal);
    return (size_t) (end - p) >= length && std::memcmp (p, literal, length) == 0;
}

// Where the next occurrence of the terminator ends, or the end of the text.
const char* skipPast (const char* p, const char* end, const char* terminator)
{
    const auto length = std::strlen (terminator);

    for (; (size_t) (end - p) >= length; ++p)
        if (std::memcmp (p, terminator, length) == 0)
            return p + length;

    return end;
}

//==============================================================================
// JUCE writes a control character other than tab, newline and return, and U+FFFE and U+FFFF, as
// a character reference, which XML 1.0 (and so expat) refuses. Such references are handed to
// expat as references to the noncharacters U+FDD0 + code (U+FFFE and U+FFFF take the places of
// tab and newline, which never need one), and the tree builder maps them back; not when the text
// already holds one of those, which could not be told apart.
constexpr juce::uint32 controlStandIn = 0xfdd0;

bool isRefusedControl (juce::uint64 c)
{
    return (c >= 1 && c < 32 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff;
}

juce::uint64 standInFor (juce::uint64 c)
{
    return controlStandIn + (c == 0xfffe ? '\t' : c == 0xffff ? '\n' : c);
}

bool isStandIn (juce::uint64 c)
{
    return c >= controlStandIn && c < controlStandIn + 32;
}

// U+FDD0 to U+FDEF in UTF-8.
bool isStandInAt (const char* p, const char* end)
{
    return end - p >= 3 && (unsigned char) p[0] == 0xef && (unsigned char) p[1] == 0xb7
           && (unsigned char) p[2] >= 0x90 && (unsigned char) p[2] <= 0xaf;
}

// Where the character reference "&#...;" at p ends, with its value; null where there is none
// that expat would take (past U+10FFFF it refuses the reference whatever follows).
const char* readCharacterReference (const char* p, const char* end, juce::uint64& value)
{
    if (end - p < 4 || p[0] != '&' || p[1] != '#')
        return nullptr;

    const bool hex = p[2] == 'x';
    const auto* digits = p += hex ? 3 : 2;
    value = 0;

    for (; p < end && *p != ';'; ++p)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);

        if (digit < 0 || (! hex && digit > 9) || value > 0x10ffff)
            return nullptr;

        value = value * (hex ? 16 : 10) + (juce::uint64) digit;
    }

    return p < end && p > digits && value <= 0x10ffff ? p + 1 : nullptr;
}

// Calls visit (start, end, value) for each character reference outside comments, processing
// instructions and CDATA sections, where expat expands it.
template <typename Visit>
void forEachCharacterReference (const char* p, const char* end, Visit&& visit)
{
    while (p < end)
    {
        if (*p == '<')
        {
            if (startsWith (p, end, "<!--"))
                p = skipPast (p + 4, end, "-->");
            else if (startsWith (p, end, "<![CDATA["))
                p = skipPast (p + 9, end, "]]>");
            else if (startsWith (p, end, "<?"))
                p = skipPast (p + 2, end, "?>");
            else
                ++p;

            continue;
        }

        juce::uint64 value;

        if (const auto* stop = readCharacterReference (p, end, value))
        {
            visit (p, stop, value);
            p = stop;
        }
        else
        {
            ++p;
        }
    }
}

// Whether a refused control reference may be there, looked for quickly anywhere in the text.
bool mayHoldControlReference (const char* p, const char* end)
{
    while ((p = static_cast<const char*> (std::memchr (p, '&', (size_t) (end - p)))) != nullptr)
    {
        juce::uint64 value;

        if (readCharacterReference (p, end, value) != nullptr && isRefusedControl (value))
            return true;

        ++p;
    }

    return false;
}

// Fills rewritten with the text whose refused control references name stand-ins instead; false
// when there is nothing to rewrite (or it cannot be done unambiguously).
bool rewriteControlReferences (const char* begin, const char* end, std::string& rewritten)
{
    if (begin == end || ! mayHoldControlReference (begin, end))
        return false;

    bool anyControl = false, anyStandIn = false;
    forEachCharacterReference (begin, end, [&] (const char*, const char*, juce::uint64 value)
                               {
                                   anyControl = anyControl || isRefusedControl (value);
                                   anyStandIn = anyStandIn || isStandIn (value);
                               });

    if (! anyControl || anyStandIn)
        return false;

    for (auto* p = begin; p < end; ++p)
        if (isStandInAt (p, end))
            return false;

    rewritten.clear();
    rewritten.reserve ((size_t) (end - begin) + 64);
    auto* copied = begin;

    forEachCharacterReference (begin, end, [&] (const char* start, const char* stop, juce::uint64 value)
                               {
                                   if (! isRefusedControl (value))
                                       return;

                                   rewritten.append (copied, start);
                                   rewritten += "&#x";
                                   rewritten += juce::String::toHexString ((int) standInFor (value)).toStdString();
                                   rewritten += ';';
                                   copied = stop;
                               });

    rewritten.append (copied, end);
    return true;
}

// Turns stand-ins back into the characters they stand for.
void restoreControls (std::string& s)
{
    size_t out = 0;

    for (size_t in = 0; in < s.size();)
    {
        if (! isStandInAt (s.data() + in, s.data() + s.size()))
        {
            s[out++] = s[in++];
            continue;
        }

        const auto code = (unsigned char) s[in + 2] - 0x90;
        in += 3;

        if (code == '\t' || code == '\n')
        {
            // U+FFFE or U+FFFF, as long in UTF-8 as its stand-in
            s[out++] = '\xef';
            s[out++] = '\xbf';
            s[out++] = code == '\t' ? '\xbe' : '\xbf';
        }
        else
        {
            s[out++] = (char) code;
        }
    }

    s.resize (out);
}

// Whether a DOCTYPE follows the XML declaration, comments and processing instructions. Expat's
// handler refuses every DOCTYPE anyway; this only names the reason where a broken one would give
// a mere syntax error.
bool startsWithDoctype (const char* p, const char* end)
{
    for (;;)
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;

        if (startsWith (p, end, "<!--"))
            p = skipPast (p + 4, end, "-->");
        else if (startsWith (p, end, "<?"))
            p = skipPast (p + 2, end, "?>");
        else
            return startsWith (p, end, "<!DOCTYPE");
    }
}

juce::String doctypeMessage()
{
    return "the document holds a DOCTYPE declaration, which is not read";
}

//==============================================================================
/*  The names of one document as identifiers, found by their bytes: JUCE's string pool, which every
    name would otherwise go through, takes a lock and a binary search over all pooled strings.
*/
class NameCache
{
public:
    /** The identifier of a name expat has read, or null for one JUCE does not take as an XML name
        (it would assert on it); valid until the next call. */
    const juce::Identifier* get (const char* name)
    {
        juce::uint64 hash = 14695981039346656037ull; // FNV-1a
        size_t length = 0;

        for (; name[length] != 0; ++length)
            hash = (hash ^ (unsigned char) name[length]) * 1099511628211ull;

        if (2 * (used + 1) > slots.size())
            grow();

        for (auto i = hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
        {
            auto& slot = slots[i];

            if (slot.name == nullptr)
                return insert (slot, hash, name, length);

            if (slot.hash == hash && slot.length == length && std::memcmp (slot.name.get(), name, length) == 0)
                return slot.valid ? &slot.identifier : nullptr;
        }
    }

private:
    struct Slot
    {
        juce::uint64 hash = 0;
        std::unique_ptr<char[]> name;
        size_t length = 0;
        bool valid = false;
        juce::Identifier identifier;
    };

    std::vector<Slot> slots = std::vector<Slot> (64);
    size_t used = 0;

    const juce::Identifier* insert (Slot& slot, juce::uint64 hash, const char* name, size_t length)
    {
        slot.hash = hash;
        slot.name.reset (new char[length + 1]);
        std::memcpy (slot.name.get(), name, length + 1);
        slot.length = length;
        ++used;

        // Expat's ASCII name characters are JUCE's; beyond ASCII the two may differ.
        const auto asString = juce::String (juce::CharPointer_UTF8 (name), juce::CharPointer_UTF8 (name + length));
        slot.valid = std::all_of (name, name + length, [] (char c) { return (unsigned char) c < 0x80; })
                     || juce::XmlElement::isValidXmlName (asString);

        if (! slot.valid)
            return nullptr;

        slot.identifier = juce::Identifier (asString);
        return &slot.identifier;
    }

    void grow()
    {
        std::vector<Slot> old (slots.size() * 2);
        old.swap (slots);

        for (auto& slot : old)
            if (slot.name != nullptr)
                for (auto i = slot.hash & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1))
                    if (slots[i].name == nullptr)
                    {
                        slots[i] = std::move (slot);
                        break;
                    }
    }
};

juce::String stringOf (const char* begin, const char* end)
{
    // The same-type range constructor copies the bytes at once instead of one character at a time.
    return juce::String (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (end));
}

//==============================================================================
/*  Builds the juce::XmlElement tree from expat's events without recursion, reading text the way
    juce::XmlDocument does: a run of text (comments inside it left out) becomes one text element
    unless it is all whitespace, and each CDATA section becomes one text element of its own.
    Children wait in their level until their parent closes, then go in with prependChildElement:
    adding them one by one at the end would walk the list each time.
*/
class ExpatTreeBuilder
{
public:
    ExpatTreeBuilder (bool outerOnly, bool controlsStoodIn)
        : parser (XML_ParserCreate ("UTF-8"))
        , outerElementOnly (outerOnly)
        , mapControls (controlsStoodIn)
    {
        if (parser == nullptr)
            return;

        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, onStartElement, onEndElement);
        XML_SetCharacterDataHandler (parser, onCharacters);
        XML_SetCdataSectionHandler (parser, onStartCdata, onEndCdata);
        XML_SetProcessingInstructionHandler (parser, onProcessingInstruction);
        // Refusing the DOCTYPE as soon as it starts means no entity is ever declared or expanded.
        XML_SetStartDoctypeDeclHandler (parser, onStartDoctype);
        XML_SetEntityDeclHandler (parser, onEntityDecl);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~ExpatTreeBuilder()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    std::unique_ptr<juce::XmlElement> parse (const char* begin, const char* end, juce::String& error)
    {
        if (parser == nullptr)
        {
            error = "out of memory";
            return nullptr;
        }

        // JUCE's reader allows whitespace before the XML declaration; expat does not.
        while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r'))
            ++begin;

        if (begin == end)
        {
            error = "the document is empty";
            return nullptr;
        }

        constexpr auto chunk = (size_t) std::numeric_limits<int>::max() / 2;
        auto status = XML_STATUS_OK;

        while (status == XML_STATUS_OK && ! stopped)
        {
            const auto length = juce::jmin (chunk, (size_t) (end - begin));
            const bool last = length == (size_t) (end - begin);
            status = XML_Parse (parser, begin, (int) length, last ? XML_TRUE : XML_FALSE);
            begin += length;

            if (last)
                break;
        }

        if (root != nullptr)
            return std::move (root);

        if (failure.isNotEmpty())
            error = failure;
        else if (status != XML_STATUS_OK)
            error = "line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ", column "
                    + juce::String ((juce::int64) XML_GetCurrentColumnNumber (parser)) + ": "
                    + XML_ErrorString (XML_GetErrorCode (parser));
        else
            error = "not an XML document";

        return nullptr;
    }

private:
    struct Level
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    XML_Parser parser;
    const bool outerElementOnly, mapControls;

    // levels[0 .. depth - 1] are the open elements; closed levels keep their storage for reuse.
    std::vector<Level> levels;
    size_t depth = 0;

    NameCache names;
    std::string text, cdata, scratch;
    bool inCdata = false, stopped = false;

    std::unique_ptr<juce::XmlElement> root;
    juce::String failure;

    void stop (const juce::String& reason = {})
    {
        failure = reason;
        stopped = true;
        XML_StopParser (parser, XML_FALSE);
    }

    juce::String makeString (std::string& bytes)
    {
        if (mapControls)
            restoreControls (bytes);

        return stringOf (bytes.data(), bytes.data() + bytes.size());
    }

    juce::String makeString (const char* s)
    {
        if (! mapControls)
            return stringOf (s, s + std::strlen (s));

        scratch.assign (s);
        return makeString (scratch);
    }

    // The identifier of a name, or null after stopping with the reason.
    const juce::Identifier* nameOf (const char* name)
    {
        if (const auto* identifier = names.get (name))
            return identifier;

        stop ("the name \"" + juce::String::fromUTF8 (name) + "\" is not a valid XML name");
        return nullptr;
    }

    // A run of text that JUCE's reader keeps: one that holds more than whitespace (as JUCE tells
    // it, which depends on the locale beyond ASCII).
    void flushText()
    {
        if (text.empty())
            return;

        if (mapControls)
            restoreControls (text);

        // A carriage return can only come from a reference here (expat turns raw ones into line
        // feeds); JUCE writes text's returns raw, so kept, it would read back as a line feed.
        std::replace (text.begin(), text.end(), '\r', '\n');

        bool plain = true, keep = false;

        for (const auto c : text)
        {
            const auto byte = (unsigned char) c;

            if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r')
                continue;

            keep = byte > ' ' && byte < 0x7f;
            plain = keep;
            break;
        }

        if (keep || ! plain)
        {
            const auto content = stringOf (text.data(), text.data() + text.size());

            if (keep || content.containsNonWhitespaceChars())
                levels[depth - 1].children.emplace_back (juce::XmlElement::createTextElement (content));
        }

        text.clear();
    }

    void startElement (const char* name, const char** attributes)
    {
        flushText();

        if (depth >= (size_t) GuardedReader::maxDepth)
            return stop (GuardedReader::tooDeepError());

        const auto* tag = nameOf (name);
        if (tag == nullptr)
            return;

        int numAttributes = 0;
        for (auto** a = attributes; *a != nullptr; a += 2)
            if (++numAttributes > GuardedReader::maxAttributes)
                return stop ("an element holds more than " + juce::String (GuardedReader::maxAttributes) + " attributes");

        auto element = std::make_unique<juce::XmlElement> (*tag);

        // Expat hands the attributes over in document order, each name once.
        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            const auto* attributeName = nameOf (a[0]);
            if (attributeName == nullptr)
                return;

            element->setAttribute (*attributeName, makeString (a[1]));
        }

        if (depth == 0 && outerElementOnly)
        {
            root = std::move (element);
            return stop();
        }

        if (levels.size() <= depth)
            levels.emplace_back();

        levels[depth++].element = std::move (element);
    }

    void endElement()
    {
        flushText();

        auto& level = levels[--depth];
        auto& children = level.children;

        for (auto i = children.size(); i > 0; --i)
            level.element->prependChildElement (children[i - 1].release());

        children.clear();

        if (depth > 0)
        {
            levels[depth - 1].children.push_back (std::move (level.element));
        }
        else
        {
            // Like JUCE's reader, nothing after the document element is read.
            root = std::move (level.element);
            stop();
        }
    }

    void endCdata()
    {
        inCdata = false;
        levels[depth - 1].children.emplace_back (juce::XmlElement::createTextElement (makeString (cdata)));
        cdata.clear();
    }

    static ExpatTreeBuilder& self (void* user) { return *static_cast<ExpatTreeBuilder*> (user); }

    static void XMLCALL onStartElement (void* user, const XML_Char* name, const XML_Char** attributes)
    {
        if (! self (user).stopped)
            self (user).startElement (name, attributes);
    }

    static void XMLCALL onEndElement (void* user, const XML_Char*)
    {
        if (! self (user).stopped)
            self (user).endElement();
    }

    static void XMLCALL onCharacters (void* user, const XML_Char* s, int length)
    {
        auto& b = self (user);

        if (! b.stopped && b.depth > 0)
            (b.inCdata ? b.cdata : b.text).append (s, (size_t) length);
    }

    static void XMLCALL onStartCdata (void* user)
    {
        auto& b = self (user);

        if (! b.stopped)
        {
            b.flushText();
            b.inCdata = true;
        }
    }

    static void XMLCALL onEndCdata (void* user)
    {
        if (! self (user).stopped)
            self (user).endCdata();
    }

    static void XMLCALL onProcessingInstruction (void* user, const XML_Char*, const XML_Char*)
    {
        // JUCE's reader ends a run of text at a processing instruction.
        if (! self (user).stopped)
            self (user).flushText();
    }

    static void XMLCALL onStartDoctype (void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        if (! self (user).stopped)
            self (user).stop (doctypeMessage());
    }

    static void XMLCALL onEntityDecl (void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                      const XML_Char*, const XML_Char*, const XML_Char*)
    {
        if (! self (user).stopped)
            self (user).stop ("the document declares an entity, which is not read");
    }

    JUCE_DECLARE_NON_COPYABLE (ExpatTreeBuilder)
};
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> XmlTreeBuilder::parse (const char* begin, const char* end, bool outerElementOnly,
                                                         juce::String& error)
{
    if (startsWithDoctype (begin, end))
    {
        error = doctypeMessage();
        return nullptr;
    }

    std::string rewritten;
    const bool controlsStoodIn = rewriteControlReferences (begin, end, rewritten);

    if (controlsStoodIn)
    {
        begin = rewritten.data();
        end = begin + rewritten.size();
    }

    return ExpatTreeBuilder (outerElementOnly, controlsStoodIn).parse (begin, end, error);
}
