/*
 * Assigns the rectangle before posting the asynchronous change message; destruction starts by
 * clearing the weak references.
 */
#include "PositionBroadcaster.h"

PositionBroadcaster::~PositionBroadcaster()
{
    masterReference.clear();
}

void PositionBroadcaster::setFromString (const juce::String& text)
{
    static_cast<juce::Rectangle<int>&> (*this) = juce::Rectangle<int>::fromString (text);
    sendChangeMessage();
}
