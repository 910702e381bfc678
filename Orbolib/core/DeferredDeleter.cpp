/*
 * Parks objects still in use in one locked list and deletes them from a timer that runs only while
 * something waits. Adding starts the timer and the sweep that empties the list stops it, both
 * under pendingLock, so a new entry is not left without a timer.
 */
#include "DeferredDeleter.h"
#include "DeferredDeletable.h"

JUCE_IMPLEMENT_SINGLETON (DeferredDeleter)

DeferredDeleter::~DeferredDeleter()
{
    stopTimer();

    // Audio has stopped by the time the framework shuts down.
    juce::Array<Object*> remaining;
    {
        const juce::ScopedLock sl (pendingLock);
        remaining.swapWith (pending);
    }

    for (int i = remaining.size(); --i >= 0;)
        delete remaining.getUnchecked (i);

    clearSingletonInstance();
}

void DeferredDeleter::deleteWhenUnused (Object* object)
{
    if (object == nullptr)
        return;

    if (!isInUse (object))
    {
        delete object;
        return;
    }

    getInstance()->add (object);
}

bool DeferredDeleter::isInUse (Object* object)
{
    // An object of another type gives null here and counts as unused, so it does not wait.
    auto* deletable = dynamic_cast<DeferredDeletable*> (object);
    return deletable != nullptr && deletable->isUsedByAudio();
}

void DeferredDeleter::add (Object* object)
{
    const juce::ScopedLock sl (pendingLock);
    pending.addIfNotAlreadyThere (object);

    // Starting a running timer resets its countdown, so additions under 40 ms apart would keep
    // postponing the sweep.
    if (!isTimerRunning())
        startTimer (sweepIntervalMs);
}

void DeferredDeleter::sweep()
{
    juce::Array<Object*> ready;
    {
        const juce::ScopedLock sl (pendingLock);

        // Backwards, because removing entry i shifts only the later ones, which are already
        // checked.
        for (int i = pending.size(); --i >= 0;)
            if (!isInUse (pending.getUnchecked (i)))
                ready.add (pending.removeAndReturn (i));

        if (pending.isEmpty())
            stopTimer();
    }

    // Outside the lock: a destructor may hand further objects over.
    for (auto* object : ready)
        delete object;
}

int DeferredDeleter::getNumPending() const
{
    const juce::ScopedLock sl (pendingLock);
    return pending.size();
}
