/*
 * Declares the strip that pairs a navigator with two arrow buttons, which report their clicks back
 * to it through a private listener.
 */
#pragma once

#include "IconButton.h"
#include "ViewPortNavigator.h"

class ViewPort;

/** Two repeating arrow buttons with the viewport's navigator between them. */
class ViewPortScrollbar : public juce::Component, private juce::Button::Listener
{
public:
    /** Content pixels one click scrolls. */
    static constexpr double stepPixels = 20.0;

    ViewPortScrollbar (ViewPort& viewport, bool horizontal);
    ~ViewPortScrollbar() override;

    IconButton& getFirstButton() { return firstButton; }
    IconButton& getSecondButton() { return secondButton; }
    ViewPortNavigator& getNavigator() { return navigator; }

    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    void buttonClicked (juce::Button* button) override;

    IconButton firstButton;
    IconButton secondButton;
    ViewPortNavigator navigator;
    /* Weak, so it reads as null once the viewport is deleted. A click handler must fetch it and
       test it each time. */
    juce::WeakReference<ViewPort> viewport;
    bool horizontal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewPortScrollbar)
};
