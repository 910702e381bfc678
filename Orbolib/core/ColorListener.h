#pragma once

#include <juce_graphics/juce_graphics.h>

/** Told when a colour it follows changes; colourable model objects are colour listeners themselves. */
class ColorListener
{
public:
    virtual ~ColorListener() = default;

    virtual void colourChanged (juce::Colour newColour) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ColorListener)
};
