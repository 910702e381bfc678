#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LayoutSlots;

/**
    The dimming layer under a modal slot's component. It takes every click over it and its
    children, so nothing beneath can be reached, fades in to 0.9 when shown and hides itself once
    a fade has brought it to 0. Message thread only.
*/
class ModalBackdrop : public juce::Component, public juce::ChangeListener, public juce::ComponentListener
{
public:
    explicit ModalBackdrop (LayoutSlots& provider);
    ~ModalBackdrop() override;

    /** Fades to the alpha over the animator's next step, listening for the fade's end. */
    void fadeTo (float alpha);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentBeingDeleted (juce::Component& component) override;

private:
    void hideWhenFadedOut();

    juce::WeakReference<LayoutSlots> provider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalBackdrop)
};
