#include "SpectralTransformerTestHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace spectral;

// One thread feeds blocks of every size (also whole windows) while the message thread switches the
// engine, changes its order, rebuilds and refills the spectra, and a third thread asks for the same
// through the notifier: nothing deadlocks or races, the output stays bounded, and afterwards the
// engine restarts from silence with the exact delay.
TEST (SpectralTransformerStress, feedingWhileSwitchingReorderingAndRefilling)
{
    SpectralTransformer engine (10);
    UnitySource unity;
    ShapedSource shaped;
    engine.setActive (true);

    std::atomic<bool> stop{false}, fed{false};
    std::atomic<long> framesFed{0};
    std::atomic<double> peak{0.0};
    std::atomic<bool> finite{true};

    std::thread audio ([&] {
        const auto input = noise (1 << 13, 17);
        SSE2Buffer block (1 << 13);
        const int sizes[] = {1, 7, 64, 480, 512, 1024, 1 << 12, 1 << 13};
        for (int round = 0; ! stop.load(); ++round)
        {
            const int n = round % 9 == 8 ? engine.getSize() : sizes[round % 8]; // also whole windows
            for (int i = 0; i < n; ++i)
                block[i] = input[i];
            engine.processBlock (block.getData(), n);
            double p = peak.load();
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < 2; ++l)
                {
                    const double v = lane (block[i], l);
                    finite = finite.load() && std::isfinite (v);
                    p = std::max (p, std::abs (v));
                }
            peak = p;
            framesFed += n;
        }
        fed = true;
    });

    std::thread automation ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            engine.setActive (i % 5 != 0);
            engine.setOrder (10 + i % 3);
            engine.updateFilterSpectrum (i % 2 == 0 ? static_cast<SpectralTransformer::Source&> (shaped) : unity);
            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 900;
    for (int i = 0; juce::Time::getMillisecondCounter() < end; ++i)
    {
        switch (i % 6)
        {
            case 0: engine.setActive (false); break;
            case 1: engine.setActive (true); break;
            case 2: engine.getOrderParameter().setValue (10.0 + (i / 6) % 3); break;
            case 3: engine.updateFilterSpectrum (shaped); break;
            case 4: engine.resizeBuffers(); break;
            default: engine.updateFilterSpectrum (unity); break;
        }
        pumpMessages (1);
    }

    stop = true;
    automation.join();
    ASSERT_TRUE (pumpUntil ([&] { return fed.load(); }, 20000)) << "the audio thread is stuck";
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_LT (peak.load(), 4.0); // noise within 1, gains within 1.3
    EXPECT_GT (framesFed.load(), 1L << 14);

    // Let the notifier finish what the automation asked, then a known state.
    pumpMessages (50);
    engine.setOrder (11);
    engine.updateFilterSpectrum (unity);
    engine.setActive (false);
    engine.setActive (true);
    ASSERT_EQ (engine.getNumRunningWorkers(), 2);

    const int latency = engine.getLatency(), total = latency + 4000;
    const auto input = noise (total, 23);
    auto out = input;
    std::thread again ([&] { run (engine, out, callSizes (total, 0)); });
    again.join();
    for (int t = 0; t < total; ++t)
    {
        const double wanted = t >= latency ? lane (input[t - latency], 1) : 0.0;
        ASSERT_NEAR (lane (out[t], 1), wanted, 1e-12) << t;
    }
}

// Slow fills asked off the message thread and done by the notifier, with rebuilds in between, while
// the audio thread feeds: every one of them ends.
TEST (SpectralTransformerStress, rebuildsBetweenDeferredSlowFills)
{
    struct SlowSource : SpectralTransformer::Source
    {
        void fillSpectrum (SSE2Buffer& lr, SSE2Buffer&) override
        {
            // Long enough that hand-offs and rebuilds fall inside it.
            const auto until = juce::Time::getMillisecondCounter() + 20;
            while (juce::Time::getMillisecondCounter() < until)
                for (int i = 0; i < lr.getSize(); ++i)
                    lr[i] = _mm_set1_pd (1.0);
            ++fills;
        }
        std::atomic<int> fills{0};
    } slow;

    SpectralTransformer engine (10);
    engine.setActive (true);
    std::atomic<bool> stop{false}, fed{false};

    std::thread audio ([&] {
        auto block = filled (256, _mm_set1_pd (0.25));
        while (! stop.load())
            engine.processBlock (block.getData(), 256);
        fed = true;
    });

    std::thread filler ([&] {
        // Not the message thread: deferred, so the fill runs inside the notifier's call below.
        while (! stop.load())
        {
            engine.updateFilterSpectrum (slow);
            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 600;
    int rebuilds = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        engine.resizeBuffers();
        ++rebuilds;
        pumpMessages (2);
    }

    stop = true;
    filler.join();
    ASSERT_TRUE (pumpUntil ([&] { return fed.load(); }, 20000));
    audio.join();
    EXPECT_GT (rebuilds, 5);
    EXPECT_GT (slow.fills.load(), 0);
}

// A fill that takes long (a band summing many magnitudes at order 16) does not hold up the workers,
// and so not the audio thread: it keeps handing off windows while the fill runs, and the new
// spectrum applies afterwards.
TEST (SpectralTransformerStress, slowFillDoesNotHoldUpTheAudioThread)
{
    SpectralTransformer engine (10);
    engine.setActive (true);
    std::atomic<long> blocks{0};
    std::atomic<bool> stop{false};

    struct WaitingSource : SpectralTransformer::Source
    {
        explicit WaitingSource (std::atomic<long>& b) : blocks (b) {}

        void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer&) override
        {
            // Until the audio thread has run 40 more blocks (20 hand-offs), or 10 s.
            const long until = blocks.load() + 40;
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;
            while (blocks.load() < until && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();
            reached = blocks.load() >= until;
            for (int i = 0; i < leftRight.getSize(); ++i)
                leftRight[i] = _mm_setzero_pd();
        }

        std::atomic<long>& blocks;
        bool reached = false;
    } slow (blocks);

    std::atomic<double> lastPeak{1.0};
    std::thread audio ([&] {
        auto block = filled (256, _mm_set1_pd (0.5));
        while (! stop.load())
        {
            for (int i = 0; i < 256; ++i)
                block[i] = _mm_set1_pd (0.5);
            engine.processBlock (block);
            lastPeak = std::abs (lane (block[255], 0));
            ++blocks;
        }
    });

    ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > 20; }, 10000));
    engine.updateFilterSpectrum (slow);
    EXPECT_TRUE (slow.reached) << "the audio thread waited for the fill";

    // Zero gains: silence once the windows after the swap come out.
    EXPECT_TRUE (pumpUntil ([&] { return lastPeak.load() == 0.0; }, 10000));
    stop = true;
    audio.join();
}
