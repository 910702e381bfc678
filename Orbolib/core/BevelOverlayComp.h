#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's bevel over an area. Until the widget kit draws it, a plain component. */
class BevelOverlayComp : public juce::Component
{
public:
    BevelOverlayComp() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BevelOverlayComp)
};
