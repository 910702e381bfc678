/*
 * Picks one way to lock an edit: a set locker replaces the view's lock.
 */
#include "EditLocker.h"

#include "LockSource.h"

void runEditLocked (const EditLocker& locker, const juce::Component* view, const std::function<void()>& edit)
{
    if (locker)
    {
        locker (edit);
        return;
    }

    const juce::ScopedLock sl (findLock (view));
    edit();
}
