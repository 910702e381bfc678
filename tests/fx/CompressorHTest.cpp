/*
 * Checks a compressor element from its registration and XML form to its gain, meters, side chain
 * and behaviour at extreme settings. The tests make fresh elements through the factory, because
 * settings, envelope and filled side-chain buffers carry over from block to block. Several feed
 * constant pairs for twenty blocks and read the last frame, where the envelope has settled. Audio
 * enters through double blocks with one pair or routing blocks with two or four channels, and some
 * tests switch between the two to see what one leaves behind for the other.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "FactoryChecks.h"

#include "Orbolib/fx/CompressorH.h"
#include "Orbolib/fx/MultiFXChain.h"
#include "Orbolib/fx/MultiFXChainElemtentManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Twenty blocks of 512 frames are 10240 frames, about 0.23 s at 44.1 kHz. That is the settling
// time behind the tolerances below, so a smaller block also means a less settled envelope.
constexpr int blockSize = 512;
constexpr double rate = 44100.0;

// The caller owns the result. The cast gives null if the factory's product is of another type; the
// registration test asserts against that, while the others dereference at once.
std::unique_ptr<CompressorH> makeWendel()
{
    auto* made = CompressorHFactory::registerFactory()->create (nullptr);
    return std::unique_ptr<CompressorH> (dynamic_cast<CompressorH*> (made));
}

// Twenty blocks of a constant pair through the double path; the last block.
SSE2Buffer settle (CompressorH& c, double first, double second)
{
    // The qualified name reaches the shared five-argument helper, not this three-argument one.
    return ::settle (c, blockSize, first, second, 20);
}

} // namespace

TEST (CompressorH, isRegisteredAsWendelWithItsSavedParameters)
{
    expectRegisteredOnce<CompressorHFactory> ({"dynamic", "Wendel", "WendelIcon", false});

    auto c = makeWendel();
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getName(), "Wendel");
    EXPECT_EQ (c->getNumInputs(), 4);
    EXPECT_EQ (c->getNumOutputs(), 2);

    // The names are compared as one joined string, so a parameter that is added, renamed or moved
    // fails here. The list has 22 names, the same number as the stored children expected further
    // down.
    EXPECT_EQ (parameterNames (c->getParameters()),
               "bypass,threshold,ratio,attack,release,accel,knee,range,steep,"
               "highpass,ms,link,gain,mix,out,meter1,meter2,sidechain,"
               "meter1c,meter1m,meter2c,meter2m");
    EXPECT_EQ (parameterNames (c->getMainParameters()), "threshold,ratio,attack,release,gain");
    EXPECT_TRUE (c->getMeter1().isReadOnly() && c->getMeter1().isDisplayOnly());
    EXPECT_TRUE (c->getMeter2().isReadOnly() && c->getMeter2().isDisplayOnly());
    EXPECT_EQ (c->getGain().getIconName(), "makeup");
    EXPECT_EQ (c->getMeter1c().getText(), "R/S");
    EXPECT_EQ (c->getMeter2c().getText(), "L/M");

    // These three values are exact in binary and short in decimal, so they can be compared with
    // EXPECT_EQ after the trip through XML text.
    c->getAttack().setValue (0.375);
    c->getMs().setValue (1.0);
    c->getThreshold().setValue (7.5);
    juce::XmlElement parent ("chain");
    c->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("typename"), "Wendel");
    auto* list = stored->getChildByName ("parameters");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getNumChildElements(), 22);
    const auto text = stored->toString();
    // These two parameters are missing from the list above and must not reach the XML. The
    // restored element therefore has to show 5 and 3 without any help from the stored data.
    EXPECT_FALSE (text.contains ("follower"));
    EXPECT_FALSE (text.contains ("transfer"));

    auto restored = restoredThroughRegistry<CompressorH> (stored);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getAttack().getValue(), 0.375);
    EXPECT_EQ (restored->getMs().getValue(), 1.0);
    EXPECT_EQ (restored->getThreshold().getValue(), 7.5);
    EXPECT_EQ (restored->getFollower().getValue(), 5.0);
    EXPECT_EQ (restored->getTransfer().getValue(), 3.0);
}

TEST (CompressorH, showsThresholdNegatedAndHighpassInHz)
{
    auto c = makeWendel();
    // The threshold is stored as a positive amount below 0 dB; the minus sign exists only in the
    // text.
    c->getThreshold().setValue (6.0);
    EXPECT_EQ (c->getThreshold().getText(), "-6.00db");
    c->getHighpass().setValue (65.0);
    EXPECT_EQ (c->getHighpass().getText(), "65hz");
    // The element's own conversion gives an empty string for a parameter it has no special text
    // for, and the ratio's getText still yields its usual form.
    EXPECT_EQ (c->convertToText (c->getRatio()), "");
    EXPECT_EQ (c->getRatio().getText(), "2.00:1");
}

TEST (CompressorH, sidechainIsReadOnlyInsideAChain)
{
    auto alone = makeWendel();
    EXPECT_FALSE (alone->getSidechain().isReadOnly());

    MultiFXChain chain (0);
    chain.prepare (blockSize, rate);
    // The chain takes the element over, hence release(); inChain remains valid for reading while
    // the chain lives.
    auto* inChain = makeWendel().release();
    inChain->moveToList (&chain, -1, nullptr);
    EXPECT_EQ (inChain->getNumOutputs(), 2);
    EXPECT_TRUE (inChain->getSidechain().isReadOnly());
    EXPECT_EQ (inChain->getNumInputs(), 1);
}

// A DC level equal in both lanes, after settling, at 44.1 kHz.
TEST (CompressorH, staticGainFollowsTheKneeAndTheRatio)
{
    // With T = 10^(-thresholdDb / 20), the expected gain above T is 1 / (1 + ratio * (level / T -
    // 1)). Ratio 0.5 at level 4 gives 4 / 2.5 = 1.6. A threshold of 6 puts T at 0.5012, so 4
    // becomes 4 / 4.4905 = 0.8908. Below T the level passes unchanged, and ratio 0 makes the gain
    // 1 everywhere.
    struct Case
    {
        double ratio, thresholdDb, level, expected, tolerance;
    };
    const Case cases[] = {
        {0.5, 0.0, 0.25, 0.25, 1e-9},  {0.5, 0.0, 1.0, 1.000, 5e-5},   {0.5, 0.0, 2.0, 1.3333, 5e-5},
        {0.5, 0.0, 4.0, 1.600, 5e-5},  {0.5, 0.0, 10.0, 1.8182, 5e-5}, {1.0, 0.0, 4.0, 1.000, 5e-5},
        {0.5, 6.0, 4.0, 0.8908, 5e-5}, {0.0, 0.0, 10.0, 10.0, 1e-12},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.ratio) + " " + juce::String (k.thresholdDb) + " " +
                      juce::String (k.level));
        // A new element per case keeps the envelope of the previous level out of this one.
        auto c = makeWendel();
        c->prepare (blockSize, rate);
        c->getRatio().setValue (k.ratio);
        c->getThreshold().setValue (k.thresholdDb);
        const auto out = settle (*c, k.level, k.level);
        EXPECT_NEAR (lane (out, blockSize - 1, 0), k.expected, k.tolerance);
        EXPECT_NEAR (lane (out, blockSize - 1, 1), k.expected, k.tolerance);
    }
}

TEST (CompressorH, linkAndMidSideChooseWhatIsDetected)
{
    // At ratio 1 a detected level above 1 is brought down to 1. Unlinked, 4 gets gain 1/4 and 2
    // gets 1/2. Linked, 4 and -4 detect as 0 and pass. In mid-side mode 2 and 2 make a mid of 4,
    // reduced to 1 and decoded to 0.5 in each lane.
    struct Case
    {
        double link, ms, first, second, expectFirst, expectSecond;
    };
    const Case cases[] = {
        // Opposite polarity cancels in the linked detector.
        {1.0, 0.0, 4.0, -4.0, 4.0, -4.0},
        {0.0, 0.0, 4.0, -4.0, 1.0, -1.0},
        {0.0, 0.0, 4.0, 0.0, 1.0, 0.0},
        {0.0, 0.0, 2.0, 2.0, 1.0, 1.0},
        // The side lane is silent, the mid lane sees 4 (no halving), then decoded.
        {0.0, 1.0, 2.0, 2.0, 0.5, 0.5},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.link) + " " + juce::String (k.ms) + " " + juce::String (k.first));
        auto c = makeWendel();
        c->prepare (blockSize, rate);
        c->getRatio().setValue (1.0);
        c->getLink().setValue (k.link);
        c->getMs().setValue (k.ms);
        const auto out = settle (*c, k.first, k.second);
        EXPECT_NEAR (lane (out, blockSize - 1, 0), k.expectFirst, 1e-4);
        EXPECT_NEAR (lane (out, blockSize - 1, 1), k.expectSecond, 1e-4);
    }
}

TEST (CompressorH, bypassAndRatioZeroLeaveTheSignal)
{
    // _mm_set_pd takes the high lane first, so the sine goes to lane 0 and the cosine to lane 1.
    // Peaks of 5 and 3 lie well above the threshold, so any reduction would show.
    SSE2Buffer input (blockSize);
    for (int k = 0; k < blockSize; ++k)
        input[k] = _mm_set_pd (3.0 * std::cos (0.31 * k), 5.0 * std::sin (0.07 * k));

    auto c = makeWendel();
    c->prepare (blockSize, rate);
    c->getRatio().setValue (0.0);
    auto block = input;
    c->processDoubleBlock (block);
    for (int k = 0; k < blockSize; ++k)
    {
        // Exact equality is intended: at ratio 0 not even a rounding error may enter the signal.
        ASSERT_EQ (lane (block, k, 0), lane (input, k, 0)) << k;
        ASSERT_EQ (lane (block, k, 1), lane (input, k, 1)) << k;
    }

    // Bypassed: only "out", and the envelope stays where it was.
    c->getRatio().setValue (1.0);
    c->getOut().setValue (6.0);
    c->getBypass().setValue (1.0);
    // Pair 5 of the state holds the envelope and pair 0 of the meter buffer the smallest gain.
    // Both are read after the first block, so that the bypassed block has something to disturb.
    const double envelope = lane (c->getStateBlock(), 5, 0);
    const double minGain = lane (c->getMeterBuffer(), 0, 0);
    block = input;
    c->processDoubleBlock (block);
    const double o = std::pow (10.0, 6.0 / 20.0);
    for (int k = 0; k < blockSize; ++k)
    {
        ASSERT_NEAR (lane (block, k, 0), lane (input, k, 0) * o, 1e-6) << k;
        ASSERT_NEAR (lane (block, k, 1), lane (input, k, 1) * o, 1e-6) << k;
    }
    EXPECT_EQ (lane (c->getStateBlock(), 5, 0), envelope);
    EXPECT_EQ (lane (c->getMeterBuffer(), 0, 0), minGain);
}

TEST (CompressorH, metersShowReductionAndLevelThenRelax)
{
    auto c = makeWendel();
    c->prepare (blockSize, rate);
    c->getRatio().setValue (1.0);
    c->getLink().setValue (0.0);
    // Unlinked at ratio 1, the first lane settles at gain 1/4, while the second, at 0.25, stays
    // below the threshold.
    settle (*c, 4.0, 0.25);

    // meter1: first lane (R/S) reduction; meter2: second lane (L/M) level.
    c->getMeter2m().setValue (1.0);
    // The tick copies the meter buffer into the parameters and then relaxes it, so the order
    // matters: meter1 shows the full 12.04 dB, yet the buffer already holds 0.25 * 10^0.025 =
    // 0.265. The level uses a 10 * log10 scale shifted by 24, which shows 17.98, and its buffer
    // falls to 0.25 * 10^-0.05 = 0.223.
    c->timerCallback();
    EXPECT_NEAR (c->getMeter1().getValue(), 20.0 * std::log10 (4.0), 0.05);
    EXPECT_NEAR (c->getMeter2().getValue(), 10.0 * std::log10 (0.25) + 24.0, 0.01);
    EXPECT_NEAR (lane (c->getMeterBuffer(), 0, 0), 0.25 * std::pow (10.0, 0.025), 0.01);
    EXPECT_NEAR (lane (c->getMeterBuffer(), 1, 1), 0.25 * std::pow (10.0, -0.05), 1e-3);

    // Nothing processed: the next tick shows half a decibel less reduction.
    const double before = c->getMeter1().getValue();
    c->timerCallback();
    EXPECT_NEAR (c->getMeter1().getValue(), before - 0.5, 0.01);
}

TEST (CompressorH, restoredValuesOutsideTheirRangesKeepTheOutputFinite)
{
    struct Case
    {
        const char* name;
        double value;
    };
    const Case cases[] = {{"attack", 3.0},    {"attack", -2.0},  {"release", 3.0}, {"release", -1.0},
                          {"accel", 40.0},    {"highpass", 1e7}, {"ratio", -1.0},  {"ratio", 3.0},
                          {"knee", 2.0},      {"knee", -1.0},    {"steep", 1.5},   {"steep", -3.0},
                          {"threshold", 900}, {"range", -900.0}, {"mix", 7.0},     {"link", -4.0}};

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.name) + " " + juce::String (k.value));
        auto source = makeWendel();
        juce::XmlElement parent ("chain");
        source->addToXml (&parent, XmlFlags::fullState);
        auto* stored = parent.getChildElement (0);
        ASSERT_NE (stored, nullptr);
        bool found = false;
        // Only the value attribute is overwritten, leaving the rest of the stored form as the
        // element wrote it. The found flag keeps a misspelt or renamed parameter from passing with
        // its default value.
        for (auto* p : stored->getChildByName ("parameters")->getChildIterator())
            if (p->getStringAttribute ("name") == k.name || p->getTagName() == k.name)
            {
                for (int a = 0; a < p->getNumAttributes(); ++a)
                    if (p->getAttributeName (a) == "value")
                        p->setAttribute ("value", k.value);
                found = true;
            }
        ASSERT_TRUE (found);

        auto c = makeWendel();
        c->readXml (stored, XmlFlags::fullState, nullptr);
        Parameter* restored = nullptr;
        for (auto* p : c->getParameters())
            if (p->getName() == k.name)
                restored = p;
        ASSERT_NE (restored, nullptr);
        // Restoring does not clamp: the parameter reports the raw value, so the processing itself
        // has to cope with it.
        EXPECT_EQ (restored->getValue(), k.value);

        c->prepare (blockSize, rate);
        for (int b = 0; b < 40; ++b)
        {
            SSE2Buffer block (blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                // The level switches every 1500 frames, counted across blocks, so attack and
                // release both run: the first change falls at frame 476 of the third block. The 40
                // blocks cover almost seven such cycles.
                const double x = (b * blockSize + i) % 3000 < 1500 ? 3.0 * std::sin (0.05 * i) : 0.01;
                block[i] = _mm_set_pd (0.5 * x, x);
            }
            c->processDoubleBlock (block);
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (lane (block, i, 0))) << b << " " << i;
                ASSERT_TRUE (std::isfinite (lane (block, i, 1))) << b << " " << i;
                // The limit is 768, or 256 times the input peak of 3; it catches a gain that runs
                // away while still being finite.
                ASSERT_LE (std::abs (lane (block, i, 0)), 3.0 * 16.0 * 16.0) << b << " " << i;
            }
        }
    }
}

TEST (CompressorH, withoutARateTheDspAssumes44100)
{
    auto unset = makeWendel();
    auto prepared = makeWendel();
    prepared->prepare (blockSize, rate);
    EXPECT_EQ (unset->getEffectiveRate(), 44100.0);

    // These eight pairs per element are uninitialised stack memory, so initState must fill them
    // before processStereoFrames reads them. The frames then run on this state passed in by the
    // caller.
    __m128d stateA[8], stateB[8];
    unset->initState (stateA);
    prepared->initState (stateB);
    auto a = makeBlock (blockSize, 3.0, 2.0);
    auto b = a;
    unset->processStereoFrames (a, stateA);
    prepared->processStereoFrames (b, stateB);
    for (int k = 0; k < blockSize; ++k)
    {
        ASSERT_TRUE (std::isfinite (lane (a, k, 0)));
        ASSERT_EQ (lane (a, k, 0), lane (b, k, 0)) << k;
        ASSERT_EQ (lane (a, k, 1), lane (b, k, 1)) << k;
    }
    // Two untouched blocks would also be equal, so this shows that the input of 3 was really
    // reduced.
    EXPECT_LT (lane (a, blockSize - 1, 0), 3.0);
}

// Main pair quiet (0.1), side chain loud (4); ratio 1 reduces a detected 4 to a quarter.
TEST (CompressorH, theSideChainIsReadOnlyWhenThisBlockFilledIt)
{
    // Detected alone, 0.1 lies below the threshold and passes as it is. With the 4 detected, the
    // gain is 1 / (1 + (4 - 1)) = 1/4 and the output 0.025, so the output tells which pair was
    // read.
    const float quiet = 0.1f;
    const double reduced = quiet * 0.25;

    {
        SCOPED_TRACE ("4-channel routing blocks: the second pair is detected");
        auto c = makeWendel();
        c->prepare (blockSize, rate);
        c->getRatio().setValue (1.0);
        c->getSidechain().setValue (1.0);
        const auto b = settleRouting (*c, 4, blockSize, quiet, 4.0f, 20);
        EXPECT_EQ (c->getNumFilledPairBuffers(), 2);
        EXPECT_NEAR (b.getSample (0, blockSize - 1), reduced, 1e-4);
        EXPECT_NEAR (b.getSample (1, blockSize - 1), reduced, 1e-4);
    }
    {
        SCOPED_TRACE ("double blocks after a routing block: the main input is detected");
        auto c = makeWendel();
        c->prepare (blockSize, rate);
        c->getRatio().setValue (1.0);
        auto b = routingBlock (4, blockSize, quiet, 4.0f);
        // This fills the second pair with 4. The double blocks that follow bring one pair only,
        // and the count of filled buffers must drop to 1; reading the leftover would give 0.025,
        // not 0.1.
        c->processRoutingBlock (b);
        c->getSidechain().setValue (1.0);
        const auto out = settle (*c, quiet, quiet);
        EXPECT_EQ (c->getNumFilledPairBuffers(), 1);
        EXPECT_NEAR (lane (out, blockSize - 1, 0), quiet, 1e-6);
    }
    {
        SCOPED_TRACE ("2-channel routing blocks after a longer 4-channel one: nothing stale");
        auto c = makeWendel();
        c->prepare (blockSize, rate);
        c->getRatio().setValue (1.0);
        // 1024 frames are twice the prepared size, so the second pair's buffer has to cope with
        // more than a later 512-frame block would overwrite.
        auto b = routingBlock (4, 2 * blockSize, quiet, 4.0f);
        c->processRoutingBlock (b);
        c->getSidechain().setValue (1.0);
        b = settleRouting (*c, 2, blockSize, quiet, 0.0f, 20);
        EXPECT_EQ (c->getNumFilledPairBuffers(), 1);
        EXPECT_NEAR (b.getSample (0, blockSize - 1), quiet, 1e-6);
        EXPECT_NEAR (b.getSample (1, blockSize - 1), quiet, 1e-6);
    }
}

TEST (CompressorH, allocatesNothingPerBlock)
{
    auto c = makeWendel();
    c->prepare (blockSize, rate);
    // Side chain, mid-side and high-pass are switched on so that their branches are covered by the
    // count as well.
    c->getSidechain().setValue (1.0);
    c->getMs().setValue (1.0);
    c->getHighpass().setValue (120.0);
    auto routing = routingBlock (4, blockSize, 0.5f, 2.0f);
    auto block = makeBlock (blockSize, 1.5, -0.7);
    // One block through each path comes before the counter, so buffers that grow on first use are
    // not counted. The loop then alternates the paths, which also covers the switch between them.
    c->processRoutingBlock (routing);
    c->processDoubleBlock (block);

    AllocationCounter counter;
    for (int i = 0; i < 8; ++i)
    {
        c->processRoutingBlock (routing);
        c->processDoubleBlock (block);
    }
    EXPECT_EQ (counter.getCount(), 0);
}
