/*
 * Checks SplitChain, which feeds two branches and joins their outputs: both take the whole signal
 * and are summed, or they take left and right, or mid and side. The input differs between left and
 * right in each block, so swapped or merged channels show. Further tests cover solo across the
 * branches, the latency and how it travels up to a bus list, the xml state and the scratch memory.
 * Elements added to one branch only make it clear which branch did what.
 */
#include "BusTestTypes.h"
#include "NestedChainTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Frames whose left and right values differ and change from frame to frame.
SSE2Buffer makeStereo (int n)
{
    SSE2Buffer b (n);
    for (int k = 0; k < n; ++k)
    {
        const double left = std::sin (0.1 * k) * 0.7;
        const double right = std::cos (0.37 * k) * 0.3 + 0.1;
        // _mm_set_pd takes the high half first, so left lies in lane 1 and right in lane 0. leftOf
        // and rightOf depend on this order. Frame 0 holds 0 on the left and 0.4 on the right.
        b[k] = _mm_set_pd (left, right);
    }
    return b;
}

double leftOf (const SSE2Buffer& b, int k)
{
    return lane (b, k, 1);
}
double rightOf (const SSE2Buffer& b, int k)
{
    return lane (b, k, 0);
}

struct PreparedSplit
{
    // Prepared with empty branches, for the block length of 64 used with it. Tests that need
    // another order of setup make their own SplitChain.
    PreparedSplit() { split.prepare (64, 44100.0); }
    SplitChain split;
};
} // namespace

TEST (SplitChain, emptyBranchesDoubleOrReproduceTheInput)
{
    struct Case
    {
        int mode;
        double scale;
        double tolerance;
    };

    // An empty branch passes its input. In mode 0 both pass the whole signal, which doubles it
    // exactly; in mode 1 each channel passes once, also exactly. Mode 2 goes through sums and
    // differences of the channels, which can round, hence the tolerance.
    for (auto c : {Case{0, 2.0, 0.0}, Case{1, 1.0, 0.0}, Case{2, 1.0, 1e-15}})
    {
        PreparedSplit s;
        s.split.getType().setValue (c.mode);
        const auto input = makeStereo (64);
        auto block = input;
        s.split.processDoubleBlock (block);

        for (int k = 0; k < 64; ++k)
        {
            EXPECT_NEAR (leftOf (block, k), c.scale * leftOf (input, k), c.tolerance) << "mode " << c.mode;
            EXPECT_NEAR (rightOf (block, k), c.scale * rightOf (input, k), c.tolerance) << "mode " << c.mode;
        }
    }
}

TEST (SplitChain, branchesTakeTheirChannelsAndMutedBranchesAreSilent)
{
    // L/R: branch A is the left channel.
    {
        PreparedSplit s;
        s.split.getType().setValue (SplitChain::leftRightMode);
        auto* a = new CurveElement();
        a->moveToList (&s.split.getBranchA(), -1, nullptr);
        // A gain of 0 silences branch A only, so the left channel must vanish while the right
        // passes unchanged through the empty branch B.
        a->gain->setValue (0.0);

        const auto input = makeStereo (64);
        auto block = input;
        s.split.processDoubleBlock (block);
        for (int k = 0; k < 64; ++k)
        {
            EXPECT_EQ (leftOf (block, k), 0.0);
            EXPECT_EQ (rightOf (block, k), rightOf (input, k));
        }
    }

    // M/S without the side branch: the mid signal on both channels.
    {
        PreparedSplit s;
        s.split.getType().setValue (SplitChain::midSideMode);
        s.split.getBranchB().setMuted (true);

        const auto input = makeStereo (64);
        auto block = input;
        s.split.processDoubleBlock (block);
        for (int k = 0; k < 64; ++k)
        {
            // Frame 0 has left 0 and right 0.4, so both outputs must be 0.2 there.
            const double mid = (leftOf (input, k) + rightOf (input, k)) / 2.0;
            EXPECT_NEAR (leftOf (block, k), mid, 1e-15);
            EXPECT_NEAR (rightOf (block, k), mid, 1e-15);
        }
    }

    // x2 with A muted: B's output alone.
    {
        PreparedSplit s;
        s.split.getBranchA().setMuted (true);
        auto* b = new CurveElement();
        b->moveToList (&s.split.getBranchB(), -1, nullptr);
        b->gain->setValue (3.0);

        const auto input = makeStereo (64);
        auto block = input;
        s.split.processDoubleBlock (block);
        // If the muted branch still passed its input, the sum would be 4 times the input and not 3
        // times.
        EXPECT_EQ (leftOf (block, 9), 3.0 * leftOf (input, 9));
        EXPECT_EQ (rightOf (block, 9), 3.0 * rightOf (input, 9));
    }
}

