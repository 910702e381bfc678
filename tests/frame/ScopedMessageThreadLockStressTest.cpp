#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "TestStudioProduct.h"

#include "Orbolib/frame/AudioProcessorLight.h"
#include "Orbolib/frame/ScopedMessageThreadLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** A message-thread timer that marks the time its callback runs; each run lasts long enough
    that an unlocked reader on another thread would see it. */
struct BusyTimer : juce::Timer
{
    void timerCallback() override
    {
        inCallback.store (true);
        for (int i = 0; i < 100000; ++i)
            spin.fetch_add (1, std::memory_order_relaxed);
        inCallback.store (false);
        callbacks.fetch_add (1);
    }

    std::atomic<bool> inCallback{false};
    std::atomic<int> spin{0};
    std::atomic<int> callbacks{0};
};

/** A processor whose own member runs a message-thread timer: the member goes before the base's
    destructor, so it is only safe when the teardown lock is held from the derived destructor on. */
class TimedProcessor : public AudioProcessorLight
{
public:
    explicit TimedProcessor (std::atomic<int>& o)
        : AudioProcessorLight (BusesProperties())
        , probe (o)
    {
        probe.timer.startTimer (1);
    }

    ~TimedProcessor() override { holdMessageThreadUntilDestroyed(); }

    struct Probe
    {
        explicit Probe (std::atomic<int>& o)
            : overlaps (o)
        {
        }

        ~Probe()
        {
            // A callback that runs while this member goes overlaps; the timer fires every
            // millisecond, so an unheld message thread shows within the window.
            const auto end = juce::Time::getMillisecondCounter() + 20;
            while (juce::Time::getMillisecondCounter() < end)
                if (timer.inCallback.load())
                    ++overlaps;
            timer.stopTimer();
        }

        std::atomic<int>& overlaps;
        BusyTimer timer;
    };

    Probe probe;
};

/** A message-thread timer that takes the frame's processing lock, as the product's own
    timers do. It waits for the lock only so long: a host call that held the lock while it
    waited for the message thread would keep it out for good, which it counts. */
struct ProcessingLockTimer : juce::Timer
{
    explicit ProcessingLockTimer (OrboFrame& f)
        : frame (f)
    {
    }

    void timerCallback() override
    {
        // Busy first, so that a host call comes in, queues for the message thread and waits.
        for (int i = 0; i < 100000; ++i)
            spin.fetch_add (1, std::memory_order_relaxed);

        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (!frame.getCallbackLock().tryEnter())
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                ++stalls;
                return;
            }
            std::this_thread::yield();
        }
        frame.getCallbackLock().exit();
        ++callbacks;
    }

    OrboFrame& frame;
    std::atomic<int> spin{0};
    std::atomic<int> callbacks{0};
    std::atomic<int> stalls{0};
};
} // namespace

TEST (ScopedMessageThreadLockStressTest, aHostThreadsCallNeverOverlapsTheMessageThreadsCallbacks)
{
    BusyTimer timer;
    timer.startTimer (1);

    std::atomic<int> overlaps{0};
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                const ScopedMessageThreadLock lock;
                if (timer.inCallback.load())
                    ++overlaps;
                std::this_thread::yield();
                if (timer.inCallback.load())
                    ++overlaps;
                ++calls;
            }
            done.store (true);
        });

    const bool finished = pumpUntil ([&] { return done.load(); }, 30000);
    host.join();
    timer.stopTimer();

    ASSERT_TRUE (finished);
    EXPECT_EQ (calls.load(), 300);
    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_GT (timer.callbacks.load(), 0);
}

TEST (ScopedMessageThreadLockStressTest, aProcessorDeletedOffTheMessageThreadKeepsItsTimersOutUntilItsMembersAreGone)
{
    std::atomic<int> overlaps{0};
    for (int round = 0; round < 20; ++round)
    {
        auto processor = std::make_unique<TimedProcessor> (overlaps);
        ASSERT_TRUE (pumpUntil ([&] { return processor->probe.timer.callbacks.load() > 0; }, 5000));

        std::atomic<bool> done{false};
        std::thread host (
            [&]
            {
                processor.reset();
                done.store (true);
            });
        const bool finished = pumpUntil ([&] { return done.load(); }, 30000);
        host.join();
        ASSERT_TRUE (finished) << "round " << round;
    }
    EXPECT_EQ (overlaps.load(), 0);
}

TEST (ScopedMessageThreadLockStressTest, hostCallsOffTheMessageThreadNeverHoldTheProcessingLockWhileTheyWaitForIt)
{
    TestDataFolders folders;
    OrboStudioFrame frame;
    new TestStudioProduct (frame); // the frame owns it
    juce::MemoryBlock state;
    frame.getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    ProcessingLockTimer timer (frame);
    timer.startTimer (1);

    // The host's calls that take the message manager's lock: none may hold the processing lock
    // while it waits for the message thread.
    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 100; ++i)
            {
                frame.prepareToPlay (48000.0, 256);
                juce::MemoryBlock current;
                frame.getStateInformation (current);
                frame.setStateInformation (state.getData(), (int)state.getSize());
                frame.releaseResources();
            }
            done.store (true);
        });
    const bool finished = pumpUntil ([&] { return done.load(); }, 60000);
    host.join();
    timer.stopTimer();

    ASSERT_TRUE (finished);
    EXPECT_EQ (timer.stalls.load(), 0);
    EXPECT_GT (timer.callbacks.load(), 0);
}
