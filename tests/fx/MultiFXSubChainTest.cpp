/*
 * Checks that a sub-chain runs its nested chain at the oversampled rate and block size, and what
 * this means for latency, storage, undo and allocations. Elements are made directly or by registry
 * name and then join a list through moveToList(), where index -1 appends. Latency is counted in
 * frames of the outer rate, so the nested latency is divided by the factor before the sub-chain's
 * own is added. The last test follows that number up to the bus list, which delays the other bus
 * by it.
 */
#include "AllocationCounter.h"
#include "BusTestTypes.h"
#include "NestedChainTypes.h"

#include <gtest/gtest.h>

TEST (MultiFXSubChain, runsItsNestedChainAtTheProcessingRate)
{
    MultiFXSubChain sub;
    setFactorTwo (sub, false);
    // At factor two, 48 frames at 44100 become 96 frames at 88200 inside.
    sub.prepare (48, 44100.0);

    auto* inner = new CurveElement();
    inner->gain->setValue (2.0);
    inner->moveToList (&sub.getNestedChain(), -1, nullptr);

    // Sized for the frames the nested chain sees, not for a fixed block.
    EXPECT_EQ (sub.getNestedChain().getBlockSize(), 96);
    EXPECT_EQ (sub.getNestedChain().getSampleRate(), 88200.0);

    auto block = makeBlock (48, 0.25, -0.5);
    sub.processDoubleBlock (block);
    EXPECT_EQ (inner->framesSeen, 96);
    // Asserted because back() on an empty vector is undefined.
    ASSERT_EQ (inner->curveSeen.size(), 96u);
    EXPECT_EQ (inner->curveSeen.back(), 2.0);

    // A change of the factor re-sizes the nested chain.
    sub.getRealtimeOverSampler().getRatio().setValue (2.0);
    EXPECT_EQ (sub.getNestedChain().getBlockSize(), 192);
}

TEST (MultiFXSubChain, latencyIsTheNestedLatencyOverTheFactorPlusItsOwn)
{
    struct Case
    {
        bool linearPhase;
        int expected;
    };

    // The nested 40 + 23 = 63 frames run at the doubled rate, and 63 / 2 is cut to 31. The
    // sub-chain's own oversampler adds 3, or 48 with linear phase, which makes 34 and 79.
    for (auto c : {Case{false, 31 + 3}, Case{true, 31 + 48}})
    {
        MultiFXSubChain sub;
        setFactorTwo (sub, c.linearPhase);
        sub.prepare (64, 44100.0);
        (new FixedLatencyElement (40))->moveToList (&sub.getNestedChain(), -1, nullptr);
        (new FixedLatencyElement (23))->moveToList (&sub.getNestedChain(), -1, nullptr);

        ASSERT_EQ (sub.getNestedChain().getLatencySamples(), 63);
        EXPECT_EQ (sub.getLatencySamples(), c.expected) << "linear phase " << c.linearPhase;
    }
}

TEST (MultiFXSubChain, xmlKeepsTheBarWidthOnlyFromTheFullState)
{
    std::unique_ptr<MultiFXSubChain> sub (makeNesting<MultiFXSubChain> ("MultiFxChain"));
    ASSERT_NE (sub, nullptr);
    // Differs from the 0.25 of a new sub-chain, so that a restored width can be told from an
    // untouched one.
    sub->barwidth = 0.6;
    sub->setName ("group");
    makeElement ("TestCurve")->moveToList (&sub->getNestedChain(), -1, nullptr);

    juce::XmlElement parent ("parent");
    // The width is written under the duplicate flag too; it is the flag given on reading that
    // decides whether it is taken over.
    sub->addToXml (&parent, XmlFlags::duplicate);
    auto* x = parent.getChildByName ("multifxsubchain");
    ASSERT_NE (x, nullptr);

    const auto names = attributeNames (*x);
    const juce::StringArray leading{"type", "id", "barwidth", "typename", "muted", "soloed", "name"};
    // Fixes the order of the leading attributes; others may follow them.
    for (int i = 0; i < leading.size(); ++i)
        EXPECT_EQ (names[i], leading[i]);
    EXPECT_EQ (x->getStringAttribute ("type"), "multifxsubchain");
    EXPECT_EQ (x->getStringAttribute ("typename"), "MultiFxChain");
    EXPECT_EQ (childTags (*x)[0], "multifxchain");

    // A duplicate keeps the bar of a new sub-chain; the full state brings the stored one back.
    std::unique_ptr<MultiFXSubChain> copy (makeNesting<MultiFXSubChain> ("MultiFxChain"));
    copy->readXml (x, XmlFlags::duplicate, nullptr);
    EXPECT_EQ (copy->barwidth, 0.25);
    EXPECT_EQ (copy->getNestedChain().size(), 1);

    copy->readXml (x, XmlFlags::fullState, nullptr);
    EXPECT_EQ (copy->barwidth, 0.6);
}

TEST (MultiFXSubChain, aChainRecreatesItFromItsChild)
{
    MultiFXChain outer (0);
    auto* sub = makeNesting<MultiFXSubChain> ("MultiFxChain");
    sub->moveToList (&outer, -1, nullptr);
    auto* inner = makeElement ("TestCurve");
    inner->moveToList (&sub->getNestedChain(), -1, nullptr);
    inner->gain->setValue (3.0);

    juce::XmlElement parent ("parent");
    outer.addToXml (&parent, XmlFlags::fullState);

    MultiFXChain restored (0);
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    ASSERT_EQ (restored.size(), 1);
    // The cast shows that the stored type led back to a sub-chain and not just to some element.
    auto* back = dynamic_cast<MultiFXSubChain*> (restored.getTypedItems()[0]);
    ASSERT_NE (back, nullptr);
    ASSERT_EQ (back->getNestedChain().size(), 1);
    auto* innerBack = dynamic_cast<CurveElement*> (back->getNestedChain().getTypedItems()[0]);
    ASSERT_NE (innerBack, nullptr);
    EXPECT_EQ (innerBack->gain->getValue(), 3.0);
    EXPECT_TRUE (restored.getNestedChains().contains (&back->getNestedChain()));
}

