#pragma once

#include "ElementSliderSet.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MultiFXChainElement;

/**
    One line of square sliders for an element's main parameters, sized to them (28 a side). The
    sliders are made again only when the main parameters differ from the shown ones. Holds the
    element weakly; once it is gone the line draws nothing. Message thread only.
*/
class MultiFXGUI : public juce::Component, public juce::ChangeListener, public juce::Button::Listener
{
public:
    explicit MultiFXGUI (MultiFXChainElement& element);
    ~MultiFXGUI() override;

    void mouseUp (const juce::MouseEvent&) override {}
    void parentHierarchyChanged() override {}
    void resized() override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button*) override {}

    const ElementSliderSet& getSliders() const { return sliders; }

private:
    juce::WeakReference<MultiFXChainElement> element;
    ElementSliderSet sliders;
    bool sized = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXGUI)
};
