/*
 * Hands integer codes to its listeners within the sending call, unless a count of sends to swallow
 * is above zero.
 */
#include "ClassMessageBroadcaster.h"

void ClassMessageBroadcaster::addClassListener (ClassMessageListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void ClassMessageBroadcaster::removeClassListener (ClassMessageListener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void ClassMessageBroadcaster::sendClassMessage (int code)
{
    if (suspended > 0)
    {
        --suspended;
        return;
    }

    // A listener may leave (or add another) while it handles the message.
    for (int i = listeners.size(); --i >= 0;)
    {
        // With three listeners, if the one at 2 removes two, the size is 1 and index 1 is skipped.
        if (i >= listeners.size())
            continue;

        listeners.getUnchecked (i)->handleClassMessage (this, code);
    }
}

void ClassMessageBroadcaster::suspendClassMessages (int n)
{
    // Counts add up: suspending 2 and then 1 swallows three sends; a negative n adds nothing.
    suspended += juce::jmax (0, n);
}
