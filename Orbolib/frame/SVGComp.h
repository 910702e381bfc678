#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One icon of the look's icon sheet, white, in the centred square of the component. */
class SVGComp : public juce::Component
{
public:
    explicit SVGComp (const juce::String& iconId);

    void paint (juce::Graphics& g) override;

    /** The square the icon is fitted into. */
    juce::Rectangle<int> getIconArea() const;

    const juce::String& getIconId() const { return iconId; }

private:
    juce::String iconId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGComp)
};
