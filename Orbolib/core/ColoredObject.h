#pragma once

#include <juce_graphics/juce_graphics.h>

/** An object that has a colour. */
class ColoredObject
{
public:
    virtual ~ColoredObject() = default;

    virtual juce::Colour getColour() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ColoredObject)
};
