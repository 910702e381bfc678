/*
 * Drives a list of busses through whole audio blocks and checks what reaches the output channels,
 * along with its saved state, targets and allocations. The audio tests share one path: the list
 * begins a block, the test writes impulses or tones into busses or the master mix, and the render
 * puts the sum into a work buffer that is then inspected. Busses are prepared before the first
 * block, and a pad's bus, which lies outside the list, must be begun and processed by the test
 * itself. Latency changes inside a chain reach the list through messages, so those tests pump the
 * queue before they read the new delays.
 */
#include "AllocationCounter.h"
#include "BusTestTypes.h"
#include "ToneDelay.h"

#include <gtest/gtest.h>

namespace
{
// Restores "out" as a stored state would: unclamped.
void restoreOut (Bus& bus, double value)
{
    // The parameter writes its own element, only the number in it is replaced, and the parameter
    // reads it back. The parent starts empty, so child 0 is the element just written.
    juce::XmlElement parent ("bus");
    bus.getOut().addToParentXml (parent, XmlFlags::fullState);
    parent.getChildElement (0)->setAttribute ("value", value);
    bus.getOut().restoreFromParentXml (parent, XmlFlags::fullState, nullptr);
}

// One block: the pads write, the list renders.
struct Mixer
{
    explicit Mixer (int n = 32)
        : work (n)
    {
        // The list works with the same lock that block() holds while it renders.
        list.setCallbackLock (&callbackLock);
        list.setNumOutputPairs (16);
    }

    void block()
    {
        // With nothing to feed, the block still runs in full, so a test can render silence or
        // measure the render alone.
        block ([] {});
    }

    // A template, not a std::function, which could allocate.
    template <typename Feed> void block (Feed&& feed)
    {
        // The order matters. Clearing first keeps samples of the last block from passing as output
        // of this one, beginBlock must come before the feed because a write into a bus not begun
        // for the block is skipped, and the render comes last to collect what was fed. The lock
        // covers all four steps.
        const juce::ScopedLock sl (callbackLock);
        work.clear();
        list.beginBlock (work.frames);
        feed();
        list.renderBusses (work.frames, &work.buffer);
    }

    // Declared before the list, so it is destroyed after it: the list was given its address.
    juce::CriticalSection callbackLock;
    TestBusList list;
    WorkBuffer work;
};
} // namespace

TEST (Bus, outPicksTheChannelPairAndNothingOutsideTheWorkBuffer)
{
    // The expected left channel is 2 * (pair - 1), with the pair held to 1..16. So 3 gives 4, 40
    // gives pair 16 and channel 30, and -5 gives pair 1 and channel 0. The value 1e300 fits no
    // int, so the limit has to apply before any conversion to one.
    struct Case
    {
        double value;
        bool restored;
        int left;
    };
    const Case cases[] = {{1.0, false, 0}, {3.0, false, 4},  {16.0, false, 30}, {40.0, true, 30},
                          {-5.0, true, 0}, {99.0, true, 30}, {1e300, true, 30}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        Mixer m;
        auto* bus = m.list.addBus();
        bus->prepare (32, 48000.0);
        if (c.restored)
            restoreOut (*bus, c.value);
        else
            bus->getOut().setValue (c.value);

        EXPECT_EQ (bus->getLeftChannel(), c.left);
        EXPECT_EQ (bus->getRightChannel(), c.left + 1);
        // Only the channel is limited; the parameter keeps the number it was restored with, here
        // 40 beside channel 30.
        if (c.restored)
            EXPECT_EQ (bus->getOut().getValue(), c.value);

        m.block ([&] { bus->write (impulseBlock (32, 3, 0.25, 0.5), 0, 32); });
        // Comparing the whole list of sounding channels also catches a stray write into any of the
        // other thirty.
        EXPECT_EQ (m.work.soundingChannels(), (juce::Array<int>{c.left, c.left + 1}));
        EXPECT_EQ (m.work.at (c.left, 3), 0.5f);      // the second value is the left channel
        EXPECT_EQ (m.work.at (c.left + 1, 3), 0.25f); // the first the right one
    }
}

