#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A named rectangle of a drop target ("drop before", "drop after") that lights while a drag runs. */
class DropZone
{
public:
    DropZone (const juce::String& zoneName, juce::Rectangle<int> zoneArea)
        : area (zoneArea)
        , name (zoneName)
    {
    }

    juce::Rectangle<int> area;
    juce::String name;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DropZone)
    JUCE_DECLARE_NON_COPYABLE (DropZone)
};
