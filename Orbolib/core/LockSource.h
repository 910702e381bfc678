#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Offers the lock that guards model state the audio thread reads. */
class LockSource
{
public:
    virtual ~LockSource() = default;
    virtual juce::CriticalSection& getLock() = 0;
};

/** The lock of the first lock source above the component (the component itself is not asked),
    or the process-wide default lock. */
juce::CriticalSection& findLock (const juce::Component* component);

/** The process-wide lock used where no lock source is found. */
juce::CriticalSection& getDefaultLock();