TEST (Bus, aPairPastASmallerChannelSetWritesNothing)
{
    TestBusList list;
    list.setNumOutputPairs (16);
    auto* bus = list.addBus();
    list.prepare (16, 48000.0);
    bus->getOut().setValue (5.0);

    // Sixteen frames but only eight channels, 0 to 7. Pair 5 would be channels 8 and 9, although
    // the list itself allows sixteen pairs.
    WorkBuffer narrow (16, 8);
    list.beginBlock (16);
    bus->write (impulseBlock (16, 0, 1.0, 1.0), 0, 16);
    list.renderBusses (16, &narrow.buffer);
    EXPECT_EQ (narrow.soundingChannels(), juce::Array<int>());

    // Pair 4 is the last one the set holds.
    bus->getOut().setValue (4.0);
    // The buffer is not cleared between the two renders; the check above has just shown that it is
    // still silent.
    list.beginBlock (16);
    bus->write (impulseBlock (16, 0, 1.0, 1.0), 0, 16);
    list.renderBusses (16, &narrow.buffer);
    EXPECT_EQ (narrow.soundingChannels(), (juce::Array<int>{6, 7}));
}

TEST (Bus, outOffersOnePairUntilTheListHasSixteen)
{
    TestBusList list;
    auto* before = list.addBus();
    EXPECT_EQ (before->getOut().getNumOptions(), 1);
    EXPECT_EQ (before->getOut().getMaximum(), 1.0);

    list.setNumOutputPairs (16);
    auto* after = list.addBus();
    // The bus added while there was one pair must gain the new options as well, not just the one
    // added later. Options are indexed from 0 while the values run from 1.
    for (auto* bus : {before, after})
    {
        auto& out = bus->getOut();
        ASSERT_EQ (out.getNumOptions(), 16);
        EXPECT_EQ (out.getMinimum(), 1.0);
        EXPECT_EQ (out.getMaximum(), 16.0);
        EXPECT_EQ (out.getOptions()[0]->getName(), "Out 1");
        EXPECT_EQ (out.getOptions()[15]->getName(), "Out 16");
    }
}

TEST (Bus, latencyCompensationAlignsBussesAndTheMasterMix)
{
    Mixer m;
    auto* slow = m.list.addBus();
    auto* fast = m.list.addBus();
    (new DelayElement (64))->moveToList (slow, -1, nullptr);
    m.list.prepare (32, 48000.0);
    slow->getOut().setValue (2.0);
    fast->getOut().setValue (3.0);

    // Each path waits for the longest one: the maximum of 64 less its own latency. That leaves 0
    // for the slow bus, 64 for the fast one and 64 for the master mix.
    EXPECT_EQ (slow->getDelayRing().ring.getSize(), 0);
    EXPECT_EQ (fast->getDelayRing().ring.getSize(), 64);
    EXPECT_EQ (m.list.getMasterDelay().ring.getSize(), 64);

    juce::Array<int> arrivals[3];
    // An impulse at frame 0 that is 64 frames late comes out at the start of block 2, as 2 * 32 +
    // 0. The fourth block shows that nothing sounds a second time.
    for (int b = 0; b < 4; ++b)
    {
        m.block (
            [&]
            {
                if (b != 0)
                    return;
                const auto impulse = impulseBlock (32, 0, 1.0, 1.0);
                slow->write (impulse, 0, 32);
                fast->write (impulse, 0, 32);
                m.list.getMasterMix().write (impulse, 0, 32);
            });

        // The left channels of pairs 1, 2 and 3: the master mix, the slow bus and the fast bus.
        const int channels[] = {0, 2, 4};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 32; ++i)
                if (m.work.at (channels[c], i) != 0.0f)
                    arrivals[c].add (b * 32 + i);
    }

    for (auto& a : arrivals)
        EXPECT_EQ (a, juce::Array<int>{64});

    // A chain that grows tells the list, which moves the delays.
    (new DelayElement (16))->moveToList (fast, -1, nullptr);
    // The chain's report comes as a message, so the new delay is not there on return from
    // moveToList. The loop gives up after twenty rounds and leaves the failure to the checks
    // below.
    for (int i = 0; i < 20 && fast->getDelayRing().ring.getSize() != 48; ++i)
        pumpMessages (20);
    // The fast bus now takes 16 frames itself and needs 64 - 16 = 48 more. The slow bus is still
    // the longest, so the master delay stays.
    EXPECT_EQ (fast->getDelayRing().ring.getSize(), 48);
    EXPECT_EQ (m.list.getMasterDelay().ring.getSize(), 64);

    // Without the slow bus every delay returns to 0 and restarts from silence.
    slow->removeToTrash (nullptr);
    // Removal takes effect at once, with no messages pumped. The object outlives it, and the test
    // deletes it at the end.
    m.list.removeItem (slow);
    // The fast bus is now the longest with its 16 frames, so its own delay is 16 - 16 = 0 while
    // the master mix waits 16.
    EXPECT_EQ (fast->getDelayRing().ring.getSize(), 0);
    EXPECT_EQ (m.list.getMasterDelay().ring.getSize(), 16);
    delete slow;
}

