#pragma once

#include "ColorListener.h"
#include "ColoredObject.h"

#include <juce_events/juce_events.h>

/**
    A colour holder that other colour listeners can follow. Being a colour listener itself, it
    takes any colour it is told, so one colourable object can follow another.
*/
class ColorableObject : public ColorListener, public virtual juce::ChangeBroadcaster, public ColoredObject
{
public:
    ~ColorableObject() override = default;

    /** Forwards to setColour. */
    void colourChanged (juce::Colour newColour) override { setColour (newColour); }

    virtual void setColour (juce::Colour newColour) = 0;

    /** Adds a follower once; it is not owned and may go away at any time. */
    void addColorListener (ColorListener* listener);
    void removeColorListener (ColorListener* listener);

protected:
    /** Tells every live follower, last to first. */
    void notifyColorListeners (juce::Colour newColour);

private:
    juce::Array<juce::WeakReference<ColorListener>> colorListeners;
};
