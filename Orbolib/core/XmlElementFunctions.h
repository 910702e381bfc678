#pragma once

#include <juce_core/juce_core.h>

/**
    Whether two elements hold the same state. Attribute counts must match; values of "id" and
    "refid" are not compared (at any depth), only their presence; a value of a made only of digits, signs and
   dots is compared with b's as a number to nine decimals, any other value as text. Children must match one to
   one; tag names are not compared.
*/
bool compareXml (const juce::XmlElement& a, const juce::XmlElement& b);

/** Every non-empty value of "id" and "refid" in the element and its descendants, once each. */
juce::StringArray collectIds (const juce::XmlElement& element);

/** Gives each of the ids a fresh Uuid throughout the element tree (see replaceIds). */
void renewIds (juce::XmlElement& element, const juce::StringArray& ids);

/** In the element and all its descendants, every "id", "refid" or "sourceid" equal to oldIds[i]
    becomes newIds[i]. */
void replaceIds (juce::XmlElement& element, const juce::StringArray& oldIds, const juce::StringArray& newIds);

/** A stored number, or NaN when its exponent has more digits than any stored value needs: JUCE's
    reader overflows an int on ten or more. */
double readStoredNumber (const juce::String& text);

/** The attribute as a stored number, or the fallback when it is missing. */
double readStoredNumber (const juce::XmlElement& element, juce::StringRef name, double fallback);
