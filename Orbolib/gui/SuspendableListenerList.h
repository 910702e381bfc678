#pragma once

#include <juce_core/juce_core.h>

/** A list of listeners (not owned, each once) that can swallow a number of calls: after
    suspend (n) the next n calls reach nobody. Message thread only. */
template <class ListenerType> class SuspendableListenerList
{
public:
    void add (ListenerType* listener) { listeners.addIfNotAlreadyThere (listener); }

    void remove (ListenerType* listener)
    {
        listeners.removeAllInstancesOf (listener);
        listeners.minimiseStorageOverheads();
    }

    void suspend (int numCalls) { suspended += numCalls; }
    int getNumSuspended() const { return suspended; }

    /** Calls callback (list, listener) for every listener, the last first, unless the call is
        swallowed; a listener removed during the call is not called any more. */
    template <class Callback> void call (Callback&& callback)
    {
        if (suspended > 0)
        {
            --suspended;
            return;
        }

        const auto snapshot = listeners;

        for (int i = snapshot.size(); --i >= 0;)
            if (listeners.contains (snapshot.getUnchecked (i)))
                callback (*this, *snapshot.getUnchecked (i));
    }

private:
    juce::Array<ListenerType*> listeners;
    int suspended = 0;
};
