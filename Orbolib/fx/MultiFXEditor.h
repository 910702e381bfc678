#pragma once

#include "ElementSliderSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MultiFXChainElement;

/**
    The generic editor of an element: one square slider per parameter, in a centred grid. The
    sliders are made again only when the element's parameter list differs from the shown one.
    Holds the element weakly; once it is gone the grid draws nothing. Message thread only.
*/
class MultiFXEditor : public juce::Component, public juce::ChangeListener
{
public:
    explicit MultiFXEditor (MultiFXChainElement& element);
    ~MultiFXEditor() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The side of one slider for an area and a slider count: a third of the shorter side, at most
        three rows high. */
    static int sideFor (int width, int height);

    const ElementSliderSet& getSliders() const { return sliders; }

private:
    juce::WeakReference<MultiFXChainElement> element;
    ElementSliderSet sliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXEditor)
};
