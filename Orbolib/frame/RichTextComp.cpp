/*
 * Lays a text out once, taking a negative maximum width as 0, and draws that stored layout on
 * every paint.
 */
#include "RichTextComp.h"

RichTextComp::RichTextComp (const juce::AttributedString& text, int maxWidth)
    : maximumWidth (juce::jmax (0, maxWidth))
{
    layout.createLayout (text, (float)maximumWidth);
    setSize ((int)layout.getWidth(), (int)layout.getHeight());
}

void RichTextComp::paint (juce::Graphics& g)
{
    layout.draw (g, getLocalBounds().toFloat());
}
