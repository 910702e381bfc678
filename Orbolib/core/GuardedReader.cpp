#include "GuardedReader.h"

namespace
{
juce::String tooDeepMessage()
{
    return "the document is nested deeper than " + juce::String (GuardedReader::maxDepth) + " levels";
}

void setError (juce::String* error, const juce::String& text)
{
    if (error != nullptr)
        *error = text;
}

bool startsWith (juce::String::CharPointerType p, const char* literal)
{
    for (; *literal != 0; ++literal, ++p)
        if (*p != (juce::juce_wchar) (unsigned char) *literal)
            return false;

    return true;
}

// Moves p past the next occurrence of the terminator, or to the end of the text.
void skipPast (juce::String::CharPointerType& p, const char* terminator)
{
    while (! p.isEmpty())
    {
        if (startsWith (p, terminator))
        {
            p += (int) std::strlen (terminator);
            return;
        }

        ++p;
    }
}
} // namespace

int GuardedReader::scanXmlDepth (const juce::String& text, int stopAbove)
{
    auto p = text.getCharPointer();
    int depth = 0, deepest = 0;

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            skipPast (p, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            skipPast (p, "]]>");
        }
        else if (startsWith (p, "<?"))
        {
            skipPast (p, "?>");
        }
        else if (startsWith (p, "<!"))
        {
            // A declaration such as DOCTYPE, whose internal subset can hold brackets and quotes.
            int brackets = 0;
            juce::juce_wchar quote = 0;
            for (++p; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '[')
                    ++brackets;
                else if (c == ']')
                    --brackets;
                else if (c == '>' && brackets <= 0)
                {
                    ++p;
                    break;
                }
            }
        }
        else if (startsWith (p, "</"))
        {
            skipPast (p, ">");
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            // A start tag: quoted attribute values may hold '>' and '/'.
            juce::juce_wchar quote = 0, previous = 0;
            bool selfClosing = false;
            for (++p; ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    selfClosing = previous == '/';
                    ++p;
                    break;
                }

                previous = c;
            }

            if (! selfClosing)
            {
                deepest = juce::jmax (deepest, ++depth);
                if (deepest > stopAbove)
                    return deepest;
            }
        }
    }

    return deepest;
}

int GuardedReader::scanJsonDepth (const juce::String& text, int stopAbove)
{
    auto p = text.getCharPointer();
    int depth = 0, deepest = 0;

    while (! p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (c == '"' || c == '\'')
        {
            while (! p.isEmpty())
            {
                const auto s = p.getAndAdvance();
                if (s == '\\')
                {
                    if (! p.isEmpty())
                        ++p;
                }
                else if (s == c)
                    break;
            }
        }
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
            if (deepest > stopAbove)
                return deepest;
        }
        else if (c == ']' || c == '}')
        {
            depth = juce::jmax (0, depth - 1);
        }
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const juce::String& text, juce::String* error,
                                                           bool outerElementOnly)
{
    setError (error, {});

    if (scanXmlDepth (text) > maxDepth)
    {
        setError (error, tooDeepMessage());
        return nullptr;
    }

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement (outerElementOnly);

    if (element == nullptr)
        setError (error, document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                                   : juce::String ("not an XML document"));
    return element;
}

std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const juce::File& file, juce::String* error,
                                                           bool outerElementOnly)
{
    if (! file.existsAsFile())
    {
        setError (error, "could not read: " + file.getFullPathName());
        return nullptr;
    }

    return parseXml (file.loadFileAsString(), error, outerElementOnly);
}

std::unique_ptr<juce::XmlElement> GuardedReader::parseXml (const juce::MemoryBlock& data, juce::String* error,
                                                           bool outerElementOnly)
{
    return parseXml (data.toString(), error, outerElementOnly);
}

juce::Result GuardedReader::parseJson (const juce::String& text, juce::var& result)
{
    result = juce::var();

    if (scanJsonDepth (text) > maxDepth)
        return juce::Result::fail (tooDeepMessage());

    return juce::JSON::parse (text, result);
}

juce::Result GuardedReader::parseJson (const juce::File& file, juce::var& result)
{
    if (! file.existsAsFile())
    {
        result = juce::var();
        return juce::Result::fail ("could not read: " + file.getFullPathName());
    }

    return parseJson (file.loadFileAsString(), result);
}

juce::Result GuardedReader::parseJson (const juce::MemoryBlock& data, juce::var& result)
{
    return parseJson (data.toString(), result);
}
