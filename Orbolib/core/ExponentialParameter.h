#pragma once

#include "SimpleParameter.h"

/** A parameter with a squared response: its audio copy is the square of the value. */
class ExponentialParameter : public SimpleParameter
{
public:
    ExponentialParameter (const juce::String& parameterName, double minimum, double maximum,
                          double defaultValue);

    void computeAudioValue (double v) override;
};
