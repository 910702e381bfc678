/*
 * Tests the QLamp clipper from its registration and stored parameters to its five curves, its
 * output gain, its meter and its allocations. Most tests take a prepared lamp from makeLamp, set
 * parameters, and send constant blocks through steady, whose returned block shows the resulting
 * level. Opposite signs in the two lanes check that the curves are symmetric. Some curves carry
 * state from frame to frame, so tests of settled levels read the last frame, and tests of the
 * plain curves read the first.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "FactoryChecks.h"

#include "Orbolib/fx/MultiFXChainElemtentManager.h"
#include "Orbolib/fx/QLamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr int blockSize = 512;

// Goes through the factory as the registry would. The cast gives null if the factory makes another
// type, which is why prepare is guarded; prepare has to run before any block is processed.
std::unique_ptr<QLamp> makeLamp (double rate = 44100.0)
{
    auto* made = QLamp::registerFactory()->create (nullptr);
    std::unique_ptr<QLamp> q (dynamic_cast<QLamp*> (made));
    if (q != nullptr)
        q->prepare (blockSize, rate);
    return q;
}

// Clips `blocks` blocks of a constant pair; the last frame of the last block.
SSE2Buffer steady (QLamp& q, double first, double second, int blocks = 4)
{
    SSE2Buffer block;
    for (int b = 0; b < blocks; ++b)
    {
        // Processing overwrites the block, so each round needs a new one; otherwise the lamp would
        // clip its own output again.
        block = makeBlock (blockSize, first, second);
        q.processStereoFrames (block, nullptr);
    }
    return block;
}
} // namespace

TEST (QLamp, isRegisteredAsQLampWithItsParametersInOrder)
{
    expectRegisteredOnce<QLamp> ({"distortion", "q-lamp", "qlampIcon", true});

    auto q = makeLamp();
    ASSERT_NE (q, nullptr);
    EXPECT_EQ (parameterNames (q->getParameters()),
               "threshold,knee,makeup,autoGain,bypass,monitor,reduction,ceiling,type");
    EXPECT_EQ (parameterNames (q->getMainParameters()), "threshold,knee,makeup");
    EXPECT_EQ (parameterNames (q->getToolbarParameters()), "type,ceiling");
    EXPECT_TRUE (q->getPropertyComponents().isEmpty());
    // Type 2, the curve called clean in these tests, is the default, so tests of the other curves
    // must set the type. Five options make 0 to 4 the valid values.
    EXPECT_EQ (q->getType().getValue(), 2.0);
    EXPECT_EQ (q->getType().getLabel(), "ClipType");
    EXPECT_EQ (q->getType().getNumOptions(), 5);
    EXPECT_DOUBLE_EQ (q->getCeiling().getValue(), -0.5);
    EXPECT_EQ (q->getMeter().getGain1().getMaximum(), 24.0);

    // Type 4 differs from the default 2, so finding it again below shows that it came through the
    // XML.
    q->getType().setValue (4.0);
    q->getKnee().setValue (0.25);
    q->getThreshold().setValue (-9.0);
    juce::XmlElement parent ("chain");
    q->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "q-lamp");

    auto restored = restoredThroughRegistry<QLamp> (stored);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getType().getValue(), 4.0);
    EXPECT_EQ (restored->getKnee().getValue(), 0.25);
    EXPECT_EQ (restored->getThreshold().getValue(), -9.0);
}

TEST (QLamp, classicClipsAtTheThresholdAndFeedsTheGauge)
{
    auto q = makeLamp();
    q->getType().setValue (0.0);
    q->getThreshold().setValue (-6.0);
    const double thr = q->getThreshold().getGain();
    auto out = steady (*q, 1.0, -1.0, 1);
    EXPECT_NEAR (lane (out, 0, 0), 0.501, 0.001);
    EXPECT_NEAR (lane (out, 0, 1), -0.501, 0.001);
    // The meter holds the input relative to the threshold: 1 / 0.501 = 1.995, about 6 dB over.
    EXPECT_NEAR (q->getMeter().getPeak (0), 1.0 / thr, 1e-12);
    EXPECT_NEAR (q->getMeter().getPeak (1), 1.995, 0.001);

    // The gauge rises toward the 6 dB of reduction, then the meter starts to lower its peak.
    double highest = -1000.0;
    for (int i = 0; i < 100; ++i)
    {
        // Called by hand, so the gauge moves without a running message loop. Only the highest
        // reading is judged, because the gauge does not stay there.
        q->getMeter().timerCallback();
        highest = std::max (highest, q->getMeter().getGain1().getValue());
    }
    EXPECT_GT (highest, 5.4);
    EXPECT_LT (highest, 6.03);
}

TEST (QLamp, theOutputGainFollowsMonitorAutoGainAndMakeup)
{
    struct Case
    {
        const char* what;
        bool monitor, autoGain;
        double makeup, expected;
    };
    // Threshold -6 dB, "classic" knee 0, input 1.0: the clipped signal is 1 before the output gain.
    const double thr = std::pow (10.0, -6.0 / 20.0);
    // Worked out: -6 dB of threshold and 6 dB of makeup give 1.0; autoGain gives the ceiling, -0.5
    // dB or 0.944; monitor gives the threshold itself, 0.501. The last case has autoGain on as
    // well, so monitor must win over it, and neither mode may apply the 12 dB of makeup.
    const Case cases[] = {
        {"makeup", false, false, 6.0, thr * std::pow (10.0, 6.0 / 20.0)},
        {"autoGain peaks at the ceiling, whatever makeup says", false, true, 12.0, 0.944},
        {"monitor keeps the input's scale", true, true, 12.0, thr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto q = makeLamp();
        q->getType().setValue (0.0);
        q->getThreshold().setValue (-6.0);
        q->getMakeup().setValue (c.makeup);
        q->getMonitor().setOn (c.monitor);
        q->getAutoGain().setOn (c.autoGain);
        // An input of 3 is about six times the threshold, so the classic curve is fully clipped.
        auto out = steady (*q, 3.0, -3.0, 1);
        EXPECT_NEAR (lane (out, 0, 0), c.expected, 0.001);
        EXPECT_NEAR (lane (out, 0, 1), -c.expected, 0.001);
    }
}

TEST (QLamp, bypassAndSilenceLeaveTheSignalAndTheGauge)
{
    for (int type = 0; type <= 4; ++type)
    {
        SCOPED_TRACE (type);
        auto q = makeLamp();
        q->getType().setValue (type);
        q->getKnee().setValue (0.3);
        q->getThreshold().setValue (-12.0);

        q->getBypass().setOn (true);
        const double peakBefore = q->getMeter().getPeak (0);
        // An untouched copy for the comparison. Both levels lie above the -12 dB threshold, so a
        // lamp that was not bypassed would change them.
        auto in = makeBlock (blockSize, 0.8, -2.5);
        auto out = makeBlock (blockSize, 0.8, -2.5);
        q->processStereoFrames (out, nullptr);
        EXPECT_EQ (std::memcmp (in.getDoubles(), out.getDoubles(), sizeof (double) * 2 * blockSize), 0);
        EXPECT_EQ (q->getMeter().getPeak (0), peakBefore);

        q->getBypass().setOn (false);
        // With a knee, type 1 adds a noise term, which must vanish for silent input too.
        auto silent = steady (*q, 0.0, 0.0, 2);
        for (int i = 0; i < blockSize; ++i)
            for (int l = 0; l < 2; ++l)
                ASSERT_LE (std::abs (lane (silent, i, l)), 1e-50);
        EXPECT_LE (q->getMeter().getPeak (0), 1.0);
    }
}

TEST (QLamp, kneeOneTurnsTheCurvesIntoTanh)
{
    const double v = 0.7;
    // Indexed by type. Type 1 is not run here because its noise term rules out a fixed value, so
    // entry 1 is not read.
    const double expected[] = {std::tanh (v), 0.0, QLamp::tanhCF (v), QLamp::tanhCF (v), QLamp::tanhCF (v)};
    for (int type : {0, 2, 3, 4})
    {
        SCOPED_TRACE (type);
        auto q = makeLamp();
        q->getType().setValue (type);
        q->getKnee().setValue (1.0);
        auto out = steady (*q, v, -v, 1);
        EXPECT_NEAR (lane (out, 0, 0), expected[type], 1e-12);
        EXPECT_NEAR (lane (out, 0, 1), -expected[type], 1e-12);
    }
}

TEST (QLamp, theContinuedFractionTanhHoldsItsPeak)
{
    EXPECT_NEAR (QLamp::tanhCF (0.5), std::tanh (0.5), 1e-9);
    const double peak = QLamp::tanhCF (4.5283);
    EXPECT_NEAR (peak, 0.999488, 1e-6);
    // Beyond the peak the function must stay constant rather than follow the fraction. The square
    // of 1e300 overflows a double, so this also covers inputs whose powers cannot be represented.
    for (double y : {5.0, 10.0, 22.0, 1e6, 1e300})
        EXPECT_EQ (QLamp::tanhCF (y), QLamp::tanhCF (1e9));
    EXPECT_GE (QLamp::tanhCF (10.0), peak);
    EXPECT_EQ (QLamp::tanhCF (-10.0), -QLamp::tanhCF (10.0));
}

TEST (QLamp, cleanAtKneeZeroNeverFallsAsTheLevelRises)
{
    struct Case
    {
        double input, expected;
    };
    // The expected values are only 0.00002 apart, hence the tolerance of 0.00001 and the separate
    // check that the output strictly rises.
    const Case cases[] = {{1.5, 0.99987}, {3.0, 0.99989}, {10.0, 0.99991}};
    double previous = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        // The lamp keeps its default type 2 and knee 0, and four blocks give it time to settle
        // before the last frame is read.
        auto q = makeLamp();
        auto out = steady (*q, c.input, -c.input);
        EXPECT_NEAR (lane (out, blockSize - 1, 0), c.expected, 0.00001);
        EXPECT_NEAR (lane (out, blockSize - 1, 1), -c.expected, 0.00001);
        EXPECT_GT (lane (out, blockSize - 1, 0), previous);
        previous = lane (out, blockSize - 1, 0);
    }
}

TEST (QLamp, everyCurveStaysBoundedAndFiniteBelowTheFollowerRate)
{
    // Below 43659 Hz the follower weight would pass 1 and swing the exponent negative.
    for (double rate : {32000.0, 22050.0, 8000.0})
        for (int type : {2, 3})
        {
            SCOPED_TRACE (juce::String (rate) + " type " + juce::String (type));
            auto q = makeLamp (rate);
            q->getType().setValue (type);
            // Loud blocks drive the follower up first; the near-silent block and the two silent
            // ones after it then test how it comes down, where a negative exponent would make
            // small inputs blow up.
            steady (*q, 20.0, -20.0, 2);
            for (int b = 0; b < 3; ++b)
            {
                auto block = makeBlock (blockSize, b == 0 ? 1e-4 : 0.0, b == 0 ? -1e-4 : 0.0);
                q->processStereoFrames (block, nullptr);
                for (int i = 0; i < blockSize; ++i)
                    for (int l = 0; l < 2; ++l)
                    {
                        const double y = lane (block, i, l);
                        ASSERT_TRUE (std::isfinite (y));
                        ASSERT_LE (std::abs (y), 1.0);
                    }
            }
            EXPECT_GE (q->getFollowerState (0), 0.0);
        }
}

TEST (QLamp, aRestoredKneeAboveOneKeepsTheExponentsPositive)
{
    for (int type = 0; type <= 4; ++type)
    {
        SCOPED_TRACE (type);
        auto source = makeLamp();
        source->getType().setValue (type);
        juce::XmlElement parent ("chain");
        source->addToXml (&parent, XmlFlags::fullState);
        auto* stored = parent.getChildElement (0);
        ASSERT_NE (stored, nullptr);
        // Makes sure the stored knee was really changed; without it the test could pass on an
        // unmodified element.
        bool found = false;
        for (auto* p : stored->getChildByName ("parameters")->getChildIterator())
            if (p->getStringAttribute ("name") == "knee" || p->getTagName() == "knee")
            {
                p->setAttribute ("value", 3.0);
                found = true;
            }
        ASSERT_TRUE (found);

        auto q = makeLamp();
        // Restoring keeps the 3.0 as it is, so the limit to 1 has to be applied while processing
        // and not by the parameter.
        q->readXml (stored, XmlFlags::fullState, nullptr);
        EXPECT_EQ (q->getKnee().getValue(), 3.0);
        // Knee held at 1: the curves are tanh-like, never above 1 and never pushed past the input.
        auto out = steady (*q, 4.0, -0.3, 2);
        EXPECT_TRUE (std::isfinite (lane (out, 0, 0)));
        EXPECT_LE (std::abs (lane (out, 0, 0)), 1.0);
        EXPECT_LE (std::abs (lane (out, 0, 1)), 0.3);
    }
}

TEST (QLamp, noisyAtKneeZeroIsTheSoftClipWithoutNoise)
{
    auto q = makeLamp();
    q->getType().setValue (1.0);
    // Knee 0 is the default. The small input may only shrink, and the large one must come close to
    // -1 without passing it.
    auto out = steady (*q, 0.2, -5.0);
    EXPECT_LT (lane (out, blockSize - 1, 0), 0.2 + 1e-12);
    EXPECT_GT (lane (out, blockSize - 1, 0), 0.0);
    EXPECT_GE (lane (out, blockSize - 1, 1), -1.0);
    EXPECT_LT (lane (out, blockSize - 1, 1), -0.9);

    // Two lamps run the same noise: with a knee the noise term repeats exactly after a rate change.
    auto a = makeLamp();
    a->getType().setValue (1.0);
    a->getKnee().setValue (0.6);
    auto first = steady (*a, 2.0, -2.0, 2);
    EXPECT_GT (a->getNoiseSmoothing (0), 0.0);
    // A change of rate must clear the smoothing and the follower. Going to 48000 and back makes
    // both calls real rate changes, and the lamp ends at the rate of the first run.
    a->prepare (blockSize, 48000.0);
    EXPECT_EQ (a->getNoiseSmoothing (0), 0.0);
    EXPECT_EQ (a->getFollowerState (1), 0.0);
    a->prepare (blockSize, 44100.0);
    auto second = steady (*a, 2.0, -2.0, 2);
    // Exact equality also requires the noise sequence to start over, not just the filters.
    EXPECT_EQ (lane (first, blockSize - 1, 0), lane (second, blockSize - 1, 0));
    EXPECT_GT (a->getMeter().getPeak (0), 1.0);
}

TEST (QLamp, allocatesNothingPerBlock)
{
    auto q = makeLamp();
    auto block = makeBlock (blockSize, 1.5, -0.7);
    // One block runs before counting, so that anything set up on first use is not charged to the
    // loop.
    q->processDoubleBlock (block);

    // Only the blocks count: a change on the message thread posts its change message, which may
    // grow JUCE's queue, depending on what earlier tests left in it.
    int allocations = 0;
    for (int type = 0; type <= 4; ++type)
    {
        q->getType().setValue (type);
        // Created after setValue and anew for each type, so parameter changes stay out of the
        // count.
        AllocationCounter counter;
        for (int i = 0; i < 4; ++i)
            q->processDoubleBlock (block);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0);
}
