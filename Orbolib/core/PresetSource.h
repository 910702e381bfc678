#pragma once

#include "Preset.h"

#include <memory>

class PresetListBase;

/** An object that makes presets from its live state. */
class PresetSource
{
public:
    virtual ~PresetSource() = default;

    /** A new preset of the live state, written with the flags (lists pass 1). */
    virtual std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) = 0;

    /** The name a preset of this source suggests; empty unless overridden. */
    virtual juce::String getSourceName() const { return {}; }
};
