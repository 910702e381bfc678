/*
 * Checks how a sender's list of sends follows the busses of a list, through adding, trashing, undo
 * and xml, and what the sends write into their target bus. A pad made by makePadBus starts with
 * one send per bus already present. The audio tests run a block under the callback lock in a fixed
 * order: the list begins it, the pads begin, write and process, and the list renders its busses
 * last. The final test covers a gain set from another thread.
 */
#include "BusTestTypes.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
// A send without a target appears as "-", so a lost bus shows up in the compared text and does not
// end in a null access.
juce::StringArray targetNames (Sends& sends)
{
    juce::StringArray names;
    for (auto* s : sends.getTypedItems())
        names.add (s->getTargetBus() != nullptr ? s->getTargetBus()->getName() : "-");
    return names;
}

/** A list with one bus on "out" 2, prepared for blocks of 32, and the host's channels. */
struct SendTarget
{
    // The lock is handed over before the list is touched in any other way, and the bus is there
    // before prepare() runs. An out value of 2 ends on the host channels 2 and 3, which the tests
    // look for.
    SendTarget()
    {
        list.setCallbackLock (&callbackLock);
        list.setNumOutputPairs (16);
        target = list.addBus();
        target->getOut().setValue (2.0);
        list.prepare (32, 48000.0);
    }

    // Declared first and so destroyed last: the list keeps being given valid storage for the lock
    // whose address it received.
    juce::CriticalSection callbackLock;
    TestBusList list;
    Bus* target = nullptr;
    WorkBuffer work{32};
};
} // namespace

TEST (Sends, gainReadsInPercentAndCarriesTheTargetsName)
{
    TestBusList list;
    auto* bus = list.addBus();
    Send send (list, bus, nullptr);

    // The text is the gain times 100, with a decimal only where one is needed: 0.125 gives 12.5%,
    // while 2.0 gives a plain 200%.
    const std::pair<double, const char*> cases[] = {
        {0.5, "50%"}, {2.0, "200%"}, {0.125, "12.5%"}, {0.0, "0%"}};
    for (auto& [gain, text] : cases)
    {
        send.getGain().setValue (gain);
        EXPECT_EQ (send.getGain().getText(), text);
    }

    EXPECT_EQ (send.getParameterName(), "bus1");
    EXPECT_TRUE (send.isActive());
    // The send was made with a null sender, which has to read as an empty name.
    EXPECT_EQ (send.getSenderName(), "");
}

TEST (Sends, attachingGivesOneSilentSendPerBusInBusOrder)
{
    TestBusList list;
    for (int i = 0; i < 3; ++i)
        list.addBus();

    auto pad = makePadBus (list);
    auto& sends = pad->getSends();
    EXPECT_EQ (targetNames (sends).joinIntoString (","), "bus1,bus2,bus3");
    for (auto* s : sends.getTypedItems())
    {
        EXPECT_EQ (s->getGain().getValue(), 0.0);
        EXPECT_TRUE (s->isActive());
    }

    // From its first change on, a send is active exactly while its gain is not 0.
    auto* first = sends.getTypedItems()[0];
    // Setting 0 on a send that is at 0 is no change, so it stays active. Going to 0.25 and back is
    // a real change and leaves it inactive.
    first->getGain().setValue (0.0);
    EXPECT_TRUE (first->isActive());
    first->getGain().setValue (0.25);
    first->getGain().setValue (0.0);
    EXPECT_FALSE (first->isActive());
    EXPECT_FALSE (sends.getActiveItems().contains (first));
    first->getGain().setValue (1.0);
    EXPECT_TRUE (sends.getActiveItems().contains (first));

    // Detaching from the list keeps the three sends that are already there.
    pad->attachSendsToBusList (nullptr);
    EXPECT_EQ (sends.size(), 3);

    // A list bus's own sends stay empty.
    EXPECT_EQ (list.getTypedItems()[0]->getSends().size(), 0);
    EXPECT_FALSE (list.getTypedItems()[0]->getSends().isAttached());
}

TEST (Sends, aUserBusAddsASendToEveryRegisteredListAndAStoredOneDoesNot)
{
    TestBusList list;
    list.addBus();
    auto pad = makePadBus (list);
    auto layer = makePadBus (list, "layer");

    auto* made = list.addBus();
    for (auto* b : {pad.get(), layer.get()})
    {
        ASSERT_EQ (b->getSends().size(), 2);
        EXPECT_EQ (b->getSends().getTypedItems()[1]->getTargetBus(), made);
    }

    juce::XmlElement parent ("list");
    made->addToXml (&parent, XmlFlags::fullState);
    // Reading a stored bus adds it to the list, which grows to 3, but the pad keeps its 2 sends.
    list.createItemFromXml (nullptr, parent.getChildElement (0), XmlFlags::fullState);
    EXPECT_EQ (list.size(), 3);
    EXPECT_EQ (pad->getSends().size(), 2);

    // An unregistered list is left alone.
    layer->getSends().registerWithBusList (false);
    list.addBus();
    // The pad goes from 2 to 3 sends although the list now has 4 busses: the restored bus gets no
    // send later either.
    EXPECT_EQ (pad->getSends().size(), 3);
    EXPECT_EQ (layer->getSends().size(), 2);
}

