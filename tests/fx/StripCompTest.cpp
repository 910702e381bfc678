/*
 * Exercises a compressor in its separate stages: level detection, gain computation, and the makeup
 * and mix stage that applies the gains. Most of the sound tests feed constant levels, for which
 * the settled gain can be worked out by hand. The compressor keeps its state between blocks, so
 * the number of blocks run decides how far a gain has settled. Further tests cover the time texts,
 * restored values out of range, the learning of makeup gain with the mouse and freedom from
 * allocations.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "TestHelpers.h"

#include "Orbolib/core/XmlAble.h"
#include "Orbolib/fx/StripComp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int blockSize = 512;

// Stores a value as a restore would: unclamped.
void restoreValue (Parameter& p, double value)
{
    // The parameter writes its own XML and just the value is replaced, so the restore reads the
    // layout it expects.
    juce::XmlElement parent ("strip");
    p.addToParentXml (parent, XmlFlags::fullState);
    parent.getChildElement (0)->setAttribute ("value", value);
    p.restoreFromParentXml (parent, XmlFlags::fullState, nullptr);
}

// Runs a constant pair through the gain computation and the gain stage; the last frame's gains.
SSE2Buffer runBlocks (StripComp& comp, double first, double second, int blocks, SSE2Buffer* out = nullptr)
{
    SSE2Buffer gains (blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        // The input is rebuilt for each block because the gain stage overwrites it. The compressor
        // is not reset in between, so its envelope goes on from the previous block, while gains
        // and out end up holding the last block.
        auto block = makeBlock (blockSize, first, second);
        comp.computeGain (block, gains);
        comp.applyMakeupAndMix (block, gains);
        if (out != nullptr)
            *out = block;
    }
    return gains;
}
} // namespace

TEST (StripCompTest, TimeTextsAtTheDefaultRate)
{
    struct Case
    {
        bool isAttack;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {false, 0.3, "30.00% (433.61ms)"}, {true, 1.0, "100.00% (1062.59ms)"},
        {true, 0.5, "50.00% (35.60ms)"},   {true, 0.0, "0.00% (0.02ms)"},
        {false, 0.0, "0.00% (78.57ms)"},   {false, 1.0, "100.00% (10803.85ms)"},
    };

    StripComp comp; // no rate set yet: the texts are already defined
    // Also pins the default release of 0.3, as nothing has been set yet.
    EXPECT_EQ (comp.getRelease().getText(), "30.00% (433.61ms)");
    for (const auto& c : cases)
    {
        auto& p = c.isAttack ? comp.getAttack() : comp.getRelease();
        p.setValue (c.value);
        EXPECT_EQ (p.getText(), c.text) << c.value;
    }
    // An empty result for the ratio shows that the special time text is limited to certain
    // parameters.
    EXPECT_TRUE (comp.convertToText (comp.getRatio()).isEmpty());
}

TEST (StripCompTest, RestoredTimesOutsideTheRangeStayFinite)
{
    // One value above and one below the range of 0 to 1, given to both times.
    for (double stored : {3.0, -0.5})
    {
        StripComp comp;
        comp.setSampleRate (44100.0);
        restoreValue (comp.getRelease(), stored);
        restoreValue (comp.getAttack(), stored);
        EXPECT_EQ (comp.getRelease().getValue(), stored); // the stored value stays

        EXPECT_TRUE (comp.getRelease().getText().endsWith ("ms)"));
        EXPECT_GT (comp.getReleaseCoefficient(), 0.0);
        EXPECT_GT (comp.getAttackCoefficient(), 0.0);

        for (double ratio : {0.0, 0.5})
        {
            comp.getRatio().setValue (ratio);
            comp.getThreshold().setValue (-20.0);
            SSE2Buffer out;
            // The loud blocks make the gain fall and the silent ones let it recover, so both
            // restored times take part. The check covers the last silent block, two doubles per
            // frame.
            runBlocks (comp, 1.0, 0.5, 4, &out);
            runBlocks (comp, 0.0, 0.0, 4, &out);
            for (int k = 0; k < 2 * blockSize; ++k)
                ASSERT_TRUE (std::isfinite (out.getDoubles()[k])) << stored << " " << ratio;
        }
    }
}

TEST (StripCompTest, RatioSetsTheReductionAboveTheThreshold)
{
    // A level 20 dB above a sharp-kneed threshold settles at the ratio's share of 20 dB.
    struct Case
    {
        double ratio;
        double gainDb;
    };
    // Full scale is 0 dB, 20 dB over the threshold of -20. Ratio 0.5 takes away half of that,
    // giving -10 dB, and 0.75 takes away 15.
    for (const auto& c : {Case{0.0, 0.0}, Case{0.5, -10.0}, Case{0.75, -15.0}})
    {
        StripComp comp;
        comp.setSampleRate (44100.0);
        comp.getHardness().setValue (1.0);
        comp.getThreshold().setValue (-20.0);
        comp.getRatio().setValue (c.ratio);
        // 200 blocks are 102400 frames, about 2.3 seconds at this rate, which lets the gain settle
        // to within 0.05 dB.
        auto gains = runBlocks (comp, 1.0, 1.0, 200);
        EXPECT_NEAR (20.0 * std::log10 (lane (gains, blockSize - 1, 0)), c.gainDb, 0.05) << c.ratio;
        // The hold is in dB and keeps the deepest reduction, so it lies at or below the settled
        // gain.
        EXPECT_LE (comp.getReductionHold()[0], c.gainDb + 1e-6);
    }
}

TEST (StripCompTest, SilenceGivesUnityGain)
{
    StripComp comp;
    comp.setSampleRate (48000.0);
    comp.getRatio().setValue (1.0);
    comp.getThreshold().setValue (-50.0);
    // The logarithm of a zero level is not finite, yet the gain has to be exactly 1 from the first
    // frame to the last, even with the full ratio and a low threshold.
    auto gains = runBlocks (comp, 0.0, 0.0, 2);
    EXPECT_EQ (lane (gains, 0, 0), 1.0);
    EXPECT_EQ (lane (gains, blockSize - 1, 1), 1.0);
}

TEST (StripCompTest, StereoLinkOrSeparateLanes)
{
    for (double msValue : {0.0, 1.0})
    {
        StripComp comp;
        comp.setSampleRate (44100.0);
        comp.getMs().setValue (msValue);
        comp.getThreshold().setValue (-20.0);
        comp.getRatio().setValue (0.5);
        // Signal on the first lane alone tells the modes apart: linked lanes share one gain, while
        // separate lanes leave the silent one at exactly 1. The bound of 0.5 is reached before the
        // gain settles at -10 dB, about 0.32.
        auto gains = runBlocks (comp, 1.0, 0.0, 20);
        EXPECT_LT (lane (gains, blockSize - 1, 0), 0.5);
        if (msValue == 0.0)
            EXPECT_EQ (lane (gains, blockSize - 1, 1), lane (gains, blockSize - 1, 0));
        else
            EXPECT_EQ (lane (gains, blockSize - 1, 1), 1.0);
    }
    StripComp comp;
    comp.getMs().setValue (1.0);
    EXPECT_EQ (comp.getMs().getText(), "M/S");
}

TEST (StripCompTest, AttackZeroCoefficientFollowsTheRate)
{
    for (double rate : {44100.0, 88200.0})
    {
        StripComp comp;
        comp.setSampleRate (rate);
        comp.getAttack().setValue (0.0);
        // The coefficient is 2 at 44100 and 1 at 88200, where a step covers the whole distance in
        // one frame.
        EXPECT_NEAR (comp.getAttackCoefficient(), 88200.0 / rate, 1e-12);
    }
}

TEST (StripCompTest, LevelDetectionIsLinkedAndLeavesTheMeanSquare)
{
    StripComp comp;
    comp.setSampleRate (88200.0); // attack 0 is instant here
    comp.getThreshold().setValue (-20.0);
    SSE2Buffer levels (blockSize);
    auto block = makeBlock (blockSize, 0.0, 1.0);
    comp.detectLevel (block, levels);
    // The second lane is at 0 dB, 20 above the threshold, and the silent first lane reports the
    // same level. The levels are thus in dB relative to the threshold.
    EXPECT_NEAR (lane (levels, 0, 0), 20.0, 1e-9);
    EXPECT_EQ (lane (levels, 0, 1), lane (levels, 0, 0));
    EXPECT_EQ (comp.getState().getDoubles()[0], 0.0);
}

TEST (StripCompTest, LearnMakeupNeedsAltAndMeasuresThePeakLoss)
{
    // The mouse events refer to this component, so it is declared before them and outlives them.
    juce::Component owner;
    const auto alt = makeMouseEvent (owner, {}, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    const auto plain = makeMouseEvent (owner);

    StripComp comp;
    comp.setSampleRate (44100.0);
    auto& makeup = comp.getMakeup();

    // One complete learning gesture: press, one processed block, release. The peaks are gathered
    // by the gain stage, so the block has to run between the two mouse calls.
    auto measure = [&] (const juce::MouseEvent& e, double gain)
    {
        comp.interactionStarted (makeup, e);
        auto block = makeBlock (blockSize, 0.8, 0.4);
        auto gains = makeBlock (blockSize, gain, gain);
        comp.applyMakeupAndMix (block, gains);
        comp.interactionEnded (makeup, e);
    };

    measure (plain, 0.5);
    EXPECT_EQ (makeup.getValue(), 0.0);

    // The input peak is 0.8 and the compressed peak 0.8 * 0.5 = 0.4, so the makeup that restores
    // it is a factor of 2, about 6.02 dB.
    measure (alt, 0.5);
    EXPECT_NEAR (makeup.getValue(), 20.0 * std::log10 (2.0), 1e-9);

    measure (alt, 0.0); // compressed peak 0: the clamp's top
    EXPECT_EQ (makeup.getValue(), 36.0);

    // No audio between press and release: the input peak is 0 and nothing changes.
    makeup.setValue (3.0);
    comp.interactionStarted (makeup, alt);
    comp.interactionEnded (makeup, alt);
    EXPECT_EQ (makeup.getValue(), 3.0);

    // Another parameter's press leaves the holds.
    measure (alt, 0.5);
    comp.interactionStarted (comp.getRatio(), alt);
    // The input peak of the last measurement is still held, so the press on the ratio did not
    // clear it.
    EXPECT_EQ (comp.getState().getDoubles()[6], 0.8);
}

TEST (StripCompTest, BlockOperationsAllocateNothing)
{
    StripComp comp;
    comp.setSampleRate (44100.0);
    comp.getRatio().setValue (0.5);
    auto block = makeBlock (blockSize, 0.9, -0.7);
    SSE2Buffer gains (blockSize);
    // Counting starts after the buffers exist, so their own allocations stay out of the result.
    AllocationCounter counter;
    comp.computeGain (block, gains);
    comp.applyMakeupAndMix (block, gains);
    comp.detectLevel (block, gains);
    EXPECT_EQ (counter.getCount(), 0);
}
