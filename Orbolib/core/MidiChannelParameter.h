#pragma once

#include "SimpleParameter.h"

/** A MIDI channel: "all" (0) or 1 .. 16. */
class MidiChannelParameter : public SimpleParameter
{
public:
    MidiChannelParameter();

    /** The value taken within the range: "all" for 0, else the channel number truncated. */
    juce::String valueToText (Parameter& parameter) override;
};