TEST (Bus, delaysFollowAnOversamplingChangeAndTheBlockAfterItAllocatesNothing)
{
    // The list hears the chain once the element's latency changed and delays the other paths to
    // it; until then blocks run with the old delays, without growing anything.
    constexpr int polyphase = MultiOverSampler::polyphaseMode;
    constexpr int linear = MultiOverSampler::linearPhaseMode;
    constexpr int frames = 256;
    constexpr double rate = 48000.0;

    Mixer m (frames);
    auto* oversampled = m.list.addBus();
    auto* plain = m.list.addBus();
    auto* element = new CurveElement();
    element->moveToList (oversampled, -1, nullptr);
    m.list.prepare (frames, rate);
    oversampled->getOut().setValue (2.0);
    plain->getOut().setValue (3.0);

    struct Case
    {
        const char* name;
        // The ratio is a power of two: 1 is x2, 2 is x4, 4 is x16 and 0 is no oversampling. The
        // latency is the expected one in frames of the list's rate.
        int ratio, mode;
        int latency;
    };

    for (const auto& c : {Case{"polyphase x2", 1, polyphase, 3}, Case{"polyphase x4", 2, polyphase, 5},
                          Case{"linear x2", 1, linear, 48}, Case{"polyphase x16", 4, polyphase, 6},
                          Case{"x1", 0, polyphase, 0}})
    {
        SCOPED_TRACE (c.name);
        // The element carries its settings over from the previous case, so both are set each time
        // and the latency is read only once both are in place.
        element->getRealtimeOverSampler().getType().setValue (c.mode);
        element->getRealtimeOverSampler().getRatio().setValue (c.ratio);
        ASSERT_EQ (oversampled->getLatencySamples(), c.latency);

        {
            // No messages have been pumped yet, so this block meets the element's new latency with
            // the delays of the previous case. The counter's scope ends before the pumping, which
            // may allocate when the delays are resized.
            AllocationCounter counter;
            m.block();
            EXPECT_EQ (counter.getCount(), 0) << counter.getLargest() << " bytes";
        }

        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        while ((m.list.getMasterDelay().ring.getSize() != c.latency ||
                plain->getDelayRing().ring.getSize() != c.latency) &&
               juce::Time::getMillisecondCounter() < deadline)
            pumpMessages (5);

        EXPECT_EQ (m.list.getMasterDelay().ring.getSize(), c.latency);
        EXPECT_EQ (plain->getDelayRing().ring.getSize(), c.latency);
        // The oversampled bus is the longest path in every case, so it never waits for another.
        EXPECT_EQ (oversampled->getDelayRing().ring.getSize(), 0);

        // The same tone into both busses and the master mix leaves all three paths equally late.
        for (const int channel : {0, 2, 4})
        {
            const auto measured = ToneDelay::measure (
                [&] (SSE2Buffer& block)
                {
                    m.block (
                        [&]
                        {
                            oversampled->write (block, 0, block.getSize());
                            plain->write (block, 0, block.getSize());
                            m.list.getMasterMix().write (block, 0, block.getSize());
                        });
                    // The output replaces the input only after the render, when all three paths
                    // are done with the block. The left channel goes into the high half, the same
                    // order in which write() takes it.
                    for (int k = 0; k < block.getSize(); ++k)
                        block[k] = _mm_set_pd (m.work.at (channel, k), m.work.at (channel + 1, k));
                },
                rate, 0, 1000.0, frames);
            // The reported latency is a whole number, while a polyphase filter can delay by a
            // fraction of a frame, hence the tolerance of half a frame.
            EXPECT_NEAR (measured.frames, c.latency, 0.5) << "channel " << channel;
            EXPECT_NEAR (measured.gain, 1.0, 0.01) << "channel " << channel;
        }
    }
}

