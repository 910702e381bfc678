/*
 * Sends known signals through CurveElement, whose gain is read from a modulation curve, and
 * compares frames and curves with numbers worked out by hand. The fixture holds a prepared chain
 * and a ModulationRig, and add() puts an element into the chain and gives it the rig's context,
 * after which rig.connect can modulate its gain. Some tests process whole blocks, others only fill
 * the curves and read them. The voice tests follow the order reserve, start, render, end on a
 * VoiceChainState.
 */
#include "ChainTestTypes.h"

#include <gtest/gtest.h>

namespace
{
struct SignalPath : ::testing::Test
{
    void SetUp() override { chain.prepare (64, 44100.0); }

    // The element goes to the end of the chain and is not deleted by the caller. To remove one
    // earlier, move it out with a null list first and then delete it, as
    // connectionsCombineWithTheBase does.
    CurveElement* add (int stateSize = 0, bool modulated = true)
    {
        auto* e = new CurveElement (stateSize, modulated);
        e->moveToList (&chain, -1, nullptr);
        static_cast<ModulationInfo&> (*e).setFrom (rig.context);
        return e;
    }

    // Declared before the chain, so it outlives the elements that were set up from its context.
    ModulationRig rig;
    MultiFXChain chain{0};
};
} // namespace

TEST_F (SignalPath, wetScalesTheProcessedSignal)
{
    auto* e = add();
    e->gain->setValue (3.0);
    e->getWet().setValue (0.5);

    auto block = makeBlock (64, 1.0, -2.0);
    chain.processDoubleBlock (block);
    // Gain 3 times wet 0.5 is 1.5, applied to 1.0 and to -2.0. The dry signal adds nothing as long
    // as it is not turned up.
    EXPECT_DOUBLE_EQ (lane (block, 10, 0), 1.5);
    EXPECT_DOUBLE_EQ (lane (block, 10, 1), -3.0);
}

TEST_F (SignalPath, aGrowingExtraLatencySilencesTheFirstDryFrames)
{
    auto* e = add();
    e->gain->setValue (0.0); // the wet signal is silent: only dry remains
    e->getDry().setValue (1.0);

    auto block = makeBlock (64, 1.0, 1.0);
    chain.processDoubleBlock (block);
    EXPECT_DOUBLE_EQ (lane (block, 0, 0), 1.0);

    // The extra latency is as long as the block, so the delayed dry signal of this block falls
    // wholly into the next one. The value is set before latencyChanged() announces it.
    e->extraLatency = 64;
    e->latencyChanged();
    block = makeBlock (64, 1.0, 1.0);
    chain.processDoubleBlock (block);
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ (lane (block, k, 0), 0.0) << k;

    block = makeBlock (64, 1.0, 1.0);
    chain.processDoubleBlock (block);
    // The frames delayed by the block before arrive now, so the silence lasts for exactly 64
    // frames.
    EXPECT_DOUBLE_EQ (lane (block, 0, 0), 1.0);
}

TEST_F (SignalPath, connectionsCombineWithTheBase)
{
    struct Case
    {
        const char* name;
        bool additive;
        float range;
        double depth, base, source, expected;
    };
    // Additive gives base plus source times depth, 1.0 + 0.8 * 0.5 = 1.4. Multiplicative at full
    // depth gives depth times base times source, 2.0 * 1.5 * 0.25 = 0.75 with a range of 2, and at
    // depth 0 the base stays as it is.
    for (auto c : {Case{"additive", true, 1.0f, 0.5, 1.0, 0.8, 1.0 + 0.8 * 0.5},
                   Case{"multiplicative", false, 1.0f, 1.0, 2.0, 0.25, 2.0 * 0.25},
                   Case{"multiplicative range 2", false, 2.0f, 2.0, 1.5, 0.25, 2.0 * 1.5 * 0.25},
                   Case{"depth 0", false, 1.0f, 0.0, 2.0, 0.25, 2.0}})
    {
        SCOPED_TRACE (c.name);
        auto* e = add();
        e->gain->setAdditive (c.additive);
        e->gain->setDepthRange (-c.range, c.range, 1.0f);
        e->allocateState();
        e->gain->setValue (c.base);
        rig.connect (*e->gain, std::vector<double> (64, c.source), c.depth);

        e->fillRealtimeCurves (64);
        ASSERT_EQ (e->gain->buffer.size, 64);
        // The last of the 64 values is read, so the curve has to be filled to its end.
        EXPECT_NEAR (e->gain->buffer.data[63], c.expected, 1e-6);
        // Taken out and deleted, so the next case starts with an empty chain.
        e->moveToList (nullptr, -1, nullptr);
        delete e;
    }
}

