/*
 * Lays out text in RichTextComp at several maximum widths and checks that the component takes the
 * size of the wrapped text instead of the width it was offered, and that it paints within its own
 * bounds. Missing text and unusable widths must still leave a component that can be painted.
 */
#include "gui/PaintHelpers.h"

#include <Orbolib/frame/RichTextComp.h>

#include <gtest/gtest.h>

TEST (RichTextCompLayout, takesTheSizeOfItsLayoutWithinTheWidth)
{
    juce::AttributedString text;
    text.append (juce::String::repeatedString ("word ", 60), juce::Font (14.0f), juce::Colours::white);
    text.setJustification (juce::Justification::centred);

    RichTextComp wide (text, 400), narrow (text, 150);
    EXPECT_LE (wide.getWidth(), 400);
    EXPECT_GT (wide.getWidth(), 300);
    EXPECT_LE (narrow.getWidth(), 150);
    EXPECT_GT (narrow.getHeight(), wide.getHeight()) << "a narrower width wraps into more lines";
    // The layout's height is a float and the cast truncates it, so a layout 50.7 high gives a
    // component 50 high.
    EXPECT_EQ (wide.getHeight(), (int)wide.getLayout().getHeight());

    const auto painted = paintedBounds (paintComponent (wide));
    EXPECT_FALSE (painted.isEmpty());
    EXPECT_TRUE (wide.getLocalBounds().contains (painted));

    // No text, no width or a negative one: nothing to lay out, and painting stays clean.
    RichTextComp empty (juce::AttributedString(), 300), zero (text, 0), negative (text, -5);
    EXPECT_EQ (empty.getWidth(), 0);
    EXPECT_EQ (empty.getHeight(), 0);
    EXPECT_EQ (negative.getMaximumWidth(), 0);
    for (auto* c : {&empty, &zero, &negative})
    {
        EXPECT_GE (c->getWidth(), 0);
        paintComponent (*c);
    }
}