TEST (SplitChain, soloingOneBranchUnsolosTheOther)
{
    SplitChain split;
    auto& a = split.getBranchA();
    auto& b = split.getBranchB();

    a.setSoloed (true);
    EXPECT_TRUE (a.isAudible());
    EXPECT_FALSE (b.isAudible());

    // At most one branch stays soloed: this call also clears the solo of A, which is why ending
    // B's solo below makes both audible again.
    b.setSoloed (true);
    EXPECT_FALSE (a.isSoloed());
    EXPECT_TRUE (b.isSoloed());
    EXPECT_FALSE (a.isAudible());
    EXPECT_TRUE (b.isAudible());

    b.setSoloed (false);
    EXPECT_TRUE (a.isAudible());
    EXPECT_TRUE (b.isAudible());
}

TEST (SplitChain, latencyIsTheLargerBranchOverTheFactorPlusItsOwn)
{
    struct Case
    {
        bool factorTwo;
        int expected;
    };

    // The branches run side by side, so the larger latency counts and not the sum: 100 against 10
    // gives 100. At factor two the branches run at twice the rate, so 100 of their frames are 50
    // outside, plus 48 for the split's own oversampling.
    for (auto c : {Case{false, 100}, Case{true, 50 + 48}})
    {
        SplitChain split;
        if (c.factorTwo)
            setFactorTwo (split, true);
        split.prepare (64, 44100.0);
        (new FixedLatencyElement (100))->moveToList (&split.getBranchA(), -1, nullptr);
        (new FixedLatencyElement (10))->moveToList (&split.getBranchB(), -1, nullptr);
        EXPECT_EQ (split.getLatencySamples(), c.expected) << "factor two " << c.factorTwo;
    }
}

TEST (SplitChain, aRestoredTypeOutsideTheModesPassesTheInputThrough)
{
    std::unique_ptr<SplitChain> split (makeNesting<SplitChain> ("SplitChain"));
    split->prepare (64, 44100.0);
    makeElement ("TestCurve")->moveToList (&split->getBranchA(), -1, nullptr);
    makeElement ("TestCurve")->moveToList (&split->getBranchB(), -1, nullptr);

    juce::XmlElement parent ("parent");
    split->addToXml (&parent, XmlFlags::fullState);
    auto* x = parent.getChildByName ("splitchain");
    ASSERT_NE (x, nullptr);

    // Restoring stores the value as it stands, unclamped.
    auto restoreType = [x] (double v)
    {
        bool found = false;
        for (auto* list : x->getChildWithTagNameIterator ("parameters"))
            for (auto* p : list->getChildWithTagNameIterator ("parameter"))
                if (p->getStringAttribute ("name") == "type")
                {
                    p->setAttribute ("value", v);
                    found = true;
                }
        return found;
    };

    // One value lies above the modes and one below.
    for (double v : {5.0, -1.0})
    {
        ASSERT_TRUE (restoreType (v));
        split->readXml (x, XmlFlags::fullState, nullptr);
        // The pass-through below is meaningful only if the odd value really arrived; a clamped one
        // would select an ordinary mode.
        ASSERT_EQ (split->getType().getValue(), v);

        const auto input = makeStereo (32);
        auto block = input;
        split->processDoubleBlock (block);
        for (int k = 0; k < 32; ++k)
        {
            EXPECT_EQ (leftOf (block, k), leftOf (input, k)) << v;
            EXPECT_EQ (rightOf (block, k), rightOf (input, k)) << v;
        }

        // Neither branch ran.
        for (auto* branch : {&split->getBranchA(), &split->getBranchB()})
        {
            ASSERT_EQ (branch->size(), 1);
            EXPECT_EQ (dynamic_cast<CurveElement*> (branch->getTypedItems()[0])->calls, 0);
        }
    }
}

