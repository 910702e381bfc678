// Outside XML as bytes (files, drops) and as text, whole and outer element only.
#include "FuzzChecks.h"

using namespace fuzzChecks;

namespace
{
// JUCE's own parser recurses once per level, so it only reads inputs too short to overflow the
// stack; and it loops for ever on a processing instruction inside an element ("<a><?p?></a>").
constexpr size_t maxSizeForJuceParser = 4096;

/** Whether the text holds a character reference that JUCE's parser reads otherwise than XML:
    one to a carriage return ("&#13;", "&#xD;"; XML keeps it and turns a literal one into a line
    feed, JUCE keeps both, so no normalising can tell one beside a literal line end from a
    literal pair), or one with more digits than JUCE takes (leading zeros count there). */
bool juceReadsAReferenceOtherwise (const juce::String& text)
{
    for (int at = text.indexOf ("&#"); at >= 0; at = text.indexOf (at + 2, "&#"))
    {
        auto rest = text.substring (at + 2, at + 64).upToFirstOccurrenceOf (";", false, false);
        const bool hex = rest.startsWithIgnoreCase ("x");
        if (hex)
            rest = rest.substring (1);

        const auto digits = rest.trimCharactersAtStart ("0");
        if (rest.length() > (hex ? 8 : 12) || (hex ? digits.equalsIgnoreCase ("d") : digits == "13"))
            return true;
    }

    return false;
}

bool juceParserCanRead (const juce::String& text)
{
    if (juceReadsAReferenceOtherwise (text))
        return false;

    auto rest = text.trimStart();
    if (rest.startsWith ("<?xml"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);

    return text.getNumBytesAsUTF8() <= maxSizeForJuceParser && ! rest.contains ("<?");
}

void requireSameTree (const juce::XmlElement* a, const juce::XmlElement* b, const char* what)
{
    require ((a == nullptr) == (b == nullptr) && (a == nullptr || canonical (*a) == canonical (*b)), what);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String error;
    const auto whole = GuardedReader::parseXml (data, size, &error);
    requireGuardedXml (whole.get(), error);

    const auto outer = GuardedReader::parseXml (data, size, &error, true);
    requireGuardedXml (outer.get(), error);

    if (whole != nullptr)
    {
        // A preset menu lists by the outer element what loading reads whole.
        require (outer != nullptr, "a document that reads whole has no readable outer element");
        require (outer->getTagName() == whole->getTagName(), "the outer element's tag differs from the whole's");
        require (outer->getNumChildElements() == 0, "an outer element was read with its children");
        requireXmlRoundTrip (*whole);
    }

    if (const auto text = asValidText (data, size))
    {
        const auto fromText = GuardedReader::parseXml (*text, &error);
        requireGuardedXml (fromText.get(), error);
        requireSameTree (fromText.get(), whole.get(), "a text and its bytes read differently");

        const auto outerFromText = GuardedReader::parseXml (*text, &error, true);
        requireGuardedXml (outerFromText.get(), error);
        requireSameTree (outerFromText.get(), outer.get(), "a text and its bytes read differently (outer element)");

        // Where both accept a document, the tree is the one JUCE's parser builds from it.
        if (whole != nullptr && juceParserCanRead (*text))
        {
            if (const auto juceTree = juce::parseXML (*text))
                require (canonical (*juceTree, true) == canonical (*whole, true), "the tree differs from JUCE's parser's");

            if (const auto juceOuter = juce::XmlDocument (*text).getDocumentElement (true))
                require (canonical (*juceOuter, true) == canonical (*outer, true), "the outer element differs from JUCE's parser's");
        }
    }

    return 0;
}
