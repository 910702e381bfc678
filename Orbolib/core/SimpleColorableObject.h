#pragma once

#include "ColorableObject.h"

/** A colourable object that stores its colour. */
class SimpleColorableObject : public ColorableObject, public virtual juce::ChangeBroadcaster
{
public:
    explicit SimpleColorableObject (juce::Colour initialColour = juce::Colours::white)
        : colour (initialColour)
    {
    }

    ~SimpleColorableObject() override = default;

    /** Stores a different colour, sends a change message and tells the followers; an equal one does nothing.
     */
    void setColour (juce::Colour newColour) override;

    juce::Colour getColour() override { return colour; }

private:
    juce::Colour colour;
};
