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
    // Restored values may lie far outside the range (a stored -1e12 is "all", not "0"), and
    // truncating them to int would be undefined: every decision reads the limited value.
    auto v = juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), parameter.getValue());
    v = juce::jlimit (getMinimum(), getMaximum(), v);

    if (v == 0.0)
        return "all";

    return juce::String (static_cast<int> (std::trunc (v)));
}
