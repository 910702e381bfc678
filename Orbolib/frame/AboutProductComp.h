#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OrboFrame;
class Product;

/**
    The About text: a greeting with the product's name, version and build, laid out in the middle
    80 % of the area with fonts scaled until the text fills between half of and a little more
    than that height. An area without width or height draws nothing; a gone product draws nothing.
    Message thread only.
*/
class AboutProductComp : public juce::Component, public juce::ChangeListener
{
public:
    explicit AboutProductComp (Product& product);
    ~AboutProductComp() override;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

    /** The text at a scale of its three font sizes (14, 56 and 10 points at 1). */
    juce::AttributedString createAttributedText (float scale) const;

    /** The text laid out at the scale, refitted to the component's size at most 50 times. */
    juce::TextLayout createText (int depth, float scale) const;

    /** The scale paint starts from: the width over 350. */
    float getStartScale() const { return (float)getWidth() * 0.0028571428f; }

    /** The centred area the text is drawn into. */
    juce::Rectangle<int> getTextArea() const;

    static constexpr int maxDepth = 50;

private:
    juce::WeakReference<Product> product;
    juce::WeakReference<OrboFrame> frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutProductComp)
};
