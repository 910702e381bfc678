#include "EQSceneDouble.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
bool finiteAndBounded (const SSE2Buffer& b)
{
    for (int i = 0; i < 2 * b.getSize(); ++i)
        if (! std::isfinite (b.getDoubles()[i]) || std::abs (b.getDoubles()[i]) > 1e4)
            return false;
    return true;
}
} // namespace

// One audio thread runs the scene, another fills the side-chain sources as a second instance would,
// while the message thread edits the bands, toggles linear phase and dynamics, and swaps sources and
// marks them gone.
TEST (EQSceneBandStress, editsSourceSwapsAndAFillingInstanceKeepTheOutputFinite)
{
    EQSceneDouble scene (44100.0, 256);
    scene.engineOrder = 10; // short windows, so many hand-offs in a second

    constexpr int numSources = 4;
    juce::ReferenceCountedArray<SideChainSource> sources;
    for (int i = 0; i < numSources; ++i)
    {
        sources.add (new SideChainSource (256));
        scene.sources["eq " + juce::String (i)] = sources[i];
    }

    auto& dynamicBand = scene.addBand();
    dynamicBand.setGain (0.5);
    dynamicBand.getRatio().setValue (1.0);
    auto& linearBand = scene.addBand();
    linearBand.setGain (-0.4);
    linearBand.getLinearPhase().setValue (1.0);
    dynamicBand.setSideChainSource ("eq 0");

    std::atomic<bool> stop{false}, failed{false};
    std::atomic<int> blocks{0}, writes{0};

    std::thread audio ([&] {
        std::mt19937 rng (5);
        std::uniform_real_distribution<double> d (-0.5, 0.5);
        SSE2Buffer block (256);
        while (! stop.load())
        {
            for (int i = 0; i < 256; ++i)
                block[i] = _mm_set_pd (d (rng), d (rng));
            scene.process (block);
            if (! finiteAndBounded (block))
                failed = true;
            ++blocks;
        }
    });

    std::thread otherInstance ([&] {
        SSE2Buffer loud (256);
        for (int i = 0; i < 256; ++i)
            loud[i] = _mm_set1_pd (2.0 * std::sin (0.01 * i));
        while (! stop.load())
        {
            for (auto* s : sources)
                s->write (loud, 256, 44100.0);
            ++writes;
            std::this_thread::yield();
        }
    });

    std::mt19937 rng (9);
    const auto end = juce::Time::getMillisecondCounter() + 900;
    int step = 0;
    while (juce::Time::getMillisecondCounter() < end && ! failed.load())
    {
        switch (step++ % 8)
        {
            case 0: linearBand.getLinearPhase().setValue (linearBand.isLinearPhase() ? 0.0 : 1.0); break;
            case 1: dynamicBand.getRatio().setValue (dynamicBand.isDynamic() ? 0.0 : -1.0 + 2.0 * (step % 2)); break;
            case 2: dynamicBand.setSideChainSource ("eq " + juce::String ((int) (rng() % numSources))); break;
            case 3: dynamicBand.getLinearPhase().setValue ((double) (rng() % 2)); break;
            case 4: dynamicBand.setBandType ((int) (rng() % 11)); break;
            case 5: linearBand.setFrequency (std::uniform_real_distribution<double> (0.0, 1.0) (rng)); break;
            case 6: dynamicBand.setBandPassDetector (! dynamicBand.hasBandPassDetector()); break;
            default: dynamicBand.setExternalSideChain (! dynamicBand.usesExternalSideChain()); break;
        }
        pumpMessages (1);
    }

    // One source goes while the band uses it: it is no longer read, and no longer counts blocks.
    dynamicBand.setSideChainSource ("eq 1");
    sources[1]->markGone();
    const auto seq = sources[1]->getSequenceNumber();
    const int blocksAtGone = blocks.load();
    ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > blocksAtGone + 20 || failed.load(); }, 10000));
    EXPECT_EQ (sources[1]->getSequenceNumber(), seq);
    std::uint64_t seen = 0;
    SSE2Buffer probe (256);
    EXPECT_EQ (sources[1]->readNewBlock (probe, 256, 44100.0, seen), 0);

    stop = true;
    audio.join();
    otherInstance.join();

    EXPECT_FALSE (failed.load());
    EXPECT_GT (blocks.load(), 50);
    EXPECT_GT (writes.load(), 50);

    // The band releases the source it held on the message thread: only the test's and the scene's
    // references stay.
    dynamicBand.setSideChainSource ({});
    for (auto* s : sources)
        EXPECT_EQ (s->getReferenceCount(), 2);
}

// A rate change reaching the band off the message thread (an oversampler switched by automation)
// while the audio thread runs a steep high pass and the message thread draws it: the design the
// graph reads is never replaced under it, the drawn response stays a high pass's, and once the
// notifier ran the band filters at the last rate.
TEST (EQSceneBandStress, rateChangesOffTheMessageThreadWhileTheGraphReadsTheDesign)
{
    EQSceneDouble scene (44100.0, 256);
    auto& band = scene.addBand (false);
    band.setBandType (8);
    band.setFrequency (0.5);
    scene.prepare (scene.rate);

    std::atomic<bool> stop{false}, failed{false};
    std::atomic<int> blocks{0}, changes{0};

    std::thread audio ([&] {
        std::mt19937 rng (5);
        std::uniform_real_distribution<double> d (-0.5, 0.5);
        SSE2Buffer block (256);
        while (! stop.load())
        {
            for (int i = 0; i < 256; ++i)
                block[i] = _mm_set_pd (d (rng), d (rng));
            scene.process (block);
            if (! finiteAndBounded (block))
                failed = true;
            ++blocks;
        }
    });

    std::thread rates ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            scene.prepare (i % 2 == 0 ? 48000.0 : 96000.0);
            ++changes;
            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 600;
    double worst = 0.0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        for (double f : {20.0, 200.0, 2000.0, 20000.0})
        {
            const double m = band.getMagnitudeForFrequency (f);
            worst = std::isfinite (m) ? std::max (worst, m) : 1e9;
        }
        // Not pumped meanwhile: the deferred steps read the coefficient part's published type
        // unlocked, a race of EQBand's own that this test is not about.
        std::this_thread::yield();
    }

    stop = true;
    rates.join();
    audio.join();
    EXPECT_FALSE (failed.load());
    EXPECT_LE (worst, 1.0 + 1e-9); // a high pass never boosts
    EXPECT_GT (changes.load(), 10);
    EXPECT_GT (blocks.load(), 10);

    // The last rate is the one the design follows once the notifier ran.
    const double last = band.getProcessingRateValue();
    ASSERT_TRUE (pumpUntil ([&] { return band.getMagnitudeForFrequency (last * 0.25) > 0.99; }, 5000));
    EXPECT_LT (band.getMagnitudeForFrequency (5.0), 0.01);
}