TEST (Bus, aSoloSilencesTheMasterMixAndEveryOtherBus)
{
    Mixer m;
    auto* soloed = m.list.addBus();
    auto* other = m.list.addBus();
    m.list.prepare (32, 48000.0);
    soloed->getOut().setValue (2.0);
    other->getOut().setValue (3.0);
    soloed->setSoloed (true);

    m.block (
        [&]
        {
            const auto impulse = impulseBlock (32, 1, 1.0, 1.0);
            soloed->write (impulse, 0, 32);
            other->write (impulse, 0, 32);
            m.list.getMasterMix().write (impulse, 0, 32);
        });
    // Only the soloed bus on pair 2 is left: the master mix on channels 0 and 1 and the other bus
    // on 4 and 5 were fed the same impulse.
    EXPECT_EQ (m.work.soundingChannels(), (juce::Array<int>{2, 3}));

    soloed->setSoloed (false);
    m.block ([&] { m.list.getMasterMix().write (impulseBlock (32, 1, 1.0, 1.0), 0, 32); });
    EXPECT_EQ (m.work.soundingChannels(), (juce::Array<int>{0, 1}));
}

TEST (Bus, newBussesAreNamedByNumberOrAfterTheirEffect)
{
    TestBusList list;
    list.addBus();
    list.addBus();
    // The default chooser returns no effect, so the name falls back to the number, here that of
    // the third bus.
    EXPECT_EQ (list.addBus()->getName(), "bus3");

    list.effectChoice = []
    {
        auto* e = makeElement ("TestPlain");
        e->setName ("Crush");
        return e;
    };
    auto* named = list.addBus();
    EXPECT_EQ (named->getName(), "Crush bus");
    ASSERT_EQ (named->getTypedItems().size(), 1);
    EXPECT_EQ (named->getTypedItems()[0]->getName(), "Crush");
}

TEST (Bus, itsElementHoldsAmpChainOutSendsAndTarget)
{
    TestBusList list;
    auto* target = list.addBus();
    auto* bus = list.addBus();
    makeElement ("TestCurve")->moveToList (bus, -1, nullptr);
    bus->getTarget().setItem (target, nullptr);
    bus->getAmp().getVolume().setValue (-6.0);

    juce::XmlElement parent ("list");
    bus->addToXml (&parent, XmlFlags::fullState);
    auto* e = parent.getChildElement (0);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getTagName(), "bus");
    EXPECT_EQ (e->getStringAttribute ("type"), "bus");
    EXPECT_EQ (attributeNames (*e).joinIntoString (","), "type,id,muted,soloed,name");
    EXPECT_EQ (childTags (*e, true).joinIntoString (","),
               "multifxchainelement:,multifxchain:bus2,parameter:out,busclient");
    // The first child is the amp, which is stored beside the chain and not as one of its elements.
    EXPECT_EQ (e->getChildElement (0)->getStringAttribute ("typename"), "Stereo Amp");
    EXPECT_TRUE (e->getChildByName ("multifxchain")->hasAttribute ("enabled"));
    EXPECT_NE (e->getChildByName ("multifxchain")->getChildByName ("multifxchainelement"), nullptr);

    auto* client = e->getChildByName ("busclient");
    // The client stores its target twice: as an id, and as the target's whole element nested
    // inside.
    EXPECT_EQ (client->getStringAttribute ("refid"), target->getId().toString());
    ASSERT_NE (client->getChildByName ("bus"), nullptr);
    EXPECT_EQ (client->getChildByName ("bus")->getStringAttribute ("name"), target->getName());

    // A pad's bus writes its sends too; a list bus never has any.
    auto pad = makePadBus (list);
    juce::XmlElement padParent ("pad");
    pad->addToXml (&padParent, XmlFlags::fullState);
    EXPECT_EQ (childTags (*padParent.getChildElement (0), true).joinIntoString (","),
               "multifxchainelement:,multifxchain:pad,parameter:out,sends,busclient");

    // Read back into a new bus of the list.
    auto* copy = dynamic_cast<Bus*> (list.createItemFromXml (nullptr, e, XmlFlags::fullState));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getTargetBus(), target);
    EXPECT_NEAR (copy->getAmp().getVolume().getValue(), -6.0, 1e-12);
    EXPECT_EQ (copy->getTypedItems().size(), 1);
    // The target, the bus and its copy. Creating the copy also put it into the list, the nested
    // target did not become a further bus, and the pad's bus is not counted.
    EXPECT_EQ (list.size(), 3);
}

