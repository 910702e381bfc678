// The audio thread signals a pad's activity while the message thread delivers it to the pad's
// lights, repaints them through the shared timer, and makes and deletes lights.
#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "Orbolib/core/ActivitySource.h"
#include "Orbolib/gui/ActivityLight.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

TEST (ActivityLightStress, audioThreadSignalsWithoutAllocatingAndTheLightShowsTheLastLevel)
{
    ActivitySource pad;

    // Reads the light as the delivery leaves it: the shared repaint timer, also running during the
    // pumps, fades the light a step at a time after that. Added before the light, it is told after it.
    struct Probe : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            if (light != nullptr)
                seen = light->getBrightness();
        }
        ActivityLight* light = nullptr;
        float seen = -1.0f;
    } probe;
    pad.getActivityBroadcaster().addChangeListener (&probe);

    auto steady = std::make_unique<ActivityLight> (&pad);
    steady->setSize (12, 12);

    std::atomic<bool> stop{false};
    std::atomic<int> allocations{0}, signals{0};

    std::thread audio ([&]
                       {
                           AllocationCounter counter;
                           float level = 0.0f;
                           while (!stop.load())
                           {
                               level = level >= 1.0f ? 0.1f : level + 0.1f;
                               pad.signalActivity (level);
                               ++signals;
                               std::this_thread::yield();
                           }
                           allocations = counter.getCount();
                       });

    const auto end = juce::Time::getMillisecondCounter() + 600;
    int round = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        // Lights come and go while signals arrive.
        auto passing = std::make_unique<ActivityLight> (&pad);
        passing->setSize (8, 8);
        pumpMessages (5);
        getLimitedRepaintTimer().timerCallback();
        if (++round % 3 == 0)
            passing.reset();
        EXPECT_GE (steady->getBrightness(), 0.0f);
        EXPECT_LE (steady->getBrightness(), 1.0f);
    }

    stop = true;
    audio.join();
    EXPECT_GT (signals.load(), 100);
    EXPECT_EQ (allocations.load(), 0);

    probe.light = steady.get();
    pad.signalActivity (0.75f);
    ASSERT_TRUE (pumpUntil ([&] { return !pad.isSignalPending() && probe.seen >= 0.0f; }, 3000));
    EXPECT_FLOAT_EQ (probe.seen, 0.75f);
    pad.getActivityBroadcaster().removeChangeListener (&probe);
}
