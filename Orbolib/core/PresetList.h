#pragma once

#include "PresetListBase.h"

/** A preset list whose presets are Ts (Preset or a subclass of it). */
template <class T> class PresetList : public PresetListBase
{
public:
    PresetList (const juce::String& type, const juce::String& folder, const juce::String& extra = {})
        : PresetListBase (type, folder, extra)
    {
        loadInit();
    }

    explicit PresetList (PresetProduct& product)
        : PresetListBase (product)
    {
        loadInit();
    }

    std::unique_ptr<Preset> loadPresetFile (const juce::File& file) override
    {
        return std::make_unique<T> (file);
    }

    std::unique_ptr<Preset> createPresetFromXml (const juce::XmlElement& element) override
    {
        return std::make_unique<T> (element);
    }
};
