#pragma once

#include "PresetListGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A property-panel row titled with the list's type, 25 pixels high, holding the list's preset
    bar (with no listener of its own) as its only child. */
class PresetPropertyComp : public juce::PropertyComponent
{
public:
    explicit PresetPropertyComp (PresetListBase& list);

    PresetListGUI& getPresetBar() { return bar; }

    void refresh() override {}

private:
    PresetListGUI bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPropertyComp)
};
