#include "SimpleColorableObject.h"

void SimpleColorableObject::setColour (juce::Colour newColour)
{
    // Two objects that follow each other stop here on the way back.
    if (newColour == colour)
        return;

    colour = newColour;
    sendChangeMessage();
    notifyColorListeners (newColour);
}
