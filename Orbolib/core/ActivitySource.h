#pragma once

#include "AsyncNotifier.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** Told on every trigger of the object it belongs to; activity lights listen to it. */
class ActivityBroadcaster : public juce::ChangeBroadcaster
{
};

/**
    An object whose activity a light shows (a pad on each MIDI trigger): its broadcaster and a
    level published atomically. Lights refer to it weakly, so one that outlives it stays dark.
*/
class ActivitySource
{
public:
    ActivitySource();
    virtual ~ActivitySource();

    /** Any thread: publishes the level and tells the broadcaster's listeners on the message thread. */
    void signalActivity (float level) noexcept;

    float getActivityLevel() const noexcept { return activityLevel.load (std::memory_order_acquire); }
    ActivityBroadcaster& getActivityBroadcaster() noexcept { return activityBroadcaster; }

    /** Whether a signal still waits for the message thread. */
    bool isSignalPending() const noexcept { return relay.isNotificationPending(); }

private:
    struct Relay : public AsyncNotifier::Receiver
    {
        explicit Relay (ActivitySource& s) : source (s) {}
        void handleNotification() override { source.activityBroadcaster.sendSynchronousChangeMessage(); }
        ActivitySource& source;
    };

    ActivityBroadcaster activityBroadcaster;
    std::atomic<float> activityLevel{0.0f};
    Relay relay{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (ActivitySource)
    JUCE_DECLARE_NON_COPYABLE (ActivitySource)
};
