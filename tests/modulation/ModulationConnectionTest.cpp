/*
 * Checks when a modulation connection may be made, when it is registered with its source and
 * target, which buffer it hands to readers, and how removal and undo treat it. Tests build sources
 * and targets on the fixture's rig, edit depth, lag speed, mute or flags, and compare the
 * registration arrays and getOutput() with the expected state. An edit to a depth or speed
 * parameter reaches the connection by a change message, so pumpMessages() usually stands between
 * edit and check, whereas the connection's own setters act at once. The last tests cover the lock
 * held during re-evaluation and the storage of the arrays.
 */
#include "ModulationTestTypes.h"

#include "Orbolib/core/LockSource.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ModulationConnectionTest : ::testing::Test
{
    // Built anew for each test by gtest and destroyed after the test body, so it outlives the
    // targets, listeners and locks that a body declares locally.
    ModulationRig rig;
};

// Whether some thread holds the lock: asked from another thread, as the lock is recursive.
bool heldElsewhere (juce::CriticalSection& lock)
{
    // Written by the helper thread and read only after join(), which both orders the two accesses
    // and keeps the captured reference valid.
    bool free = false;
    std::thread ([&]
                 {
                     // tryEnter returns at once when another thread holds the lock, so a held lock
                     // gives "not free" instead of a hang. On success this thread must leave again
                     // itself, as a critical section belongs to the thread that entered it.
                     if (lock.tryEnter())
                     {
                         free = true;
                         lock.exit();
                     }
                 })
        .join();
    return !free;
}

// Told inside every re-evaluation; notes whether the processing lock was held then.
struct LockProbe : ModulationList::Listener
{
    explicit LockProbe (juce::CriticalSection& l)
        : lock (l)
    {
    }

    // A call with the lock held adds 0 to unlockedCalls and a call without it adds 1, so 0 at the
    // end proves something only together with calls above 0.
    void modulationsChanged (ModulationList*) override
    {
        ++calls;
        unlockedCalls += heldElsewhere (lock) ? 0 : 1;
    }

    // Held by reference: the lock has to outlive the probe.
    juce::CriticalSection& lock;
    int calls = 0;
    int unlockedCalls = 0;
};

// Looks through the arrays that processing walks on both sides, so a false result means the
// connection has left them all. getConnections() is left out on purpose, since a connection that
// is joined but has no depth or is muted stays in there.
bool registeredAnywhere (ModulationConnection& c, ModulationSource& s, ModulationTarget& t)
{
    return s.getMonoConnections().contains (&c) || s.getPolyConnections().contains (&c) ||
           s.getVoiceConstantConnections().contains (&c) || t.getSampleConnections().contains (&c) ||
           t.getVoiceConstantConnections().contains (&c);
}
} // namespace

TEST_F (ModulationConnectionTest, HostSourceDrivesOneTargetOnly)
{
    auto* host = rig.addHost (0);
    auto first = rig.makeParameter ("first");
    auto second = rig.makeParameter ("second");

    // Connecting a host source also writes the target's value, which reads 0.75 afterwards, while
    // the refused second target below keeps its 0.5.
    ASSERT_NE (first->createConnection (host, 0, &rig.history), nullptr);
    EXPECT_EQ (first->getValue(), 0.75);
    ASSERT_EQ (host->createCalls, 1);

    // Starts a new transaction so that the action count checked below covers the refused call
    // alone and not the connection just recorded.
    rig.history.beginNewTransaction ("add modulation");
    EXPECT_EQ (second->createConnection (host, 0, &rig.history), nullptr);

    // Refused before the source made anything: no connection, no value written, nothing recorded.
    EXPECT_EQ (host->createCalls, 1);
    EXPECT_EQ (second->getValue(), 0.5);
    EXPECT_EQ (rig.list.size(), 1);
    EXPECT_FALSE (second->hasConnections());
    EXPECT_EQ (rig.history.getNumActionsInCurrentTransaction(), 0);

    // Any other source connects to any number of targets.
    auto* lfo = rig.lfos.addLfo();
    EXPECT_NE (first->createConnection (lfo, 0, nullptr), nullptr);
    EXPECT_NE (second->createConnection (lfo, 0, nullptr), nullptr);
}

