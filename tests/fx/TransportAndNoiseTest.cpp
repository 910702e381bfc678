/*
 * Drives an effect chain block by block and compares single SSE2 lanes with expected values, then
 * checks a noise effect, how long playing voices keep their elements alive, and that audio
 * processing does not allocate. The chain tests follow the order prepare, beginBlock, write,
 * runBlock, with the write mark as the first frame not yet written. The lifetime tests watch an
 * element through a weak reference and sweep the deleter by hand, so that a pending deletion
 * happens at a known point.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"

#include "Orbolib/fx/Noise.h"

#include <gtest/gtest.h>

TEST (MonoPhonicMultiFXChain, isASourceListWithoutSources)
{
    // The argument is not kept as it stands: 5 reads back as flags 1, while 0 stays 0.
    MonoPhonicMultiFXChain five (5), zero (0);
    EXPECT_EQ (five.getChainFlags(), 1);
    EXPECT_EQ (zero.getChainFlags(), 0);
    EXPECT_EQ (zero.getNumSources(), 0);
    EXPECT_EQ (zero.getSource (0), nullptr);
}

TEST (MonoPhonicMultiFXChain, aLateWriterLeavesTheFramesBeforeItAtZero)
{
    MonoPhonicMultiFXChain chain (0);
    chain.prepare (32, 44100.0);

    chain.beginBlock (32);
    auto ones = makeBlock (8, 1.0, 1.0);
    // Planted after beginBlock, so only the write below can clear it while filling the gap of
    // frames 0 to 9.
    chain.own[3] = _mm_set1_pd (99.0); // stale content of an earlier block
    chain.write (ones, 10, 8);
    // The mark is one past the last written frame: 10 + 8 = 18.
    EXPECT_EQ (chain.writeMark, 18);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (lane (chain.own, k, 0), 0.0) << k;
    EXPECT_EQ (lane (chain.own, 10, 1), 1.0);

    // A writer before the write mark adds.
    chain.write (ones, 12, 8);
    // Frames 12 to 17 lie below the old mark 18 and sum to 2, while 18 and 19 are new and hold 1.
    // The mark moves on to 12 + 8 = 20.
    EXPECT_EQ (lane (chain.own, 12, 0), 2.0);
    EXPECT_EQ (lane (chain.own, 19, 0), 1.0);
    EXPECT_EQ (chain.writeMark, 20);

    chain.runBlock (32);
    EXPECT_EQ (chain.writeMark, 32);
    EXPECT_EQ (lane (chain.own, 31, 0), 0.0);
}

TEST (MonoPhonicMultiFXChain, theRingDelaysByItsSize)
{
    // Size 0 is the pass-through case; size 5 moves the impulse from frame 0 to frame 5 within the
    // same block.
    for (int size : {0, 5})
    {
        MonoPhonicMultiFXChain chain (0);
        chain.prepare (16, 44100.0);
        chain.getDelayRing().setDelay (size);

        chain.beginBlock (16);
        SSE2Buffer impulse (1);
        impulse[0] = _mm_set1_pd (1.0);
        chain.write (impulse, 0, 1);
        chain.runBlock (16);

        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (lane (chain.own, k, 0), k == size ? 1.0 : 0.0) << "ring " << size << " frame " << k;
    }
}

TEST (Noise, theGeneratorStartsFromItsSeeds)
{
    Noise a, b;
    // A gain value of 0.0 does not mute the noise: the samples expected below reach 0.9.
    a.getGain().setValue (0.0);
    b.getGain().setValue (0.0);
    a.prepare (4, 44100.0);
    b.prepare (4, 44100.0);

    auto x = makeBlock (3, 0.0, 0.0);
    auto y = makeBlock (3, 0.0, 0.0);
    a.processDoubleBlock (x);
    b.processDoubleBlock (y);

    EXPECT_NEAR (lane (x, 0, 0), 0.334710743802, 1e-11);
    EXPECT_NEAR (lane (x, 0, 1), 0.907305377002, 1e-11);
    EXPECT_NEAR (lane (x, 1, 0), 0.082875145145, 1e-11);
    EXPECT_NEAR (lane (x, 1, 1), 0.604056375112, 1e-11);
    // The generators run one after the other, so a state shared between instances would give y a
    // later stretch of the sequence and fail here.
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 2; ++l)
            EXPECT_EQ (lane (x, k, l), lane (y, k, l));

    EXPECT_EQ (a.getParameterList().getParameter (0), &a.getGain());
    EXPECT_EQ (a.getStateSize(), 1);
}

TEST (Noise, atTheDefaultLevelItStaysTiny)
{
    Noise n;
    n.prepare (512, 44100.0);
    auto block = makeBlock (512, 0.0, 0.0);
    n.processDoubleBlock (block);

    double sum = 0.0;
    for (int k = 0; k < 512; ++k)
    {
        EXPECT_LE (lane (block, k, 0), 3.17e-5);
        sum += lane (block, k, 0) + lane (block, k, 1);
    }
    // The mean over 512 frames times 2 lanes is about half the upper limit, 3.17e-5 / 2, because
    // the noise spreads upwards from zero and not around it.
    EXPECT_NEAR (sum / 1024.0, 1.58e-5, 0.3e-5);
}

TEST (VoiceLifetime, aVoiceKeepsItsElementThroughAHistoryClear)
{
    OrboHistory history;
    MultiFXChain voice (1);
    voice.prepare (16, 44100.0);
    auto* e = new CurveElement();
    e->moveToList (&voice, -1, &history);
    juce::WeakReference<MultiFXChainElement> watch (e);

    VoiceChainState state (16);
    state.reserve (voice);
    ASSERT_TRUE (state.start (voice));

    // The chain lets go first, then the history, and the sweep would delete the element if the
    // started voice did not still hold it.
    e->removeToTrash (&history);
    history.clearHistory();
    DeferredDeleter::getInstance()->sweep();
    ASSERT_NE (watch.get(), nullptr);

    // Still usable by the voice that holds it.
    auto frames = makeBlock (16, 1.0, 1.0);
    state.render (frames);

    // Its next start lets go of it.
    state.start (voice);
    DeferredDeleter::getInstance()->sweep();
    EXPECT_EQ (watch.get(), nullptr);
}

TEST (VoiceLifetime, anEndingVoiceLetsGo)
{
    MultiFXChain voice (1);
    voice.prepare (16, 44100.0);
    auto* e = new CurveElement();
    e->moveToList (&voice, -1, nullptr);
    juce::WeakReference<MultiFXChainElement> watch (e);

    VoiceChainState state (16);
    state.reserve (voice);
    ASSERT_TRUE (state.start (voice));

    voice.clear (nullptr); // no history: deleted once unused
    ASSERT_NE (watch.get(), nullptr);
    state.end();
    DeferredDeleter::getInstance()->sweep();
    EXPECT_EQ (watch.get(), nullptr);
}

TEST (ChainAllocation, nothingAllocatesAfterPrepare)
{
    // Where malloc is not counted, a count of zero would prove nothing.
    if (!AllocationCounter::countsMalloc())
        GTEST_SKIP() << "malloc is not counted in this build";

    ModulationRig rig;
    for (int ratio : {0, 1, 2})
    {
        SCOPED_TRACE (ratio);
        MultiFXChain chain (0);
        static_cast<ModulationInfo&> (chain).copyFrom (rig.context);
        chain.prepare (256, 44100.0);

        auto* first = new CurveElement();
        first->extraLatency = 7;
        first->moveToList (&chain, -1, nullptr);
        first->getRealtimeOverSampler().getRatio().setValue (ratio);
        first->getDry().setValue (0.5);
        rig.connect (*first->gain, std::vector<double> (256, 0.5), 0.5);

        // Added after prepare: it joins with the chain's block size.
        auto* second = new Noise();
        second->moveToList (&chain, -1, nullptr);
        second->getRealtimeOverSampler().getRatio().setValue (ratio);

        auto block = makeBlock (256, 0.1, 0.1);
        // A full block after a shorter one shows that shrinking to 100 does not lead to a new
        // allocation when the size returns to 256.
        for (int n : {256, 100, 256})
        {
            block.setSize (n);
            // Created after setSize, so that resizing the test's own block stays out of the count.
            AllocationCounter counter;
            chain.processDoubleBlock (block);
            EXPECT_EQ (counter.getCount(), 0) << "block " << n;
        }
    }

    // Voice starts with a current reservation.
    MultiFXChain voice (1);
    voice.prepare (64, 44100.0);
    for (int i = 0; i < 3; ++i)
        (new CurveElement (2))->moveToList (&voice, -1, nullptr);

    VoiceChainState state (16);
    state.reserve (voice);
    auto frames = makeBlock (64, 0.2, 0.2);
    for (int note = 0; note < 3; ++note)
    {
        // One counter spans start and render, so the second check covers both. Notes two and three
        // restart a state that is already playing.
        AllocationCounter counter;
        ASSERT_TRUE (state.start (voice));
        EXPECT_EQ (counter.getCount(), 0) << "start";
        state.render (frames);
        EXPECT_EQ (counter.getCount(), 0) << "render " << counter.getLargest();
    }
    state.end();
}
