#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/**
    Runs work on a thread of its own while another thread holds the lock (as a running block
    would) and answers whether the work ended before the lock was let go, waiting at most the
    given time for it. The lock is let go and both threads are joined before it returns.
*/
inline bool endsWhileLockIsHeld (juce::CriticalSection& lock, const std::function<void()>& work, int waitMs)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, done = false, letGo = false;

    std::thread holder (
        [&]
        {
            const juce::ScopedLock sl (lock);
            std::unique_lock<std::mutex> guard (mutex);
            held = true;
            changed.notify_all();
            changed.wait (guard, [&] { return letGo; });
        });

    {
        std::unique_lock<std::mutex> guard (mutex);
        changed.wait (guard, [&] { return held; });
    }

    std::thread worker (
        [&]
        {
            work();
            const std::lock_guard<std::mutex> guard (mutex);
            done = true;
            changed.notify_all();
        });

    bool ended;
    {
        std::unique_lock<std::mutex> guard (mutex);
        ended = changed.wait_for (guard, std::chrono::milliseconds (waitMs), [&] { return done; });
        letGo = true;
        changed.notify_all();
    }

    holder.join();
    worker.join();
    return ended;
}
