#pragma once

#include <juce_events/juce_events.h>

/** An object that answers a name. */
class NamedObject : public virtual juce::ChangeBroadcaster
{
public:
    virtual juce::String getName() const = 0;
    ~NamedObject() override = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (NamedObject)
};
