#pragma once

#include "AllocationCounter.h"
#include "BusTestTypes.h"

#include <atomic>
#include <cmath>
#include <thread>

// Renders blocks under the callback lock, as the audio callback does, until told to stop; a pad
// outside the list feeds every bus through its sends and the master mix through its own output.
class BusRenderThread
{
public:
    BusRenderThread (juce::CriticalSection& lockToUse, BusList& listToRender, Bus& padToRender, int blockFrames)
        : lock (lockToUse)
        , list (listToRender)
        , pad (padToRender)
        , frames (blockFrames)
        , work (blockFrames)
    {
        thread = std::thread ([this] { run(); });
    }

    ~BusRenderThread() { stop(); }

    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Waits until the thread has finished another block after the call; false after the timeout. */
    bool waitForNextBlock (int timeoutMs = 1000)
    {
        const int start = blocks.load();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        while (blocks.load() <= start)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    int getBlocks() const { return blocks.load(); }
    int getAllocations() const { return allocations.load(); }

    /** Whether any block put a value that is not a number into the first two output pairs. */
    bool wroteNonFinite() const { return nonFinite.load(); }

private:
    void run()
    {
        const auto tone = makeBlock (frames, 0.25, -0.25);
        AllocationCounter counter;

        while (!stopping.load())
        {
            {
                const juce::ScopedLock sl (lock);
                work.clear();
                list.beginBlock (frames);
                pad.beginBlock (frames);
                pad.write (tone, 0, frames);
                pad.process (frames, &list.getMasterMix(), nullptr);
                list.renderBusses (frames, &work.buffer);
            }
            for (int c = 0; c < 4; ++c)
                for (int i = 0; i < frames; ++i)
                    if (!std::isfinite (work.at (c, i)))
                        nonFinite.store (true);
            blocks.fetch_add (1);
            std::this_thread::yield();
        }

        allocations.store (counter.getCount());
    }

    juce::CriticalSection& lock;
    BusList& list;
    Bus& pad;
    const int frames;
    WorkBuffer work;
    std::atomic<bool> stopping{false};
    std::atomic<bool> nonFinite{false};
    std::atomic<int> blocks{0};
    std::atomic<int> allocations{0};
    std::thread thread;
};
