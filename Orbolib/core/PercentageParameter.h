#pragma once

#include "SimpleParameter.h"

/** A fraction shown in percent. */
class PercentageParameter : public SimpleParameter
{
public:
    /** Note the order: the default comes before the range. */
    PercentageParameter (const juce::String& parameterName, double defaultValue, double minimum,
                         double maximum);

    /** value × 100 with 2 decimals and "%". */
    juce::String valueToText (Parameter& parameter) override;

    /** The leading number of the text without "%", divided by 100. */
    double textToValue (Parameter& parameter, const juce::String& text) override;
};
