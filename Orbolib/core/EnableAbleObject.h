#pragma once

#include <juce_events/juce_events.h>

/** An object that can be switched off; a parameter's slider is enabled exactly when it is. */
class EnableAbleObject : public virtual juce::ChangeBroadcaster
{
public:
    ~EnableAbleObject() override = default;

    bool isEnabled() const { return enabled; }

    /** Stores the flag; a change message follows only when it changed. */
    void setEnabled (bool shouldBeEnabled);

private:
    bool enabled = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnableAbleObject)
};
