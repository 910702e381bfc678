/*
 * Runs audio blocks through EQ elements on worker threads while the test thread changes
 * oversampling ratios, engine orders, side chains and whole states. Each worker repeats a functor
 * and counts the blocks it has finished. The test makes a change, then pumps messages until that
 * count has advanced, so a lock held forever shows as a timeout and not as a hung test. The
 * functors capture elements and buffers by reference, so these must outlive the worker or the
 * worker must be joined first.
 */
#include "EQScenesTestHelpers.h"

#include "Orbolib/core/HeldModifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace eqtest;

namespace
{
/** Runs blocks on its own thread until stopped, counting them and whether all stayed finite. */
class BlockThread
{
public:
    explicit BlockThread (std::function<bool()> oneBlock)
        : block (std::move (oneBlock))
        , thread (
              [this]
              {
                  while (!stop.load())
                  {
                      // One non-finite block clears the flag for good, but the loop goes on, so a
                      // wait in progress still ends.
                      if (!block())
                          finite.store (false);
                      // Counted after the call returns, so a rising count proves that processing
                      // completed and was not merely entered.
                      blocks.fetch_add (1);
                  }
              })
    {
    }

    // A failed ASSERT leaves the test body early; joining here keeps std::thread from being
    // destroyed while joinable, which would terminate the process.
    ~BlockThread() { finish(); }

    void finish()
    {
        stop.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Pumps messages until the thread ran that many more blocks (false on timeout: a deadlock). */
    bool runsOn (int moreBlocks, int timeoutMs = 20000)
    {
        // The first block counted may have begun before the caller's edit. With 10 blocks done and
        // moreBlocks = 2 the target is 12: block 11 may predate the edit, block 12 starts after
        // it.
        const int target = blocks.load() + moreBlocks;
        return pumpUntil ([&] { return blocks.load() >= target; }, timeoutMs);
    }

    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};

private:
    std::function<bool()> block;
    std::atomic<bool> stop{false};
    // Must stay the last member: the thread starts inside the initialiser list and at once uses
    // block, stop and both counters, which are initialised in declaration order.
    std::thread thread;
};

bool chainBlock (ChainWithElement& c, SSE2Buffer& block, int k)
{
    block = sineBlock (256, 0.02, 0.4, 256 * k);
    c.process (block);
    return allFinite (block);
}
} // namespace

TEST (EQScenesStress, altEditsOfRatioAndEngineOrderChangesDoNotDeadlockAgainstRunningBlocks)
{
    ChainWithElement a (44100.0, 256);
    EQScenes b (true);
    b.prepare (256, 44100.0);
    addStaticBand (*a.element, 800.0, 0.3, true);
    addStaticBand (*a.element, 3000.0, -0.3);
    addStaticBand (b, 500.0, 0.2, true);

    SSE2Buffer blockA, blockB;
    int k = 0;
    juce::AudioBuffer<float> routing (2, 256);
    BlockThread audio (
        [&]
        {
            const bool ok = chainBlock (a, blockA, k);
            routing.clear();
            routing.setSample (0, 0, 0.5f);
            b.processRoutingBlock (routing);
            // k advances only here, after chainBlock has used it, so both elements get the same
            // block index.
            blockB = sineBlock (256, 0.05, 0.3, 256 * k++);
            b.processDoubleBlock (blockB);
            return ok && allFinite (blockB);
        });

    juce::UndoManager undo;
    for (int i = 0; i < 12; ++i)
    {
        {
            // The override must end with this scope, so that only the ratio edit is made with Alt
            // held. The edit goes to a, yet the check below reads b, because Alt spreads it to the
            // other instance.
            HeldModifiers::Override alt ({false, false, true, false});
            undo.beginNewTransaction();
            a.element->getRealtimeOverSampler().getRatio().setValue ((i % 3), &undo);
        }
        EXPECT_DOUBLE_EQ (b.getRealtimeOverSampler().getRatio().getValue(), (double)(i % 3));
        ASSERT_TRUE (audio.runsOn (2)) << "ratio " << i;

        // Set without the undo manager, so the undo below reverts the ratio alone.
        a.element->getSpectralEngine().getOrderParameter().setValue (12 + (i % 3));
        ASSERT_TRUE (audio.runsOn (2)) << "order " << i;

        if (i % 4 == 3)
        {
            undo.undo();
            ASSERT_TRUE (audio.runsOn (2)) << "undo " << i;
        }
    }

    audio.finish();
    EXPECT_TRUE (audio.finite.load());
    // The waits already demand 54 blocks: 12 rounds of 2 + 2, and 2 more after each of the 3
    // undos.
    EXPECT_GT (audio.blocks.load(), 24);
}

