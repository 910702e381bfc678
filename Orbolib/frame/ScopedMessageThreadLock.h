#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/**
    Holds the message manager's lock while a host calls from a thread other than the message
    thread, so the call never overlaps the message thread's timers and async updates. JUCE's LV2
    wrapper on Linux runs a message thread of its own and calls the processor from the host's.
    On the message thread, or with no message manager, it does nothing.
*/
class ScopedMessageThreadLock
{
public:
    ScopedMessageThreadLock()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && !juce::MessageManager::existsAndIsCurrentThread())
            lock.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedMessageThreadLock)
};