TEST_F (SignalPath, aMutedSourceOrAnEmptyBufferChangesNothing)
{
    auto* e = add();
    e->gain->setValue (2.0);
    BufferSource* source = nullptr;
    auto* c = rig.connect (*e->gain, std::vector<double> (64, 1.0), 1.0, &source);
    ASSERT_NE (c, nullptr);

    e->fillRealtimeCurves (64);
    // The gain adds its connection by default: base 2.0 plus source 1.0 at depth 1.0 is 3.0.
    EXPECT_DOUBLE_EQ (e->gain->buffer.data[0], 3.0);

    source->setMuted (true);
    e->fillRealtimeCurves (64);
    EXPECT_DOUBLE_EQ (e->gain->buffer.data[0], 2.0);

    // Unmuted again first, so that the empty buffer is the only reason left for the connection to
    // be ignored.
    source->setMuted (false);
    source->buffer.size = 0;
    e->fillRealtimeCurves (64);
    EXPECT_DOUBLE_EQ (e->gain->buffer.data[0], 2.0);
}

TEST_F (SignalPath, oversampledCurvesRepeatEachBaseRateValue)
{
    auto* e = add();
    e->gain->setValue (0.0);
    e->getRealtimeOverSampler().getType().setValue (MultiOverSampler::polyphaseMode);
    e->getRealtimeOverSampler().getRatio().setValue (1.0);

    std::vector<double> ramp (64);
    for (int k = 0; k < 64; ++k)
        ramp[(size_t)k] = k;
    rig.connect (*e->gain, ramp, 1.0);

    auto block = makeBlock (64, 0.0, 0.0);
    chain.processDoubleBlock (block);
    ASSERT_EQ (e->framesSeen, 128);
    ASSERT_EQ (e->curveSeen.size(), 128u);
    // The base is 0 and the depth 1, so the curve is the ramp itself. Base value 5 must stand at
    // 10 and 11; interpolation would put 5.5 at 11 and fail.
    for (int k = 0; k < 64; ++k)
    {
        EXPECT_EQ (e->curveSeen[(size_t)(2 * k)], k);
        EXPECT_EQ (e->curveSeen[(size_t)(2 * k + 1)], k);
    }
}

TEST_F (SignalPath, aShortConnectionBufferIsReadStretched)
{
    auto* e = add();
    e->gain->setValue (0.0);
    rig.connect (*e->gain, {10.0, 20.0, 30.0, 40.0}, 1.0);

    // A chunk longer than the slice the connection holds: never read past its 4 values.
    e->fillRealtimeCurves (512);
    ASSERT_EQ (e->gain->buffer.size, 512);
    // Each of the 4 values covers 512 / 4 = 128 frames, so the step from 10 to 20 lies between
    // frames 127 and 128, and frame 511 still reads the fourth value.
    EXPECT_EQ (e->gain->buffer.data[0], 10.0);
    EXPECT_EQ (e->gain->buffer.data[127], 10.0);
    EXPECT_EQ (e->gain->buffer.data[128], 20.0);
    EXPECT_EQ (e->gain->buffer.data[511], 40.0);
}

