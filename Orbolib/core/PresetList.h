/*
 * Supplies the creating methods that PresetListBase leaves to its subclass, making Ts from a file
 * or an element. Both constructors call loadInit() here and not in the base, because a virtual
 * call made while the base is being constructed would not reach these overrides.
 */
#pragma once

#include "PresetListBase.h"

/** A preset list whose presets are Ts (Preset or a subclass of it). */
template <class T> class PresetList : public PresetListBase
{
public:
    PresetList (const juce::String& presetType, const juce::String& presetFolder,
                const juce::String& extraFolder = {})
        : PresetListBase (presetType, presetFolder, extraFolder)
    {
        loadInit();
    }

    explicit PresetList (PresetProduct& owningProduct)
        : PresetListBase (owningProduct)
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
