#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "..." button at either end of an item list that scrolls it by one page. */
class ScrollButton : public juce::TextButton
{
public:
    ScrollButton()
        : juce::TextButton ("...")
    {
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollButton)
};
