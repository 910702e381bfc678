/*
 * Walks XML trees recursively to compare their state and to collect or replace the ids in them.
 * renewIds pairs each given id with a new one by index and leaves the rewriting to replaceIds.
 * Number reading goes through readStoredNumber, which compareXml also relies on for b's values.
 */
#include "XmlElementFunctions.h"

#include <cmath>

namespace
{
bool isIdAttribute (const juce::String& name)
{
    return name == "id" || name == "refid";
}

// Numbers are scaled by 1e9 and rounded, so "0.1" equals "0.1000000001": both give 100000000. A
// NaN from readStoredNumber equals nothing, so the values then differ.
bool sameValue (const juce::String& va, const juce::String& vb)
{
    // Only a's characters decide: "1e-3" is text, so it differs from "0.001", while "0.001"
    // is a number and equals "1e-3". The rounding stays in double: an integer type would
    // overflow for values above 2.147.
    if (va.containsOnly ("0123456789+-."))
        return std::round (va.getDoubleValue() * 1.0e9) == std::round (readStoredNumber (vb) * 1.0e9);

    return va == vb;
}

void collectInto (const juce::XmlElement& element, juce::StringArray& ids)
{
    for (auto* name : {"id", "refid"})
    {
        const auto value = element.getStringAttribute (name);
        if (value.isNotEmpty())
            ids.addIfNotAlreadyThere (value);
    }

    for (auto* child : element.getChildIterator())
        collectInto (*child, ids);
}
} // namespace

bool compareXml (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.getNumAttributes() != b.getNumAttributes())
        return false;

    for (int i = a.getNumAttributes(); --i >= 0;)
    {
        const auto name = a.getAttributeName (i);

        // With equal counts, an id on a alone would leave one of b's attributes unchecked: its
        // presence is compared, only its value is not.
        if (!b.hasAttribute (name))
            return false;

        if (isIdAttribute (name))
            continue;

        if (!sameValue (a.getAttributeValue (i), b.getStringAttribute (name)))
            return false;
    }

    if (a.getNumChildElements() != b.getNumChildElements())
        return false;

    // Children are paired by index, so their order matters, while attributes are looked up by name
    // and may come in any order.
    for (int i = a.getNumChildElements(); --i >= 0;)
    {
        const auto* ca = a.getChildElement (i);
        const auto* cb = b.getChildElement (i);

        if (ca == nullptr || cb == nullptr || !compareXml (*ca, *cb))
            return false;
    }

    return true;
}

juce::StringArray collectIds (const juce::XmlElement& element)
{
    juce::StringArray ids;
    collectInto (element, ids);
    return ids;
}

void renewIds (juce::XmlElement& element, const juce::StringArray& ids)
{
    juce::StringArray fresh;

    // One fresh id per entry keeps links intact: an "id" and a "refid" with the same old value
    // receive the same new one.
    for (int i = 0; i < ids.size(); ++i)
        fresh.add (juce::Uuid().toString());

    replaceIds (element, ids, fresh);
}

void replaceIds (juce::XmlElement& element, const juce::StringArray& oldIds, const juce::StringArray& newIds)
{
    for (auto* name : {"id", "refid", "sourceid"})
    {
        // Without this check, a missing attribute would read as an empty string and could be added
        // if oldIds held an empty entry.
        if (!element.hasAttribute (name))
            continue;

        // Each attribute is replaced at most once, so ids can be swapped: with old A, B and new B,
        // A, an A becomes B and stays B.
        const auto index = oldIds.indexOf (element.getStringAttribute (name));
        if (index >= 0 && index < newIds.size())
            element.setAttribute (name, newIds[index]);
    }

    for (auto* child : element.getChildIterator())
        replaceIds (*child, oldIds, newIds);
}

double readStoredNumber (const juce::String& text)
{
    const auto e = text.indexOfAnyOf ("eE");
    if (e >= 0)
    {
        // The sign and leading zeros don't count: "1e-0005" leaves "5" and is read, while
        // "1e12345" leaves five digits and gives NaN.
        const auto digits = text.substring (e + 1)
                                .trimCharactersAtStart ("+-")
                                .initialSectionContainingOnly ("0123456789")
                                .trimCharactersAtStart ("0");
        if (digits.length() > 4)
            return std::nan ("");
    }
    return text.getDoubleValue();
}

double readStoredNumber (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    // Only a missing attribute yields the fallback; an empty one reads as 0.
    return element.hasAttribute (name) ? readStoredNumber (element.getStringAttribute (name)) : fallback;
}
