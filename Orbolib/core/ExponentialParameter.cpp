#include "ExponentialParameter.h"

ExponentialParameter::ExponentialParameter (const juce::String& parameterName, double min, double max,
                                            double def)
    : SimpleParameter (parameterName, min, max, def)
{
    // The base constructor set the default before the copy could be squared.
    computeAudioValue (getValue());
}

void ExponentialParameter::computeAudioValue (double v)
{
    const auto stored = storeRounded (v);
    setAudioCopy (stored * stored);
}
