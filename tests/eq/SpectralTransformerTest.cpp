#include "AllocationCounter.h"
#include "SpectralTransformerTestHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace spectral;

namespace
{
struct Pattern
{
    int order;
    int callSize; // 0: random sizes 1..512, the last call short
    const char* name;
};

const Pattern patterns[] = {
    {13, 512, "13 / 512"},       {13, 1, "13 / 1"},           {13, 480, "13 / 480"},
    {13, 0, "13 / random 1..512"}, {14, 1536, "14 / 1536"}, {10, 1024, "10 / 1024"},
};

int streamLength (int order, int callSize)
{
    const int n = 1 << order;
    // Three windows past the latency, and not a whole number of calls for the random pattern.
    return 3 * n / 2 + 2 * n + (callSize == 0 ? 333 : 0);
}
} // namespace

// For every order and call pattern: an impulse comes out after exactly getLatency = 3B - 1 frames,
// unity spectra give the delayed input, and a shaped spectrum gives exactly what one-frame calls give.
TEST (SpectralTransformer, everyCallPatternDelaysByThreeBlocksLessOneAndMatchesOneFrameCalls)
{
    for (const auto& p : patterns)
    {
        SCOPED_TRACE (p.name);
        SpectralTransformer engine (p.order);
        engine.setActive (true);
        const int n = 1 << p.order, b = n / 2, latency = 3 * b - 1;
        ASSERT_EQ (engine.getSize(), n);
        EXPECT_EQ (engine.getLatency(), latency);
        EXPECT_FALSE (engine.isOrderLimited());

        const int total = streamLength (p.order, p.callSize);
        const auto sizes = callSizes (total, p.callSize);

        auto impulse = filled (total, _mm_setzero_pd());
        impulse[0] = _mm_set_pd (-0.5, 1.0);
        run (engine, impulse, sizes);
        for (int t = 0; t < total; ++t)
        {
            const double right = t == latency ? 1.0 : 0.0, left = t == latency ? -0.5 : 0.0;
            ASSERT_NEAR (lane (impulse[t], 0), right, 1e-12) << t;
            ASSERT_NEAR (lane (impulse[t], 1), left, 1e-12) << t;
        }

        engine.resizeBuffers();
        const auto input = noise (total, 5);
        auto delayed = input;
        run (engine, delayed, sizes);
        for (int t = 0; t < total; ++t)
            for (int l = 0; l < 2; ++l)
            {
                const double wanted = t >= latency ? lane (input[t - latency], l) : 0.0;
                ASSERT_NEAR (lane (delayed[t], l), wanted, 1e-12) << t;
            }

        ShapedSource shaped;
        engine.updateFilterSpectrum (shaped);
        engine.resizeBuffers();
        auto byFrame = input;
        run (engine, byFrame, std::vector<int> ((size_t)total, 1));
        engine.resizeBuffers();
        auto filtered = input;
        run (engine, filtered, sizes);

        bool differsFromDelayed = false;
        for (int t = 0; t < total; ++t)
            for (int l = 0; l < 2; ++l)
            {
                ASSERT_EQ (lane (filtered[t], l), lane (byFrame[t], l)) << t;
                differsFromDelayed = differsFromDelayed || std::abs (lane (filtered[t], l) - lane (delayed[t], l)) > 1e-3;
            }
        EXPECT_TRUE (differsFromDelayed) << "the shaped spectrum filtered nothing";
    }
}

// Constant gains: per lane, mid/side, and both; checked on noise after the latency.
TEST (SpectralTransformer, constantGainsScaleLanesAndMidSide)
{
    struct
    {
        const char* name;
        ConstantSource source;
        std::function<void (double r, double l, double& outR, double& outL)> expected;
    } cases[] = {
        {"gain 0.5 halves", ConstantSource (0.5, 0.5, 1.0, 1.0),
         [] (double r, double l, double& oR, double& oL) { oR = 0.5 * r; oL = 0.5 * l; }},
        {"midSide (0, 1) keeps the mid", ConstantSource (1.0, 1.0, 0.0, 1.0),
         [] (double r, double l, double& oR, double& oL) { oR = oL = 0.5 * (l + r); }},
        {"midSide (1, 0) keeps the side", ConstantSource (1.0, 1.0, 1.0, 0.0),
         [] (double r, double l, double& oR, double& oL) { oR = 0.5 * (r - l); oL = 0.5 * (l - r); }},
        {"leftRight (1, 0) silences the left", ConstantSource (1.0, 0.0, 1.0, 1.0),
         [] (double r, double, double& oR, double& oL) { oR = r; oL = 0.0; }},
    };

    SpectralTransformer engine (11);
    engine.setActive (true);
    const int latency = engine.getLatency(), total = latency + 3000;
    const auto input = noise (total, 9);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.updateFilterSpectrum (c.source);
        engine.resizeBuffers();
        auto out = input;
        run (engine, out, callSizes (total, 256));
        for (int t = latency; t < total; ++t)
        {
            double r = 0, l = 0;
            c.expected (lane (input[t - latency], 0), lane (input[t - latency], 1), r, l);
            ASSERT_NEAR (lane (out[t], 0), r, 1e-12) << t;
            ASSERT_NEAR (lane (out[t], 1), l, 1e-12) << t;
        }
    }
}

