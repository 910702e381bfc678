/*
 * Sets up a choice of five channels, with "all" as the default.
 */
#include "TargetChannelParameter.h"

TargetChannelParameter::TargetChannelParameter()
    : SimpleParameter ("chan", 0.0, 4.0, 0.0)
{
    // A name's position is its option's value, so "mid" is 3.
    const char* const names[] = {"all", "left", "right", "mid", "side"};

    for (int i = 0; i < 5; ++i)
        addOption (new ParameterOption (names[i], juce::String ("c_") + names[i], i));

    setDisplayName ("channel");
}