TEST (Sends, trashingABusTakesItsSendsAlongAndUndoBringsThemBack)
{
    OrboHistory history;
    TestBusList list;
    list.addBus();
    auto* doomed = list.addBus();
    list.addBus();
    auto pad = makePadBus (list);
    // A gain other than 0 tells a send that was brought back from a new, silent one.
    pad->getSends().getTypedItems()[1]->getGain().setValue (0.75);

    history.beginNewTransaction();
    // The bus in the middle is removed, so undo must put it and its send back at index 1 and not
    // at the end. Bus and sends belong to one transaction, since a single undo returns both.
    doomed->removeToTrash (&history);
    EXPECT_EQ (list.size(), 2);
    EXPECT_EQ (targetNames (pad->getSends()).joinIntoString (","), "bus1,bus3");

    history.undoLast();
    EXPECT_EQ (list.size(), 3);
    EXPECT_EQ (list.getTypedItems()[1], doomed);
    ASSERT_EQ (pad->getSends().size(), 3);
    EXPECT_EQ (targetNames (pad->getSends()).joinIntoString (","), "bus1,bus2,bus3");
    EXPECT_EQ (pad->getSends().getTypedItems()[1]->getGain().getValue(), 0.75);
}

TEST (Sends, aPresetLeavesTheSendsAndAFullStateRebuildsThem)
{
    TestBusList list;
    list.addBus();
    list.addBus();
    auto pad = makePadBus (list);
    pad->getSends().getTypedItems()[0]->getGain().setValue (0.5);

    juce::XmlElement parent ("pad");
    pad->getSends().addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildByName ("sends");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 2);
    EXPECT_EQ (stored->getChildElement (0)->getTagName(), "send");

    // Now 1.5 in the list stands against 0.5 in the xml, so the value alone tells which of the two
    // reads took effect.
    pad->getSends().getTypedItems()[0]->getGain().setValue (1.5);
    auto* before = pad->getSends().getTypedItems()[0];
    pad->getSends().readXml (stored, XmlFlags::preset, nullptr);
    EXPECT_EQ (pad->getSends().getTypedItems()[0], before);
    EXPECT_EQ (before->getGain().getValue(), 1.5);

    pad->getSends().readXml (stored, XmlFlags::fullState, nullptr);
    // The sends are fetched from the list again, because a full state rebuilds them and the
    // pointer taken before may no longer be valid.
    ASSERT_EQ (pad->getSends().size(), 2);
    EXPECT_EQ (pad->getSends().getTypedItems()[0]->getGain().getValue(), 0.5);
    EXPECT_EQ (targetNames (pad->getSends()).joinIntoString (","), "bus1,bus2");
}

TEST (Sends, sendersCopyThenAddAndSkipABusNotPreparedThisBlock)
{
    SendTarget t;
    // Plain references: a lambda may not capture structured bindings in C++17.
    auto& callbackLock = t.callbackLock;
    auto& list = t.list;
    auto* target = t.target;
    auto& work = t.work;

    auto p1 = makePadBus (list, "one");
    auto p2 = makePadBus (list, "two");
    p1->getSends().getTypedItems()[0]->getGain().setValue (0.5);
    p2->getSends().getTypedItems()[0]->getGain().setValue (2.0);

    auto render = [&]
    {
        const juce::ScopedLock sl (callbackLock);
        work.clear();
        list.beginBlock (32);
        for (auto* p : {p1.get(), p2.get()})
        {
            p->beginBlock (32);
            p->write (impulseBlock (32, 4, 1.0, 1.0), 0, 32);
            // The pads' own output goes to a mix of their own, so only the sends reach the target.
            SSE2TransportBuffer elsewhere;
            elsewhere.own.setSize (32);
            p->process (32, &elsewhere, nullptr);
        }
        list.renderBusses (32, &work.buffer);
    };

    render();
    // The impulse of 1 arrives twice, scaled by 0.5 and by 2.0: the first sender copies 0.5 into
    // the target and the second adds 2.0, which makes 2.5.
    EXPECT_EQ (work.at (2, 4), 2.5f);
    EXPECT_EQ (work.soundingChannels(), (juce::Array<int>{2, 3}));

    // Muted, the target is not made ready for the block. Four frames of 7 are planted in it as old
    // content, so a sender that copied or added anyway would change them or move the write mark.
    target->setMuted (true);
    target->own.setSize (4);
    for (int k = 0; k < 4; ++k)
        target->own[k] = _mm_set1_pd (7.0);
    const auto mark = target->writeMark;
    render();
    EXPECT_EQ (target->writeMark, mark);
    EXPECT_EQ (lane (target->own, 3, 1), 7.0);
    EXPECT_EQ (work.soundingChannels(), juce::Array<int>());
}