TEST_F (ModulationConnectionTest, RefusedAndDuplicateConnectionsMakeNothing)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();

    target->excludeSource (lfo);
    // The target turns the source down before asking it to make a connection, which is why
    // createCalls is still 0 afterwards. A null source is likewise answered with null.
    EXPECT_EQ (target->createConnection (lfo, 0, nullptr), nullptr);
    EXPECT_EQ (target->createConnection (nullptr, 0, nullptr), nullptr);
    EXPECT_EQ (lfo->createCalls, 0);

    auto other = rig.makeParameter ("other");
    // Source and index together decide what counts as a duplicate: index 0 a second time is
    // refused, index 1 from the same source is accepted, which leaves 2 connections in the list.
    ASSERT_NE (other->createConnection (lfo, 0, nullptr), nullptr);
    EXPECT_EQ (other->createConnection (lfo, 0, nullptr), nullptr);
    EXPECT_NE (other->createConnection (lfo, 1, nullptr), nullptr);
    EXPECT_EQ (rig.list.size(), 2);

    // Without a list nothing is made.
    auto orphan = rig.makeParameter ("orphan", false);
    EXPECT_EQ (orphan->createConnection (lfo, 0, nullptr), nullptr);
}

TEST_F (ModulationConnectionTest, DepthAndMuteDecideRegistration)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();
    // With 0 as the last argument a new connection starts without depth, so the test can see it
    // joined to both sides but not yet registered.
    target->setDepthRange (-1.0f, 1.0f, 0.0f);

    auto* c = target->createConnection (lfo, 0, nullptr);
    ASSERT_NE (c, nullptr);
    EXPECT_TRUE (target->getConnections().contains (c));
    EXPECT_TRUE (lfo->getConnections().contains (c));
    EXPECT_FALSE (c->isRegistered());
    EXPECT_FALSE (registeredAnywhere (*c, *lfo, *target));

    // The depth is a parameter of its own; the connection registers only when its change message
    // is delivered.
    c->getDepth().setValue (0.5);
    pumpMessages();
    EXPECT_TRUE (c->isRegistered());

    // Muting takes effect inside the call, so no messages are pumped between these checks.
    c->setMuted (true);
    EXPECT_FALSE (c->isRegistered());
    c->setMuted (false);
    EXPECT_TRUE (c->isRegistered());

    // The source's mute takes out its connections as well, though the connection's own mute is
    // off, and lifting it registers them again.
    lfo->setMuted (true);
    EXPECT_FALSE (registeredAnywhere (*c, *lfo, *target));
    lfo->setMuted (false);
    EXPECT_TRUE (c->isRegistered());
}