TEST (VoiceChain, startSlicesTheStateAndRenderFillsEveryCurve)
{
    MultiFXChain voice (1);
    voice.prepare (32, 44100.0);
    auto* a = new CurveElement (4);
    auto* b = new CurveElement (2, false); // its only parameter is outside modulatedParameters
    a->marker = 1.0;
    b->marker = 2.0;
    a->gain->setValue (2.0);
    b->gain->setValue (3.0);
    a->moveToList (&voice, -1, nullptr);
    b->moveToList (&voice, -1, nullptr);

    VoiceChainState state (16);
    state.reserve (voice);
    ASSERT_TRUE (state.start (voice));
    // The state block is the sum of both elements, 4 + 2 frames in chain order. The markers show
    // whose slice is whose: frames 0 to 3 hold 1.0, frames 4 and 5 hold 2.0.
    ASSERT_EQ (state.getStateBlock().getSize(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (lane (state.getStateBlock(), i, 0), i < 4 ? 1.0 : 2.0) << i;

    auto frames = makeBlock (20, 1.0, 1.0);
    state.render (frames);
    EXPECT_EQ (b->lastState, state.getStateBlock().getData() + 4);
    ASSERT_EQ (b->curveSeen.size(), 20u);
    // This gain takes no modulation, but its curve must still be filled with the plain value.
    EXPECT_EQ (b->curveSeen.back(), 3.0);
    // The elements run one after the other: 1.0 * 2.0 * 3.0 = 6.0.
    EXPECT_DOUBLE_EQ (lane (frames, 19, 0), 6.0);

    // A muted or disabled voice chain leaves the voice's frames as they are.
    for (int step = 0; step < 2; ++step)
    {
        if (step == 0)
            voice.setMuted (true);
        else
        {
            // The mute is lifted before the chain is disabled, so the second step tests disabling
            // alone.
            voice.setMuted (false);
            voice.setEnabled (false);
        }
        auto untouched = makeBlock (20, 1.0, 1.0);
        state.render (untouched);
        EXPECT_EQ (lane (untouched, 5, 0), 1.0);
    }
    state.end();
}

TEST (VoiceChain, aStartBehindItsReservationPlaysWithoutTheChain)
{
    MultiFXChain voice (1);
    voice.prepare (32, 44100.0);
    VoiceChainState state (16);
    state.reserve (voice);

    auto* e = new CurveElement (8);
    e->moveToList (&voice, -1, nullptr);
    // The reservation was made for an empty chain and has no room for the new element's state.
    // start() refuses, takes no element and marks none as used; a fresh reserve() puts that right.
    EXPECT_FALSE (state.start (voice));
    EXPECT_EQ (state.getNumElements(), 0);
    EXPECT_FALSE (e->isUsedByAudio());

    state.reserve (voice);
    EXPECT_TRUE (state.start (voice));
    EXPECT_TRUE (e->isUsedByAudio());
    state.end();
    EXPECT_FALSE (e->isUsedByAudio());
}

TEST (VoiceChain, voiceConstantConnectionsFoldIntoTheBase)
{
    ModulationRig rig;
    MultiFXChain voice (1);
    static_cast<ModulationInfo&> (voice).copyFrom (rig.context);
    voice.prepare (16, 44100.0);
    auto* e = new CurveElement();
    e->moveToList (&voice, -1, nullptr);
    e->gain->setValue (1.0);

    // The connection gets no buffer, so only its constant value can contribute: 1.0 + 0.8 * 0.5 =
    // 1.4, seen from the first frame on.
    auto* c = rig.connect (*e->gain, {}, 0.5);
    ASSERT_NE (c, nullptr);
    c->setVoiceConstant (true);
    c->value = 0.8f;

    VoiceChainState state (16);
    state.reserve (voice);
    ASSERT_TRUE (state.start (voice));
    auto frames = makeBlock (16, 1.0, 1.0);
    state.render (frames);
    EXPECT_NEAR (e->curveSeen[0], 1.0 + 0.8 * 0.5, 1e-6);
    state.end();
}

TEST (RoutingBlock, channelsMeetPairsByTheConfiguration)
{
    // Three inputs are not stereo: every channel feeds both halves of its own pair.
    CurveElement e;
    e.setChannelConfiguration (3, 3);
    e.prepare (8, 44100.0);
    e.gain->setValue (1.0);
    e.fillRealtimeCurves (8);

    juce::AudioBuffer<float> buffer (3, 8);
    for (int c = 0; c < 3; ++c)
        buffer.clear (c, 0, 8), buffer.setSample (c, 0, (float)(c + 1));
    e.processRoutingBlock (buffer);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (buffer.getSample (c, 0), (float)(c + 1)) << c;

    // One output is not stereo either: pair 0 is (0, 0), and channel 0 ends with its first double.
    CurveElement single;
    single.setChannelConfiguration (2, 1);
    single.prepare (8, 44100.0);
    single.fillRealtimeCurves (8);
    juce::AudioBuffer<float> stereo (2, 8);
    stereo.clear();
    stereo.setSample (0, 0, 0.25f);
    stereo.setSample (1, 0, 0.75f);
    single.processRoutingBlock (stereo);
    // The result is the left input alone, neither the right value 0.75 nor the mean 0.5.
    EXPECT_EQ (stereo.getSample (0, 0), 0.25f);
    EXPECT_EQ (stereo.getSample (1, 0), 0.75f); // no output of its own: left as it came
}
