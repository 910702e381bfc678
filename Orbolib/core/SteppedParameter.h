#pragma once

#include "SimpleParameter.h"

/** Integers from min to max, one option each, named in Roman numerals or in decimal. */
class SteppedParameter : public SimpleParameter
{
public:
    SteppedParameter (const juce::String& parameterName, int minimum, int maximum, int defaultValue,
                      bool roman);

    /** The Roman numeral of the value, taken within the range and truncated. */
    juce::String valueToText (Parameter& parameter) override;

    /** A Roman numeral (either case), else the leading integer. */
    double textToValue (Parameter& parameter, const juce::String& text) override;

    /** 0 gives an empty text; numbers below 0 are written in decimal, which reads back. */
    static juce::String toRoman (int number);

    /** False when the text holds a character that is no Roman digit; the empty text is 0. */
    static bool parseRoman (const juce::String& text, double& result);
};
