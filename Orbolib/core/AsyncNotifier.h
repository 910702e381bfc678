#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

/**
    Delivers change messages and async updates requested off the message thread. JUCE's Linux
    message queue frees its storage whenever it empties, so posting from the audio thread allocates
    there; a receiver instead raises an atomic flag, and one message-thread timer polls the flags
    and calls each flagged receiver.
*/
class AsyncNotifier : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    /** Registers itself on construction (allocates) and unregisters on destruction. */
    class Receiver
    {
    public:
        Receiver();
        virtual ~Receiver();

        /** Any thread: flags the receiver for the next poll; never allocates, locks or posts. */
        void requestNotification() noexcept;

        bool isNotificationPending() const noexcept { return pending.load (std::memory_order_acquire); }

        /** Called on the message thread, once per poll that found the flag raised. */
        virtual void handleNotification() = 0;

    private:
        friend class AsyncNotifier;

        std::atomic<bool> pending{false};
        std::atomic<AsyncNotifier*> notifier{nullptr};
        size_t index = 0;

        JUCE_DECLARE_NON_COPYABLE (Receiver)
    };

    /** A receiver that calls a function of its owner: the usual relay of a request. */
    class Call : public Receiver
    {
    public:
        explicit Call (std::function<void()> toCall)
            : function (std::move (toCall))
        {
        }

        void handleNotification() override { function(); }

    private:
        std::function<void()> function;
    };

    static constexpr int pollIntervalMs = 16;

    ~AsyncNotifier() override;

    JUCE_DECLARE_SINGLETON (AsyncNotifier, false)

private:
    AsyncNotifier();

    void add (Receiver& receiver);
    void remove (Receiver& receiver);
    void timerCallback() override;

    juce::CriticalSection lock;
    std::vector<Receiver*> receivers;
    std::atomic<bool> anyPending{false};
    Receiver* dispatching = nullptr;
    juce::uint32 generation = 0;
    bool timerStarted = false;

    JUCE_DECLARE_NON_COPYABLE (AsyncNotifier)
};