TEST_F (ModulationConnectionTest, RoutingThatReadersRelyOn)
{
    enum Out
    {
        sourceBuffer,
        sourcePolyBuffer,
        ownBuffer
    };

    // One combination of the four switches and the buffer that getOutput() must then name.
    struct Case
    {
        bool poly, lag, blockRate, voiceConstant;
        Out output;
    };

    // All sixteen combinations. The own buffer is needed when a block-rate source feeds a
    // connection that is not voice-constant, or when a mono connection has lag; otherwise the
    // source's mono or poly buffer is read directly. For example, poly with lag at block rate
    // gives the own buffer, but the same with voice-constant gives polyBuffer, as lag does not
    // count for poly.
    const Case cases[] = {
        {false, false, false, false, sourceBuffer},    {false, true, false, false, ownBuffer},
        {true, false, false, false, sourcePolyBuffer}, {true, true, false, false, sourcePolyBuffer},
        {false, false, true, false, ownBuffer},        {false, true, true, false, ownBuffer},
        {true, false, true, false, ownBuffer},         {true, true, true, false, ownBuffer},
        {false, false, false, true, sourceBuffer},     {false, true, false, true, ownBuffer},
        {true, false, false, true, sourcePolyBuffer},  {true, true, false, true, sourcePolyBuffer},
        {false, false, true, true, sourceBuffer},      {false, true, true, true, ownBuffer},
        {true, false, true, true, sourcePolyBuffer},   {true, true, true, true, sourcePolyBuffer},
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String ("poly ") + (k.poly ? "1" : "0") + " lag " + (k.lag ? "1" : "0") +
                      " block " + (k.blockRate ? "1" : "0") + " vc " + (k.voiceConstant ? "1" : "0"));

        auto* source = rig.lfos.addLfo();
        source->setBlockRate (k.blockRate);
        auto target = rig.makeParameter();
        auto* c = target->createConnection (source, 0, nullptr);
        ASSERT_NE (c, nullptr);

        c->getLag().setSampleRate (44100.0);
        // The speed goes in before the flag setters: no message is pumped in this test, so the
        // routing checked below relies on those setters re-evaluating with the new speed.
        c->getLag().speed.setValue (k.lag ? 0.5 : 0.0);
        c->setPoly (k.poly);
        c->setVoiceConstant (k.voiceConstant);

        ASSERT_TRUE (c->isRegistered());
        // On the source, mono and poly exclude each other and voice-constant is an additional
        // entry. On the target, voice-constant replaces the sample entry, so a connection is in
        // just one of the target's two arrays.
        EXPECT_EQ (source->getPolyConnections().contains (c), k.poly);
        EXPECT_EQ (source->getMonoConnections().contains (c), !k.poly);
        EXPECT_EQ (source->getVoiceConstantConnections().contains (c), k.voiceConstant);
        EXPECT_EQ (target->getVoiceConstantConnections().contains (c), k.voiceConstant);
        EXPECT_EQ (target->getSampleConnections().contains (c), !k.voiceConstant);

        const ModulationBuffer* expected = k.output == sourceBuffer       ? &source->buffer
                                           : k.output == sourcePolyBuffer ? &source->polyBuffer
                                                                          : &c->getOwnBuffer();
        EXPECT_EQ (c->getOutput(), expected);

        // The target goes first, while the source its connection refers to still exists; then the
        // sources are cleared so that the next case starts without any.
        target.reset();
        rig.lfos.clear (nullptr);
    }
}

TEST_F (ModulationConnectionTest, SpeedChangeReroutesOnItsChangeMessage)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();
    auto* c = target->createConnection (lfo, 0, nullptr);
    ASSERT_EQ (c->getOutput(), &lfo->buffer);

    // Any lag on a mono connection needs a buffer of its own, because the smoothed signal must not
    // overwrite what the source's other connections read.
    c->getLag().speed.setValue (0.25);
    pumpMessages();
    EXPECT_EQ (c->getOutput(), &c->getOwnBuffer());

    c->getLag().speed.setValue (0.0);
    pumpMessages();
    EXPECT_EQ (c->getOutput(), &lfo->buffer);
}

TEST_F (ModulationConnectionTest, TrashSeparatesAndUndoJoinsAgain)
{
    auto* lfo = rig.lfos.addLfo();
    auto target = rig.makeParameter();

    rig.history.beginNewTransaction ("add modulation");
    // Creation and removal are put in separate transactions, so each undoLast() below takes back
    // exactly one of them.
    auto* c = target->createConnection (lfo, 0, &rig.history);
    ASSERT_TRUE (c->isRegistered());

    rig.history.beginNewTransaction ("remove");
    c->removeToTrash (&rig.history);
    EXPECT_FALSE (target->hasConnections());
    EXPECT_FALSE (registeredAnywhere (*c, *lfo, *target));

    rig.history.undoLast();
    // The same pointer is found again: undo puts the removed object back rather than making a new
    // one, so pointers held across the removal stay usable.
    EXPECT_TRUE (target->getConnections().contains (c));
    EXPECT_TRUE (c->isRegistered());

    // Undoing the creation takes the connection out again.
    rig.history.undoLast();
    EXPECT_FALSE (target->hasConnections());
    EXPECT_EQ (rig.list.size(), 0);
}

