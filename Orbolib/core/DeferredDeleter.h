#pragma once

#include "Object.h"

#include <juce_events/juce_events.h>

/**
    Deletes model objects that audio-thread readers may still hold. Every deletion of a list item
    (clearing the history's trash, clearing or destroying a list without a history) goes through
    deleteWhenUnused: an object that is not a DeferredDeletable in use is deleted at once; one in
    use waits in a list that a message-thread timer sweeps until its count is 0.
*/
class DeferredDeleter : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    ~DeferredDeleter() override;

    /** Takes ownership of the object and deletes it now or once no audio reader holds it. */
    static void deleteWhenUnused (Object* object);

    /** Deletes every waiting object that is no longer in use; the timer calls it. */
    void sweep();

    /** The number of objects still waiting. */
    int getNumPending() const;

    bool isSweepScheduled() const { return isTimerRunning(); }

    JUCE_DECLARE_SINGLETON (DeferredDeleter, false)

private:
    DeferredDeleter() = default;

    void add (Object* object);
    void timerCallback() override { sweep(); }

    static bool isInUse (Object* object);

    static constexpr int sweepIntervalMs = 40;

    juce::CriticalSection pendingLock;
    juce::Array<Object*> pending;

    JUCE_DECLARE_NON_COPYABLE (DeferredDeleter)
};