// A source giving non-finite gains removes those elements rather than making the stream NaN.
TEST (SpectralTransformer, nonFiniteGainsAreTakenAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    ConstantSource sources[] = {ConstantSource (nan, 1.0, 1.0, 1.0), ConstantSource (1.0, inf, 1.0, 1.0),
                                ConstantSource (1.0, 1.0, -inf, 1.0)};
    SpectralTransformer engine (10);
    engine.setActive (true);
    const int latency = engine.getLatency(), total = latency + 2000;
    const auto input = noise (total, 12);

    for (auto& source : sources)
    {
        engine.updateFilterSpectrum (source);
        engine.resizeBuffers();
        auto out = input;
        run (engine, out, callSizes (total, 300));
        for (int t = 0; t < total; ++t)
            ASSERT_TRUE (std::isfinite (lane (out[t], 0)) && std::isfinite (lane (out[t], 1))) << t;
    }

    // The first lane's gain is taken as 0: the right channel is silent, the left passes.
    engine.updateFilterSpectrum (sources[0]);
    engine.resizeBuffers();
    auto out = input;
    run (engine, out, callSizes (total, 300));
    EXPECT_NEAR (lane (out[latency + 100], 0), 0.0, 1e-12);
    EXPECT_NEAR (lane (out[latency + 100], 1), lane (input[100], 1), 1e-12);
}

// Asked for more than 16 (a band's scene order plus its stages), the engine runs at 16 and says so.
TEST (SpectralTransformer, orderAboveSixteenRunsAtSixteenAndIsReported)
{
    SpectralTransformer engine (13);
    engine.setOrder (20);
    EXPECT_EQ (engine.getOrder(), 16);
    EXPECT_EQ (engine.getLatency(), 3 * (1 << 15) - 1);
    EXPECT_TRUE (engine.isOrderLimited());

    engine.setActive (true);
    const int latency = engine.getLatency(), total = latency + 4096;
    auto x = filled (total, _mm_setzero_pd());
    x[0] = _mm_set1_pd (1.0);
    run (engine, x, callSizes (total, 4096));
    int peak = -1;
    for (int t = 0; t < total; ++t)
        if (std::abs (lane (x[t], 0)) > 0.5)
            peak = t;
    EXPECT_EQ (peak, latency);

    engine.setOrder (12);
    EXPECT_EQ (engine.getOrder(), 12);
    EXPECT_FALSE (engine.isOrderLimited());

    // A restored value is stored as read but runs limited; below the range it runs at 10.
    for (const auto& c : {std::pair<double, int> {30.0, 16}, {3.0, 10}, {15.0, 15}})
    {
        juce::XmlElement parent ("band");
        auto& p = engine.getOrderParameter();
        auto* element = parent.createNewChildElement ("parameter");
        element->setAttribute ("name", p.getName());
        element->setAttribute ("value", c.first);
        p.restoreFromParentXml (parent, 0, nullptr);
        EXPECT_EQ (engine.getOrder(), c.second) << c.first;
        EXPECT_EQ (engine.isOrderLimited(), c.first > 16.0) << c.first;
        EXPECT_EQ (engine.getLatency(), 3 * (1 << (c.second - 1)) - 1);
    }
}

TEST (SpectralTransformer, orderParameterOffersTheSevenSizes)
{
    SpectralTransformer engine;
    auto& p = engine.getOrderParameter();
    EXPECT_EQ (p.getName(), "order");
    EXPECT_EQ (p.getDisplayName(), "DFT size eq");
    EXPECT_EQ (p.getMinimum(), 10.0);
    EXPECT_EQ (p.getMaximum(), 16.0);
    EXPECT_EQ (p.getValue(), 13.0);
    juce::PopupMenu menu;
    EXPECT_EQ (p.addOptionsToMenu (menu, 0), 8) << "seven options";
    ASSERT_NE (p.getCurrentOption(), nullptr);
    EXPECT_EQ (p.getCurrentOption()->getName(), "8192");
    p.setValue (16.0);
    EXPECT_EQ (p.getCurrentOption()->getName(), "65536");
    p.setValue (10.0);
    EXPECT_EQ (p.getCurrentOption()->getName(), "1024");
}