TEST (SplitChain, xmlHoldsBothBranchesAndRestoresThem)
{
    std::unique_ptr<SplitChain> split (makeNesting<SplitChain> ("SplitChain"));
    split->setName ("split");
    split->setPinned (true);
    split->getType().setValue (SplitChain::midSideMode);
    makeElement ("TestCurve")->moveToList (&split->getBranchA(), -1, nullptr);
    makeElement ("TestPlain")->moveToList (&split->getBranchB(), -1, nullptr);
    makeElement ("TestPlain")->moveToList (&split->getBranchB(), -1, nullptr);
    // The branches get different flags and different numbers of elements, 1 and 2, so a restore
    // that swapped them would be noticed.
    split->getBranchA().setMuted (true);
    split->getBranchB().setSoloed (true);

    juce::XmlElement parent ("parent");
    split->addToXml (&parent, XmlFlags::fullState);
    auto* x = parent.getChildByName ("splitchain");
    ASSERT_NE (x, nullptr);

    const auto names = attributeNames (*x);
    const juce::StringArray leading{"type", "id", "pinned", "typename", "muted", "soloed", "name"};
    // Only the first seven attributes and their order are fixed here; others may follow them.
    for (int i = 0; i < leading.size(); ++i)
        EXPECT_EQ (names[i], leading[i]);
    EXPECT_EQ (x->getStringAttribute ("type"), "splitchain");
    EXPECT_EQ (x->getStringAttribute ("typename"), "SplitChain");
    EXPECT_EQ (x->getIntAttribute ("pinned"), 1);

    const auto tags = childTags (*x);
    ASSERT_GE (tags.size(), 2);
    EXPECT_EQ (tags[0], "amultifxchain");
    EXPECT_EQ (tags[1], "bmultifxchain");

    std::unique_ptr<SplitChain> back (makeNesting<SplitChain> ("SplitChain"));
    back->readXml (x, XmlFlags::fullState, nullptr);
    EXPECT_TRUE (back->isPinned());
    EXPECT_EQ (back->getType().getValue(), (double)SplitChain::midSideMode);
    EXPECT_EQ (back->getBranchA().size(), 1);
    EXPECT_EQ (back->getBranchB().size(), 2);
    EXPECT_TRUE (back->getBranchA().isMuted());
    EXPECT_TRUE (back->getBranchB().isSoloed());
    // A is silent for two reasons, its own mute and the solo of B.
    EXPECT_FALSE (back->getBranchA().isAudible());
    EXPECT_EQ (back->getMainParameters(), juce::Array<Parameter*>{&back->getType()});
}

TEST (SplitChain, theScratchFollowsTheFactorAndALongerCallGrowsIt)
{
    SplitChain split;
    split.prepare (64, 44100.0);
    EXPECT_GE (split.getScratchCapacity(), 64);

    // The factor changes after prepare(), and no second prepare() follows: the change itself must
    // bring scratch and branches to 2 * 64 = 128 frames.
    setFactorTwo (split, false);
    EXPECT_GE (split.getScratchCapacity(), 128);
    EXPECT_EQ (split.getBranchA().getBlockSize(), 128);
    EXPECT_EQ (split.getBranchB().getBlockSize(), 128);

    auto frames = makeStereo (1000);
    const auto input = frames;
    // 1000 frames are more than the 128 prepared for. The last frame is compared, so a call cut
    // off at the old size would fail, and empty branches double the input exactly.
    split.processStereoFrames (frames, nullptr);
    EXPECT_GE (split.getScratchCapacity(), 1000);
    EXPECT_EQ (leftOf (frames, 999), 2.0 * leftOf (input, 999));
}

TEST (SplitChain, aLatencyChangeInsideABranchReachesTheBusList)
{
    // A branch element's oversampling change, and an element joining a branch, move the split's
    // latency; the list delays the other bus by it.
    TestBusList list;
    auto* holder = list.addBus();
    auto* other = list.addBus();
    list.prepare (64, 44100.0);
    auto* split = makeNesting<SplitChain> ("SplitChain");
    ASSERT_NE (split, nullptr);
    split->moveToList (holder, -1, nullptr);
    setFactorTwo (*split, false);
    auto* inner = new CurveElement();
    inner->moveToList (&split->getBranchA(), -1, nullptr);

    // The delay ring follows the latency only while messages run, so this pumps until the size
    // fits or 2000 ms are over. The final comparison turns a timeout into a failure.
    const auto otherDelayBecomes = [&] (int frames)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        while (other->getDelayRing().ring.getSize() != frames &&
               juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (5);
        return other->getDelayRing().ring.getSize() == frames;
    };

    // The split's own x2 (3 frames), then its branch's linear x2 at the processing rate (48 / 2).
    EXPECT_TRUE (otherDelayBecomes (3));
    inner->getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
    inner->getRealtimeOverSampler().getRatio().setValue (1.0);
    // The holder's latency is right at once, before messages run; the other bus catches up
    // afterwards.
    ASSERT_EQ (holder->getLatencySamples(), 24 + 3);
    EXPECT_TRUE (otherDelayBecomes (24 + 3));

    (new FixedLatencyElement (40))->moveToList (&split->getBranchB(), -1, nullptr);
    // 40 frames in B are fewer than the 48 in A, so the larger branch and the total stay as they
    // were.
    ASSERT_EQ (holder->getLatencySamples(), 24 + 3);
    (new FixedLatencyElement (60))->moveToList (&split->getBranchB(), -1, nullptr);
    // Within a branch the latencies add up: 40 + 60 = 100 in B now exceeds 48 in A, and 100 / 2 +
    // 3 = 53.
    ASSERT_EQ (holder->getLatencySamples(), 50 + 3);
    EXPECT_TRUE (otherDelayBecomes (50 + 3));
}
