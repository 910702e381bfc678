#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PresetListBase;

/** An object that takes presets from a preset list and applies them to itself. */
class PresetListListener
{
public:
    virtual ~PresetListListener() = default;

    /** By default a listener that is also persistent reads the element with the flags. */
    virtual void applyPreset (PresetListBase* list, const juce::XmlElement* element,
                              juce::UndoManager* undoManager, int xmlFlags);

    virtual bool wantsPresets() { return true; }
};
