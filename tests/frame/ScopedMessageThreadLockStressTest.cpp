#include "TestHelpers.h"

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
