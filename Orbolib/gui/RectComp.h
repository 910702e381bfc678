#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The rubber-band rectangle: a one-pixel outline in the current colour. */
class RectComp : public juce::Component
{
public:
    RectComp() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override { g.drawRect (getLocalBounds(), 1); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RectComp)
};