TEST (Sends, anActiveSendAtZeroWritesNothingIntoItsTarget)
{
    SendTarget t;
    // Plain references: a lambda may not capture structured bindings in C++17.
    auto& callbackLock = t.callbackLock;
    auto& list = t.list;
    auto* target = t.target;
    auto& work = t.work;

    // A new send is active at 0 until its gain first changes.
    auto silent = makePadBus (list, "silent");
    auto loud = makePadBus (list, "loud");
    // Needed for the test to mean anything: an inactive send would be skipped for that reason
    // alone, whatever its gain.
    ASSERT_TRUE (silent->getSends().getActiveItems().contains (silent->getSends().getTypedItems()[0]));
    loud->getSends().getTypedItems()[0]->getGain().setValue (2.0);

    // One block: each pad writes its block (or nothing); the target's write mark after the
    // silent pad alone is returned.
    const auto render = [&] (const SSE2Buffer* silentBlock, const SSE2Buffer* loudBlock)
    {
        const juce::ScopedLock sl (callbackLock);
        work.clear();
        list.beginBlock (32);
        for (auto* p : {silent.get(), loud.get()})
            p->beginBlock (32);
        if (silentBlock != nullptr)
            silent->write (*silentBlock, 0, 32);
        if (loudBlock != nullptr)
            loud->write (*loudBlock, 0, 32);
        // The pads' own output goes to a mix of their own, so only the sends reach the target.
        SSE2TransportBuffer elsewhere;
        elsewhere.own.setSize (32);
        silent->process (32, &elsewhere, nullptr);
        // Read between the two pads, since loud writes into the same target next and would hide
        // whether silent had written.
        const int markAfterSilent = target->writeMark;
        loud->process (32, &elsewhere, nullptr);
        list.renderBusses (32, &work.buffer);
        return markAfterSilent;
    };

    // Alone, the silent send leaves its target unwritten, and the target stays silent.
    const auto impulse = impulseBlock (32, 4, 1.0, 1.0);
    EXPECT_EQ (render (&impulse, nullptr), 0);
    EXPECT_EQ (work.soundingChannels(), juce::Array<int>());

    // Beside a sounding send, the target holds that send alone, also when the silent source holds
    // an infinite frame (0 x inf would be NaN).
    auto infinite = impulse;
    // Frame 6 is apart from the impulse in frame 4, so the two checks do not disturb each other:
    // frame 4 holds 2.0 times 1, and frame 6 must be 0.
    infinite[6] = _mm_set1_pd (std::numeric_limits<double>::infinity());
    render (&infinite, &impulse);
    EXPECT_EQ (work.at (2, 4), 2.0f);
    EXPECT_EQ (work.at (2, 6), 0.0f);
    EXPECT_EQ (work.soundingChannels(), (juce::Array<int>{2, 3}));
}

TEST (Sends, aGainSetOffTheMessageThreadChangesTheActiveSendsThere)
{
    TestBusList list;
    list.addBus();
    auto pad = makePadBus (list);
    auto* send = pad->getSends().getTypedItems()[0];
    // A new send is active at 0, so the gain is moved away and back first. Only then is the send
    // inactive and its activation visible.
    send->getGain().setValue (0.5);
    send->getGain().setValue (0.0);
    ASSERT_FALSE (pad->getSends().getActiveItems().contains (send));

    std::thread automation ([&] { send->getGain().setValue (1.0); });
    automation.join();
    // The thread has been joined, so the gain is already 1, yet no messages have run here and the
    // list of active sends must be unchanged.
    EXPECT_FALSE (pad->getSends().getActiveItems().contains (send));

    // Stops as soon as the send is active and gives up after 20 rounds, so a missing update fails
    // the test and does not hang it.
    for (int i = 0; i < 20 && !pad->getSends().getActiveItems().contains (send); ++i)
        pumpMessages (20);
    EXPECT_TRUE (pad->getSends().getActiveItems().contains (send));
}
