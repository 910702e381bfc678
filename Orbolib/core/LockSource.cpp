/*
 * Looks for a lock source among a component's ancestors and falls back to one shared static lock.
 */
#include "LockSource.h"
#include "ComponentSearch.h"

juce::CriticalSection& getDefaultLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::CriticalSection& findLock (const juce::Component* component)
{
    if (auto* source = findAbove<LockSource> (component))
        return source->getLock();

    return getDefaultLock();
}