// Off: blocks pass untouched, no worker runs and no ring or worker buffer is held; on again
// restarts from silence.
TEST (SpectralTransformer, offEnginePassesBlocksHoldsNothingAndRestartsFromSilence)
{
    SpectralTransformer engine (10);
    EXPECT_FALSE (engine.isActive());
    EXPECT_EQ (engine.getNumRunningWorkers(), 0);
    EXPECT_EQ (engine.getBufferedFrames(), 0);

    auto x = noise (5000, 2);
    const auto original = x;
    run (engine, x, callSizes (5000, 100));
    for (int i = 0; i < x.getSize(); ++i)
        ASSERT_TRUE (lane (x[i], 0) == lane (original[i], 0) && lane (x[i], 1) == lane (original[i], 1));

    engine.setActive (true);
    EXPECT_EQ (engine.getNumRunningWorkers(), 2);
    EXPECT_GT (engine.getBufferedFrames(), 0);
    run (engine, x, callSizes (5000, 100));

    engine.setActive (false);
    EXPECT_EQ (engine.getNumRunningWorkers(), 0);
    EXPECT_EQ (engine.getBufferedFrames(), 0);

    engine.setActive (true);
    auto again = original;
    const int latency = engine.getLatency();
    run (engine, again, callSizes (5000, 64));
    // Up to the transforms' rounding of the first window's input.
    for (int t = 0; t < latency; ++t)
        ASSERT_NEAR (lane (again[t], 0), 0.0, 1e-12) << "not from silence at " << t;
    EXPECT_NEAR (lane (again[latency], 0), lane (original[0], 0), 1e-12);
}

// Off the message thread (host automation), switching, reordering, rebuilding and refilling wait
// for the notifier: no thread is started or stopped there.
TEST (SpectralTransformer, requestsOffTheMessageThreadAreDoneByTheNotifier)
{
    SpectralTransformer engine (10);
    ShapedSource shaped;
    int deferredChanges = 0;
    engine.onDeferredChange = [&] { ++deferredChanges; };

    std::thread automation ([&] {
        engine.setActive (true);
        engine.setOrder (11);
        engine.updateFilterSpectrum (shaped);
    });
    automation.join();

    EXPECT_FALSE (engine.isActive());
    EXPECT_TRUE (engine.isActiveRequested());
    EXPECT_EQ (engine.getNumRunningWorkers(), 0);
    EXPECT_EQ (engine.getOrder(), 10);
    EXPECT_EQ (shaped.fills, 0);
    EXPECT_EQ (engine.getOrderParameter().getValue(), 11.0) << "the value itself changes at once";

    ASSERT_TRUE (pumpUntil ([&] { return engine.isActive() && shaped.fills == 1; }, 5000));
    EXPECT_EQ (engine.getOrder(), 11);
    EXPECT_EQ (engine.getNumRunningWorkers(), 2);
    EXPECT_GE (deferredChanges, 1);

    // The fill came after the rebuild that reset the spectra: the stream is filtered.
    const int latency = engine.getLatency(), total = latency + 2048;
    const auto input = noise (total, 4);
    auto out = input;
    run (engine, out, callSizes (total, 128));
    double diff = 0.0;
    for (int t = latency; t < total; ++t)
        diff = std::max (diff, std::abs (lane (out[t], 0) - lane (input[t - latency], 0)));
    EXPECT_GT (diff, 1e-3);

    std::thread off ([&] { engine.setActive (false); });
    off.join();
    EXPECT_EQ (engine.getNumRunningWorkers(), 2);
    ASSERT_TRUE (pumpUntil ([&] { return ! engine.isActive(); }, 5000));
    EXPECT_EQ (engine.getNumRunningWorkers(), 0);
}

// The latency offset is kept for its owner but does not change the delay or restart the engine.
TEST (SpectralTransformer, latencyOffsetIsStoredButDoesNotEnterTheLatency)
{
    SpectralTransformer engine (10);
    engine.setActive (true);
    const int latency = engine.getLatency();
    for (int offset : {0, 512, 100000, -7})
    {
        engine.setLatencyOffset (offset);
        EXPECT_EQ (engine.getLatencyOffset(), offset);
        EXPECT_EQ (engine.getLatency(), latency);
    }
}

// The block path allocates nothing, in every call size, through hand-offs and waits.
TEST (SpectralTransformer, processBlockAllocatesNothing)
{
    SpectralTransformer engine (10);
    ShapedSource shaped;
    engine.updateFilterSpectrum (shaped);
    engine.setActive (true);

    auto x = noise (20000, 3);
    const auto sizes = callSizes (20000, 0);
    run (engine, x, callSizes (4096, 512)); // the workers' first transforms are made outside the count

    AllocationCounter counter;
    run (engine, x, sizes);
    engine.processBlock (x.getData(), 1);
    EXPECT_EQ (counter.getCount(), 0) << "largest " << counter.getLargest();
}

// The engine can be destroyed while on, with workers mid-window.
TEST (SpectralTransformer, destroyedWhileRunning)
{
    for (int round = 0; round < 5; ++round)
    {
        SpectralTransformer engine (12);
        engine.setActive (true);
        auto x = noise (3000, (unsigned)round);
        run (engine, x, callSizes (3000, 0, (unsigned)round));
    }
}
