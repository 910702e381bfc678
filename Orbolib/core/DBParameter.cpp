#include "DBParameter.h"

#include <cmath>
#include <limits>

DBParameter::DBParameter (const juce::String& parameterName, double min, double max, double def)
    : SimpleParameter (parameterName, min, max, def)
{
    setIconName ("volume");
    drawsFromDisplayValue = true;
    displayValue = 0.0;
    setAdditive (false);

    // The base constructor set the value before this class existed.
    computeAudioValue (getValue());
}

DBParameter::~DBParameter() = default;

juce::String DBParameter::valueToText (Parameter& parameter)
{
    return juce::String (parameter.getValue(), 2) + "db";
}

void DBParameter::computeAudioValue (double v)
{
    const auto linear = std::pow (10.0, storeRounded (v) * 0.05);

    // A restored value can be far beyond the range; DSP keeps the last gain it can use.
    if (! (linear <= static_cast<double> (std::numeric_limits<float>::max())))
        return;

    gain.store (linear, std::memory_order_relaxed);
    setAudioCopy (linear);
}
