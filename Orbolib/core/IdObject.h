#pragma once

#include <juce_events/juce_events.h>

/** An identity: a random version-4 Uuid that a load or a renewal replaces. */
class IdObject : public virtual juce::ChangeBroadcaster
{
public:
    IdObject() = default;
    ~IdObject() override = default;

    /** Returns a copy of the identity. */
    juce::Uuid getId() const { return id; }

    /** Stores a different id and sends a change message; an equal id changes nothing. */
    void setId (const juce::Uuid& newId);

    /** Gives the object a fresh random id, so a copy never shares the id it was made from. */
    void renewId();

private:
    juce::Uuid id;
};
