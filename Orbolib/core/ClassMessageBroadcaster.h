#pragma once

#include <juce_core/juce_core.h>

class ClassMessageBroadcaster;

/** Receives the integer codes of a ClassMessageBroadcaster, synchronously on the sending thread. */
class ClassMessageListener
{
public:
    virtual ~ClassMessageListener() = default;

    virtual void handleClassMessage (ClassMessageBroadcaster* source, int code) = 0;
};

/**
    A light synchronous broadcaster of integer codes, used by loops, markers, regions and waveform
    overviews. The listeners are not owned; each must leave before it is destroyed.
*/
class ClassMessageBroadcaster
{
public:
    virtual ~ClassMessageBroadcaster() = default;

    /** Adds the listener unless it is already there. */
    void addClassListener (ClassMessageListener* listener);

    /** Removes every occurrence of the listener. */
    void removeClassListener (ClassMessageListener* listener);

    /** Swallows the message while messages are suspended, else calls every listener, last added first. */
    void sendClassMessage (int code);

    /** Swallows the next n messages. */
    void suspendClassMessages (int n);

    int getNumSuspendedClassMessages() const noexcept { return suspended; }
    int getNumClassListeners() const noexcept { return listeners.size(); }

private:
    juce::Array<ClassMessageListener*> listeners;
    int suspended = 0;
};
