#pragma once

#include "Orbolib/core/Preset.h"

/** A whole-product preset: the kit, its busses and its resources in one element. */
class VornPreset : public Preset
{
public:
    explicit VornPreset (const juce::File& presetFile)
        : Preset (presetFile)
    {
    }

    explicit VornPreset (const juce::XmlElement& element)
        : Preset (element)
    {
    }
};
