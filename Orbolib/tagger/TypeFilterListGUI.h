#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ParameterSlider;
class Sortelle;

/** One switch per kind of browser item, square, centred in a row; each turns its kind on or off
    in the search. Holds the browser weakly. Message thread only. */
class TypeFilterListGUI : public juce::Component
{
public:
    explicit TypeFilterListGUI (Sortelle& sortelle);
    ~TypeFilterListGUI() override;

    /** The number of switches times the filter's height. */
    int getPreferredWidth() const;

    int getNumToggles() const { return toggles.size(); }
    ParameterSlider* getToggle (int index) const { return toggles[index]; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::WeakReference<Sortelle> sortelle;
    juce::OwnedArray<ParameterSlider> toggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TypeFilterListGUI)
};
