#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the kit's raised bevel over its whole area; clicks pass through it to the widget below.
    Owners size it to cover that widget. */
class BevelOverlayComp : public juce::Component
{
public:
    BevelOverlayComp();

    void paintOverChildren (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BevelOverlayComp)
};
