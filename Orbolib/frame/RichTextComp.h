#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A styled text laid out once within a maximum width; the component takes the layout's size. */
class RichTextComp : public juce::Component
{
public:
    RichTextComp (const juce::AttributedString& text, int maximumWidth);

    void paint (juce::Graphics& g) override;

    int getMaximumWidth() const { return maximumWidth; }
    const juce::TextLayout& getLayout() const { return layout; }

private:
    juce::TextLayout layout;
    int maximumWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RichTextComp)
};