TEST (MultiFXSubChain, undoingItsDeletionRestoresEveryNestedElement)
{
    OrboHistory history;
    MultiFXChain outer (0);
    outer.prepare (32, 44100.0);

    auto* sub = makeNesting<MultiFXSubChain> ("MultiFxChain");
    sub->moveToList (&outer, -1, nullptr);

    juce::Array<MultiFXChainElement*> inner;
    for (int i = 0; i < 3; ++i)
    {
        auto* e = new CurveElement();
        e->moveToList (&sub->getNestedChain(), -1, nullptr);
        inner.add (e);
    }

    // Puts the removal of the sub-chain and of its three nested elements into one transaction, so
    // a single undoLast() restores them together.
    history.beginNewTransaction ("remove");
    sub->removeToTrash (&history);
    EXPECT_EQ (outer.size(), 0);
    EXPECT_EQ (sub->getNestedChain().size(), 0);

    history.undoLast();
    ASSERT_EQ (outer.size(), 1);
    // Pointers are compared here and below: undo brings back the same objects in the same order,
    // not copies.
    EXPECT_EQ (outer.getTypedItems()[0], sub);
    EXPECT_EQ (sub->getNestedChain().getTypedItems(), inner);
}

TEST (NestedChains, subChainAndSplitAtFactorTwoAllocateNothingPerBlock)
{
    MultiFXChain outer (0);

    auto* sub = makeNesting<MultiFXSubChain> ("MultiFxChain");
    sub->moveToList (&outer, -1, nullptr);
    setFactorTwo (*sub, false);
    auto* subInner = new CurveElement();
    subInner->moveToList (&sub->getNestedChain(), -1, nullptr);
    setFactorTwo (*subInner, true);

    auto* split = makeNesting<SplitChain> ("SplitChain");
    split->moveToList (&outer, -1, nullptr);
    setFactorTwo (*split, false);
    (new CurveElement())->moveToList (&split->getBranchA(), -1, nullptr);
    (new CurveElement())->moveToList (&split->getBranchB(), -1, nullptr);

    // Called once the whole tree stands, with the largest block used below. The split at factor
    // two then needs scratch space for 256 * 2 = 512 frames.
    outer.prepare (256, 44100.0);
    EXPECT_GE (split->getScratchCapacity(), 512);

    for (int mode = 0; mode < 3; ++mode)
    {
        split->getType().setValue (mode);
        // Both blocks are made before the counter, so their own memory is not counted. The shorter
        // one runs between two full ones, so a buffer that is reallocated when the size falls or
        // rises again would show.
        auto block = makeBlock (256, 0.5, -0.5);
        auto shorter = makeBlock (100, 0.5, -0.5);

        AllocationCounter counter;
        outer.processDoubleBlock (block);
        outer.processDoubleBlock (shorter);
        outer.processDoubleBlock (block);
        EXPECT_EQ (counter.getCount(), 0) << "mode " << mode;
    }

    // 256 frames are doubled by the sub-chain and again by the element's own oversampler, which
    // gives 1024. This is the count of the latest block, not a sum over the nine blocks.
    EXPECT_EQ (subInner->framesSeen, 2 * 256 * 2);
}

TEST (MultiFXSubChain, aLatencyChangeInsideTheNestedChainReachesTheBusList)
{
    // A nested element's oversampling change, and an element joining the nested chain, move the
    // sub-chain's latency; the list delays the other bus by it.
    TestBusList list;
    auto* holder = list.addBus();
    auto* other = list.addBus();
    list.prepare (64, 44100.0);
    auto* sub = makeNesting<MultiFXSubChain> ("MultiFxChain");
    ASSERT_NE (sub, nullptr);
    sub->moveToList (holder, -1, nullptr);
    setFactorTwo (*sub, false);
    auto* inner = new CurveElement();
    inner->moveToList (&sub->getNestedChain(), -1, nullptr);

    // The bus list adapts its delay some time after the change, so this polls while pumping
    // messages and fails if the size is not reached before the limit.
    const auto otherDelayBecomes = [&] (int frames)
    {
        return pumpUntil ([&] { return other->getDelayRing().ring.getSize() == frames; }, 2000, 5);
    };

    // The sub-chain's own x2 (3 frames), then its element's linear x2 at the processing rate (48 / 2).
    EXPECT_TRUE (otherDelayBecomes (3));
    // The element's 48 frames at the processing rate count as 48 / 2 = 24 outside; with the
    // sub-chain's own 3 that makes 27.
    inner->getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
    inner->getRealtimeOverSampler().getRatio().setValue (1.0);
    ASSERT_EQ (holder->getLatencySamples(), 24 + 3);
    EXPECT_TRUE (otherDelayBecomes (24 + 3));

    (new FixedLatencyElement (40))->moveToList (&sub->getNestedChain(), -1, nullptr);
    // The nested latencies add up before the division: (48 + 40) / 2 = 44, plus 3 is 47. The
    // latency is right at once, while the delay ring follows later.
    ASSERT_EQ (holder->getLatencySamples(), 44 + 3);
    EXPECT_TRUE (otherDelayBecomes (44 + 3));
}
