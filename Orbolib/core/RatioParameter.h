#pragma once

#include "SimpleParameter.h"

/** A compressor ratio: 0..1 maps to 1:1 .. infinity:1 through 1 / (1 − value). */
class RatioParameter : public SimpleParameter
{
public:
    RatioParameter (const juce::String& parameterName, double defaultValue);

    /** 1 / (1 − value) with 2 decimals and ":1". */
    juce::String valueToText (Parameter& parameter) override;

    /** "4:1" and "4" both give 1 − 1/4. */
    double textToValue (Parameter& parameter, const juce::String& text) override;
};
