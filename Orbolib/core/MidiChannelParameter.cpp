#include "MidiChannelParameter.h"

#include <cmath>

MidiChannelParameter::MidiChannelParameter()
    : SimpleParameter ("chan", 0.0, 16.0, 0.0)
{
    setIconName ("midi");
    addOption (new ParameterOption ("all", juce::String(), 0.0));

    for (int channel = 1; channel <= 16; ++channel)
        addOption (new ParameterOption (juce::String (channel), juce::String(), channel));
}

juce::String MidiChannelParameter::valueToText (Parameter& parameter)
{
    if (parameter.getValue() == 0.0)
        return "all";

    // Restored values may lie far outside the range; truncating them to int would be undefined.
    auto v = juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), parameter.getValue());
    v = juce::jlimit (getMinimum(), getMaximum(), v);
    return juce::String (static_cast<int> (std::trunc (v)));
}