TEST (Bus, aBusFeedingABusLaterInTheListIsHeard)
{
    for (bool laterTarget : {true, false})
    {
        SCOPED_TRACE (laterTarget ? "target later" : "target earlier");
        Mixer m;
        auto* first = m.list.addBus();
        auto* second = m.list.addBus();
        m.list.prepare (32, 48000.0);
        first->getOut().setValue (2.0);
        second->getOut().setValue (3.0);

        auto* source = laterTarget ? first : second;
        auto* target = laterTarget ? second : first;
        source->getTarget().setItem (target, nullptr);
        // A source has to render before its target to be heard in the same block. With the target
        // earlier in the list, the render order must therefore differ from the list order.
        EXPECT_LT (m.list.getRenderOrder().indexOf (source), m.list.getRenderOrder().indexOf (target));

        m.block (
            [&]
            {
                // Different frames and levels keep the two inputs apart in the target's output.
                source->write (impulseBlock (32, 5, 0.5, 0.5), 0, 32);
                target->write (impulseBlock (32, 6, 0.25, 0.25), 0, 32);
            });

        const int out = target->getLeftChannel();
        // A bus with a target no longer sounds on its own pair, so only the target's channels
        // carry signal.
        EXPECT_EQ (m.work.soundingChannels(), (juce::Array<int>{out, out + 1}));
        EXPECT_EQ (m.work.at (out, 5), 0.5f);
        EXPECT_EQ (m.work.at (out, 6), 0.25f);
    }
}

TEST (Bus, aTargetClosingACycleIsRefused)
{
    OrboHistory history;
    TestBusList list;
    auto* a = list.addBus();
    auto* b = list.addBus();
    auto* c = list.addBus();

    a->getTarget().setItem (b, &history);
    b->getTarget().setItem (c, &history);
    // With a feeding b and b feeding c, this would close the loop. The next line tries the
    // shortest loop, a bus feeding itself. Both leave the earlier targets as they were.
    c->getTarget().setItem (a, &history);
    a->getTarget().setItem (a, nullptr);
    EXPECT_EQ (a->getTargetBus(), b);
    EXPECT_EQ (b->getTargetBus(), c);
    EXPECT_EQ (c->getTargetBus(), nullptr);

    // Undo back to nothing and redo: still no cycle.
    history.undoLast();
    history.undoLast();
    // With the other targets undone, c may feed a. Passing no history keeps this edit out of it,
    // as its redo steps are needed next.
    c->getTarget().setItem (a, nullptr);
    history.redoLast();
    history.redoLast();
    // The first redo gives c to a to b. The second would let b feed c and close the loop, so b
    // stays empty: the check holds for redone edits too.
    EXPECT_EQ (c->getTargetBus(), a);
    EXPECT_EQ (a->getTargetBus(), b);
    EXPECT_EQ (b->getTargetBus(), nullptr);
}