TEST_F (ModulationConnectionTest, OwnedSourceGoesToTheTrashWithItsConnection)
{
    auto* lfo = rig.lfos.addLfo();
    // Ownership ties the source's life to its connection: removing the connection moves the source
    // to the trash in the same transaction, and one undo brings back both.
    lfo->setOwned (true);
    auto target = rig.makeParameter();
    // Made without a history, so the removal is the only step that can be undone.
    auto* c = target->createConnection (lfo, 0, nullptr);

    rig.history.beginNewTransaction ("remove");
    c->removeToTrash (&rig.history);
    EXPECT_EQ (rig.lfos.getNumSources(), 0);
    EXPECT_TRUE (List::isTrashList (lfo->getCurrentList()));

    rig.history.undoLast();
    EXPECT_EQ (rig.lfos.getNumSources(), 1);
    EXPECT_TRUE (c->isRegistered());
}

TEST_F (ModulationConnectionTest, FocusedConnectionsFollowTargetAndRemoval)
{
    auto* lfo = rig.lfos.addLfo();
    auto a = rig.makeParameter ("a");
    auto b = rig.makeParameter ("b");
    auto* ca = a->createConnection (lfo, 0, nullptr);
    // A second connection from the same source but to another target, which must not show up when
    // the list is narrowed to the first one.
    b->createConnection (lfo, 0, nullptr);

    rig.list.showConnectionsOf (a.get());
    ASSERT_EQ (rig.list.getConnections(), juce::Array<ModulationConnection*> ({ca}));
    EXPECT_EQ (rig.list.getSources(),
               juce::Array<ModulationSource*> ({static_cast<ModulationSource*> (lfo)}));

    rig.history.beginNewTransaction ("remove");
    ca->removeToTrash (&rig.history);
    // The focused view drops the removed connection by itself, without another call to
    // showConnectionsOf().
    EXPECT_TRUE (rig.list.getConnections().isEmpty());
}

// The edit is made under the processing lock, its change message arrives later outside it: the
// re-evaluation it causes takes the lock the target's list names, whichever thread edited.
TEST_F (ModulationConnectionTest, ChangeMessagesReevaluateUnderTheProcessingLock)
{
    struct Case
    {
        const char* what;
        bool speedEdit;
        bool fromAnotherThread;
    };

    const Case cases[] = {
        {"depth, message thread", false, false},
        {"depth, host thread", false, true},
        {"speed, message thread", true, false},
        {"speed, host thread", true, true},
    };

    // Local to the test and therefore gone before the rig, which is why the list is given null
    // again at the end.
    juce::CriticalSection processingLock;
    rig.list.setProcessingLock (&processingLock);
    EXPECT_EQ (&rig.list.getProcessingLock(), &processingLock);

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        auto* lfo = rig.lfos.addLfo();
        auto target = rig.makeParameter();
        auto* c = target->createConnection (lfo, 0, nullptr);
        ASSERT_TRUE (c->isRegistered());
        EXPECT_EQ (&c->getProcessingLock(), &processingLock);

        auto& edited = k.speedEdit ? c->getLag().speed : c->getDepth();
        // Each value turns something off or on that can be checked afterwards: speed 0.5 moves the
        // output to the own buffer, depth 0 ends the registration.
        const double newValue = k.speedEdit ? 0.5 : 0.0;
        // The scoped lock is released when the edit returns, so the later re-evaluation cannot
        // profit from it and has to take the lock itself.
        const auto edit = [&]
        {
            const juce::ScopedLock sl (processingLock);
            edited.setValue (newValue);
        };

        // Added only after the connection exists, so that notifications from creating it are not
        // counted.
        LockProbe probe (processingLock);
        rig.list.addListener (&probe);

        if (k.fromAnotherThread)
            std::thread (edit).join();
        else
            edit();

        pumpUntil ([&] { return probe.calls > 0; }, 5000);

        // The probe lives for one round of the loop and must leave the list before it is
        // destroyed.
        rig.list.removeListener (&probe);
        EXPECT_GT (probe.calls, 0);
        EXPECT_EQ (probe.unlockedCalls, 0);

        if (k.speedEdit)
            EXPECT_EQ (c->getOutput(), &c->getOwnBuffer());
        else
            EXPECT_FALSE (registeredAnywhere (*c, *lfo, *target));

        target.reset();
        rig.lfos.clear (nullptr);
    }

    // Null brings back the default lock, and the list no longer names the local one.
    rig.list.setProcessingLock (nullptr);
    EXPECT_EQ (&rig.list.getProcessingLock(), &getDefaultLock());
}