TEST (EQScenesStress, mutualSideChainsOnTwoThreadsFollowEachOtherWithoutDeadlock)
{
    auto a = std::make_unique<EQScenes> (true);
    auto b = std::make_unique<EQScenes> (true);
    a->prepare (128, 88200.0);
    b->prepare (128, 88200.0);
    for (auto [from, to] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}})
    {
        auto* band = from->getScene().addBand (nullptr, 7, 1000.0, 0.4);
        band->setBandPassDetector (false);
        band->getRatio().setValue (1.0);
        band->setSideChainSource (to->getName());
        // An unresolved name would leave the band on its own input, and the two threads would
        // never read each other's levels.
        ASSERT_NE (band->getSideChainSource(), nullptr);
    }
    EXPECT_TRUE (a->dependsOn (*b));
    EXPECT_TRUE (b->dependsOn (*a));

    SSE2Buffer blockA, blockB;
    BlockThread first (
        [&]
        {
            blockA = constantBlock (128, 4.0);
            a->processDoubleBlock (blockA);
            return allFinite (blockA);
        });
    BlockThread second (
        [&]
        {
            blockB = constantBlock (128, 0.1);
            b->processDoubleBlock (blockB);
            return allFinite (blockB);
        });

    // Meanwhile the message thread re-resolves, renames and re-prepares.
    for (int i = 0; i < 20; ++i)
    {
        EQInstanceList::getInstance()->sendChangeMessage();
        a->refreshSideChainSources();
        // Re-prepares b in rounds 0, 5, 10 and 15 while the second thread is processing it.
        if (i % 5 == 0)
            b->prepare (128, 88200.0);
        ASSERT_TRUE (first.runsOn (3)) << i;
        ASSERT_TRUE (second.runsOn (3)) << i;
    }

    // B leaves while A's thread reads its source: A goes on with its own input.
    second.finish();
    // The thread that calls b is already joined, while the first one still runs and may be reading
    // b's source at this moment.
    b.reset();
    ASSERT_TRUE (first.runsOn (5));
    first.finish();
    EXPECT_TRUE (first.finite.load());
    EXPECT_TRUE (second.finite.load());

    pumpMessages (40);
    EXPECT_EQ (a->getScene().getBand (0)->getSideChainSource(), nullptr);
}

TEST (EQScenesStress, statesAndPresetsLoadWhileBlocksRun)
{
    ChainWithElement a (44100.0, 256);
    auto& e = *a.element;

    // Two states to switch between: three bands (one linear phase, one dynamic) and one band.
    EQScenes source (true);
    source.prepare (256, 44100.0);
    addStaticBand (source, 300.0, 0.4);
    addStaticBand (source, 2000.0, -0.3, true);
    source.getScene().addBand (nullptr, 7, 5000.0, 0.2)->getRatio().setValue (1.0);
    juce::XmlElement many ("many"), one ("one");
    source.addToXml (&many, XmlFlags::fullState);
    // The source is reused: the three-band state had to be written before clearBands, and this one
    // holds just the band added since.
    source.getScene().clearBands (nullptr);
    addStaticBand (source, 700.0, 0.1);
    source.addToXml (&one, XmlFlags::preset);

    SSE2Buffer block;
    int k = 0;
    BlockThread audio ([&] { return chainBlock (a, block, k++); });

    for (int i = 0; i < 16; ++i)
    {
        if (i % 2 == 0)
            e.loadFromXml (&many, XmlFlags::fullState, nullptr);
        else
            e.loadFromXml (&one, XmlFlags::preset, nullptr);
        ASSERT_TRUE (audio.runsOn (3)) << i;
        EXPECT_EQ (e.getScene().getNumBands(), i % 2 == 0 ? 3 : 1);
    }

    // Through the history: the read and its undo take the same locks.
    juce::UndoManager history;
    // The loop ended on i = 15, an odd round, so the element holds one band here; that is the
    // count the undo must bring back.
    e.loadFromXml (&many, XmlFlags::fullState, &history);
    ASSERT_TRUE (audio.runsOn (3));
    EXPECT_EQ (e.getScene().getNumBands(), 3);
    history.undo();
    ASSERT_TRUE (audio.runsOn (3));
    EXPECT_EQ (e.getScene().getNumBands(), 1);

    audio.finish();
    EXPECT_TRUE (audio.finite.load());
    EXPECT_NE (e.getId(), source.getId());
}