TEST (Bus, aLoadedStateResolvesTargetsAfterEveryBusAndLeavesCyclesEmpty)
{
    const juce::Uuid first, second;
    auto busElement = [] (const juce::Uuid& id, const juce::Uuid& target, const char* name)
    {
        auto* e = new juce::XmlElement ("bus");
        e->setAttribute ("type", "bus");
        e->setAttribute ("id", id.toString());
        e->setAttribute ("name", name);
        auto* client = e->createNewChildElement ("busclient");
        client->setAttribute ("refid", target.toString());
        return e;
    };

    struct Case
    {
        const char* what;
        bool cycle;
    };
    for (const auto& c : {Case{"forward reference", false}, Case{"cycle", true}})
    {
        SCOPED_TRACE (c.what);
        juce::XmlElement state ("buslist");
        // The first bus names one that comes after it in the state, so its id can only be resolved
        // once both exist.
        state.addChildElement (busElement (first, second, "one"));
        auto* last = busElement (second, first, "two");
        if (!c.cycle)
            last->removeChildElement (last->getChildByName ("busclient"), true);
        state.addChildElement (last);
        state.createNewChildElement ("selecteditems");

        TestBusList list;
        list.readXml (&state, XmlFlags::fullState, nullptr);
        ASSERT_EQ (list.size(), 2);
        auto* one = list.getTypedItems()[0];
        auto* two = list.getTypedItems()[1];
        EXPECT_EQ (one->getTargetBus(), two);
        // Empty in both cases, for different reasons: without a cycle the second bus has no client
        // element, and with one its target is refused because the first already feeds it.
        EXPECT_EQ (two->getTargetBus(), nullptr);

        // The saved form then ends.
        juce::XmlElement again ("parent");
        // Saving nests each target inside its source, so a cycle let through on loading would
        // recurse without end here.
        list.addToXml (&again, XmlFlags::fullState);
        EXPECT_NE (again.getChildByName ("buslist"), nullptr);
    }
}

TEST (Bus, aWriteIntoABusLeftOutOfTheBlockIsSkipped)
{
    Mixer m;
    auto* target = m.list.addBus();
    m.list.prepare (32, 48000.0);
    target->getOut().setValue (2.0);

    auto pad = makePadBus (m.list);
    pad->prepare (32, 48000.0);
    pad->getTarget().setItem (target, nullptr);
    pad->getSends().getTypedItems()[0]->getGain().setValue (1.0);

    auto feedPad = [&]
    {
        // The pad's bus is not in the list, so the list's beginBlock does not reach it. It is
        // processed after the list has begun its block, when the target is ready to take its
        // signal.
        pad->beginBlock (32);
        pad->write (impulseBlock (32, 2, 1.0, 1.0), 0, 32);
        pad->process (32, &m.list.getMasterMix(), nullptr);
    };

    m.block (feedPad);
    EXPECT_EQ (m.work.at (4, 2), 0.0f);
    EXPECT_EQ (m.work.at (2, 2), 2.0f); // the pad's own output and its send

    // Muted, the target is not prepared: neither the reference nor the send writes into it.
    target->setMuted (true);
    EXPECT_FALSE (m.list.getActiveItems().contains (target));
    EXPECT_FALSE (m.list.getRenderOrder().contains (target));
    // Known values in the target's own buffer make any write visible. Frame 2, checked below, is
    // where the pad's impulse would land.
    target->own.setSize (4);
    for (int k = 0; k < 4; ++k)
        target->own[k] = _mm_set1_pd (7.0);
    const auto mark = target->writeMark;
    const auto* lent = target->borrowed;
    m.block (feedPad);

    EXPECT_EQ (target->writeMark, mark);
    EXPECT_EQ (target->borrowed, lent);
    EXPECT_EQ (lane (target->own, 2, 0), 7.0);
    // The pad's signal does not fall back to the master mix when its target is left out; the whole
    // block is silent.
    EXPECT_EQ (m.work.soundingChannels(), juce::Array<int>());
}