// juce::Array frees storage on removal, under a block that may still walk it; these arrays keep it.
TEST_F (ModulationConnectionTest, RegistrationKeepsItsRoomWhileConnectionsComeAndGo)
{
    constexpr int numTargets = 20;
    auto* lfo = rig.lfos.addLfo();
    std::vector<std::unique_ptr<SimpleParameter>> targets;
    std::vector<ModulationConnection*> connections;

    for (int i = 0; i < numTargets; ++i)
    {
        targets.push_back (rig.makeParameter ("p" + juce::String (i)));
        // Zero initial depth lets all connections join without registering, so the capacity can be
        // checked while the arrays are still empty.
        targets.back()->setDepthRange (-1.0f, 1.0f, 0.0f);
        connections.push_back (targets.back()->createConnection (lfo, 0, nullptr));
    }

    // Joining made room for every connection before any registered.
    ASSERT_TRUE (lfo->getMonoConnections().isEmpty());
    EXPECT_GE (lfo->getMonoConnections().getCapacity(), numTargets);
    EXPECT_GE (lfo->getPolyConnections().getCapacity(), numTargets);
    EXPECT_GE (lfo->getVoiceConstantConnections().getCapacity(), numTargets);
    EXPECT_GE (targets[0]->getSampleConnections().getCapacity(), 1);

    for (auto* c : connections)
        c->getDepth().setValue (0.5);
    pumpMessages();
    ASSERT_EQ (lfo->getMonoConnections().size(), numTargets);
    // The address of the first element. If the array released or moved its storage later, begin()
    // would differ.
    const auto* storage = lfo->getMonoConnections().begin();

    // Empties and refills the array twice; the storage must also stay put while it holds nothing.
    for (double depth : {0.0, 0.5, 0.0, 0.5})
    {
        for (auto* c : connections)
            c->getDepth().setValue (depth);
        pumpMessages();

        EXPECT_EQ (lfo->getMonoConnections().size(), depth == 0.0 ? 0 : numTargets);
        EXPECT_EQ (lfo->getMonoConnections().begin(), storage);
    }

    // Leaving keeps the order of the others, as readers walk them.
    connections[3]->getDepth().setValue (0.0);
    pumpMessages();
    ASSERT_EQ (lfo->getMonoConnections().size(), numTargets - 1);
    // With entry 3 gone, positions 0 to 2 match as before and each later one is shifted by one:
    // position 3 holds connections[4], position 18 holds connections[19].
    for (int i = 0; i < numTargets - 1; ++i)
        EXPECT_EQ (lfo->getMonoConnections()[i], connections[(size_t)(i < 3 ? i : i + 1)]);
    // Index 19 is now one past the last entry and reads as null, not as a leftover pointer.
    EXPECT_EQ (lfo->getMonoConnections()[numTargets - 1], nullptr);
}