TEST (Bus, twoPadBussesIntoOneListBusAddUp)
{
    Mixer m;
    auto* target = m.list.addBus();
    m.list.prepare (32, 48000.0);
    target->getOut().setValue (2.0);

    auto p1 = makePadBus (m.list, "one");
    auto p2 = makePadBus (m.list, "two");
    for (auto* p : {p1.get(), p2.get()})
    {
        p->prepare (32, 48000.0);
        p->getTarget().setItem (target, nullptr);
    }

    m.block (
        [&]
        {
            p1->beginBlock (32);
            p2->beginBlock (32);
            // Sources of different lengths: each pad fills its block before it lends or adds.
            p1->write (impulseBlock (10, 9, 1.0, 1.0), 0, 10);
            // The impulse at frame 15 lies beyond the 10 frames the first pad wrote. It comes out
            // as exactly 0.5 only if the rest of the first pad's block is silence.
            p2->write (impulseBlock (20, 15, 0.5, 0.5), 0, 20);
            p1->process (32, &m.list.getMasterMix(), nullptr);
            p2->process (32, &m.list.getMasterMix(), nullptr);
        });

    EXPECT_EQ (m.work.at (2, 9), 1.0f);
    EXPECT_EQ (m.work.at (2, 15), 0.5f);
    EXPECT_EQ (m.work.soundingChannels(), (juce::Array<int>{2, 3}));
}

TEST (Bus, beginBlockAndRenderAllocateNothingAfterPrepare)
{
    Mixer m (64);
    auto* a = m.list.addBus();
    auto* b = m.list.addBus();
    auto* c = m.list.addBus();
    (new CurveElement())->moveToList (a, -1, nullptr);
    (new DelayElement (16))->moveToList (b, -1, nullptr);
    a->getTarget().setItem (c, nullptr);
    b->getOut().setValue (4.0);

    auto pad = makePadBus (m.list);
    pad->getTarget().setItem (a, nullptr);
    for (auto* s : pad->getSends().getTypedItems())
        s->getGain().setValue (0.5);

    // Prepared only after chains, targets and send gains are set, so that everything the blocks
    // need can be sized before counting starts.
    m.list.prepare (64, 48000.0);
    pad->prepare (64, 48000.0);
    // Built before the counter exists, since creating the buffer allocates.
    const auto input = impulseBlock (64, 0, 1.0, 1.0);

    AllocationCounter counter;
    for (int k = 0; k < 3; ++k)
        m.block (
            [&]
            {
                pad->beginBlock (64);
                pad->write (input, 0, 64);
                pad->process (64, &m.list.getMasterMix(), nullptr);
            });
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (Bus, aSavedListComesBackWithItsTargetsAndSwitch)
{
    TestBusList list;
    list.setNumOutputPairs (16);
    auto* a = list.addBus();
    auto* b = list.addBus();
    list.addBus();
    a->getTarget().setItem (b, nullptr);
    a->getOut().setValue (5.0);
    list.getSendsSwitch().setValue (0.0);

    juce::XmlElement parent ("instrument");
    list.addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildByName ("buslist");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getStringAttribute ("type"), "buslist");
    juce::StringArray tags;
    for (auto* c : stored->getChildIterator())
        tags.add (c->getTagName());
    // Three busses, then the sends switch as the one parameter.
    EXPECT_EQ (tags.joinIntoString (","), "bus,bus,bus,parameter");

    TestBusList loaded;
    loaded.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    ASSERT_EQ (loaded.size(), 3);
    auto* la = loaded.getTypedItems()[0];
    auto* lb = loaded.getTypedItems()[1];
    // The ids survive saving, which is what lets the stored target find its bus in the new list.
    EXPECT_EQ (la->getId(), a->getId());
    EXPECT_EQ (la->getTargetBus(), lb);
    // Restored before the product sets its sixteen pairs, "out" still keeps pair 5.
    EXPECT_EQ (loaded.getNumOutputPairs(), 1);
    EXPECT_EQ (la->getOut().getValue(), 5.0);
    // Pair 5 starts at channel 2 * (5 - 1) = 8. The channel follows the stored value even while
    // the list offers a single pair.
    EXPECT_EQ (la->getLeftChannel(), 8);
    EXPECT_FALSE (loaded.getSendsSwitch().isOn());
    // Loading also has to rebuild the render order from the restored targets.
    EXPECT_LT (loaded.getRenderOrder().indexOf (la), loaded.getRenderOrder().indexOf (lb));
}
