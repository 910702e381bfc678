/*
 * Drives a MIDI hub with hand-made events and checks what reaches its sources, its listeners and
 * the connections to parameters. Events enter by two routes: applyEvent moves the sources'
 * indices, while dispatchMidi calls the listeners, among them the controller learner. A connection
 * turns its index into a value through the source's table or its own map. The later tests cover
 * learning, undo, trash and the stored XML, where the four fixed sources must survive and
 * controllers come and go.
 */
#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/TrashList.h"
#include "Orbolib/core/XmlAble.h"
#include "Orbolib/modulation/EnvelopeList.h"
#include "Orbolib/modulation/MidiLearner.h"
#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

namespace
{
// Bundles a hub with the context that parameters need to find it. Parameters are made by the tests
// after the rig, so they are destroyed before it.
struct MidiRig
{
    MidiRig()
    {
        context.setModulationList (&list);
        context.addSourceList (&hub);
    }

    // Detaches the context while the hub and list it refers to still exist.
    ~MidiRig() { context.detachFrom (context); }

    std::unique_ptr<SimpleParameter> makeParameter (const juce::String& name = "cutoff")
    {
        auto p = std::make_unique<SimpleParameter> (name, 0.0, 1.0, 0.5);
        p->setFrom (context);
        return p;
    }

    ClassicMidiModulationSources& set() { return hub.getMidiSourceSet(); }

    // Gives null when no connection was made or when it is of another type, so a test can assert
    // on the result.
    MidiModulationConnection* connect (SimpleParameter& p, ModulationSource* s,
                                       juce::UndoManager* um = nullptr)
    {
        return dynamic_cast<MidiModulationConnection*> (p.createConnection (s, 0, um));
    }

    void controller (int number, int value)
    {
        hub.applyEvent (juce::MidiMessage::controllerEvent (1, number, value));
    }

    // Members are destroyed in reverse order: the context goes first, then the hub and the list,
    // and the history with its trash last. Keep this order when adding members.
    OrboHistory history;
    ModulationList list;
    MidiRemoteHub hub;
    ModulationInfo context;
};

struct CountingListener : MidiListener
{
    using MidiListener::MidiListener;
    void handleNoteOn (const juce::MidiMessage&) override { ++ons; }
    void handleNoteOff (const juce::MidiMessage&) override { ++offs; }
    int ons = 0, offs = 0;
};

// A learner whose accept is driven from the message thread only; it records where it ran.
struct RecordingCreator : MidiModulationConnectionCreator
{
    using MidiModulationConnectionCreator::MidiModulationConnectionCreator;
    void accept() override
    {
        ++accepts;
        // Once false the flag stays false, so a single call from another thread is enough to fail
        // the test.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        MidiModulationConnectionCreator::accept();
    }
    int accepts = 0;
    bool onMessageThread = true;
};

// Gives the events rising sample positions, so the buffer keeps the order of the numbers and the
// last one listed is the last one heard.
juce::MidiBuffer controllers (std::initializer_list<int> numbers)
{
    juce::MidiBuffer b;
    int t = 0;
    for (auto n : numbers)
        b.addEvent (juce::MidiMessage::controllerEvent (1, n, 10), t++);
    return b;
}
} // namespace

// The wheel's centre is 8192. Above it, bend up gets w - 8192; below it, bend down gets 8192 - w.
// The centre itself sets both to 0.
TEST (MidiHub, PitchWheelSetsTheBendsByHalf)
{
    MidiRig rig;
    auto& up = *rig.set().getBendUp();
    auto& down = *rig.set().getBendDown();
    const auto wheel = [&] (int w) { rig.hub.applyEvent (juce::MidiMessage::pitchWheel (1, w)); };

    up.setIndex (5);
    down.setIndex (5);
    wheel (8192);
    EXPECT_EQ (up.getIndex(), 0);
    EXPECT_EQ (down.getIndex(), 0);

    // 77 is a marker: a wheel position in the lower half must leave the bend up index untouched.
    up.setIndex (77);
    wheel (0);
    EXPECT_EQ (down.getIndex(), 8192);
    EXPECT_EQ (up.getIndex(), 77);

    wheel (16383);
    EXPECT_EQ (up.getIndex(), 8191);

    // Crossing the centre in one jump keeps the older half's index: 12000 gives up 3808, then 4000
    // gives down 4192 while up stays at 3808.
    wheel (12000);
    wheel (4000);
    EXPECT_EQ (up.getIndex(), 3808);
    EXPECT_EQ (down.getIndex(), 4192);

    // Both tables are filled to their last entries from maps of the same sizes.
    EXPECT_EQ (up.getTableSize(), 8192);
    // The lower half reaches index 8192 at wheel 0, but the upper half ends at 8191 at wheel
    // 16383, so the down table needs one entry more.
    EXPECT_EQ (down.getTableSize(), 8193);
    EXPECT_FLOAT_EQ ((float)down.getTableValue (8192), (float)down.getValueMap().getTable()[8192]);
    EXPECT_FLOAT_EQ ((float)up.getTableValue (8191), (float)up.getValueMap().getTable()[8191]);
    EXPECT_GT (down.getTableValue (8192), down.getTableValue (8191));
}

TEST (MidiHub, ListenersSeeSilentNoteOnsAsNoteOffs)
{
    MidiRig rig;
    CountingListener listener (&rig.hub);
    // Registered with the hub but never switched on: construction alone must not deliver events.
    CountingListener deaf (&rig.hub);
    listener.setListening (true);

    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)0), 1);
    b.addEvent (juce::MidiMessage::noteOff (1, 60), 2);
    rig.hub.dispatchMidi (b);

    EXPECT_EQ (listener.ons, 1);
    // Two note-offs from one real note-off and one note-on of velocity 0.
    EXPECT_EQ (listener.offs, 2);
    EXPECT_EQ (deaf.ons + deaf.offs, 0);
}

TEST (MidiHub, NotesSetKeyAndVelocityAndDriveTheMonoEnvelopes)
{
    MidiRig rig;
    EnvelopeList envelopes;
    auto* envelope = dynamic_cast<FlexibleEnvelope*> (envelopes.createNewItem (nullptr));
    envelope->moveToList (&envelopes, -1, nullptr);
    envelopes.prepare (256, 48000.0);
    // The envelope list has to be in the context before the parameter is made from it and
    // connected to an envelope.
    rig.context.addSourceList (&envelopes);
    auto p = rig.makeParameter();
    ASSERT_NE (p->createConnection (envelope, 0, nullptr), nullptr);
    // The note below can start the mono renderer only if the envelope has a mono connection, so
    // this is checked first.
    ASSERT_FALSE (envelope->getMonoConnections().isEmpty());

    rig.hub.applyEvent (juce::MidiMessage::noteOn (1, 30, (juce::uint8)100), &envelopes);
    EXPECT_EQ (rig.set().getKey()->getIndex(), 30);
    EXPECT_EQ (rig.set().getVelocity()->getIndex(), 100);
    EXPECT_FALSE (envelope->getMonoRenderer().isFinished());

    // A silent note-on is a note-off: key and velocity keep their index.
    rig.hub.applyEvent (juce::MidiMessage::noteOn (2, 50, (juce::uint8)0), &envelopes);
    EXPECT_EQ (rig.set().getKey()->getIndex(), 30);
    EXPECT_EQ (rig.set().getVelocity()->getIndex(), 100);

    // The editor's queue joins the next block at offset 0, once.
    rig.hub.getStats().addPendingEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)90));
    juce::MidiBuffer block;
    block.addEvent (juce::MidiMessage::noteOff (1, 36), 100);
    rig.hub.takePendingMidi (block, 256);
    // The block's own note-off at 100 plus the queued note-on make two events. The second call
    // finds the queue empty and must leave the count at two.
    ASSERT_EQ (block.getNumEvents(), 2);
    EXPECT_EQ ((*block.begin()).samplePosition, 0);
    rig.hub.takePendingMidi (block, 256);
    EXPECT_EQ (block.getNumEvents(), 2);

    // The envelope list was declared after the rig and dies before it, so the connection and the
    // context's link to the list are removed here, not left to the rig's destructor.
    p->removeAllConnections (nullptr);
    rig.context.detachFrom (rig.context);
}

// Learn may stop listening on the audio thread; beyond the few slots juce::Array keeps, its removal
// would free storage there.
TEST (MidiHub, StartingAndStoppingToListenNeverAllocates)
{
    MidiRig rig;
    std::vector<std::unique_ptr<CountingListener>> listeners;
    for (int i = 0; i < 20; ++i)
        listeners.push_back (std::make_unique<CountingListener> (&rig.hub));
    // Room for every registered listener exists before any of them listens, so switching on later
    // needs no new storage.
    EXPECT_GE (rig.hub.getListeningCapacity(), rig.hub.getNumListeners());

    {
        // The counter opens after the listeners are built, because registering them may allocate.
        // Three full passes check that switching off doesn't give the storage back either.
        AllocationCounter counter;
        for (int pass = 0; pass < 3; ++pass)
        {
            for (auto& l : listeners)
                l->setListening (true);
            for (auto& l : listeners)
                l->setListening (false);
        }
        // Leaves the ten listeners with even positions on, which the dispatch below then tells
        // apart from the odd ones.
        for (size_t i = 0; i < listeners.size(); i += 2)
            listeners[i]->setListening (true);
        EXPECT_EQ (counter.getCount(), 0);
    }

    EXPECT_EQ (rig.hub.getNumListening(), 10);
    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    rig.hub.dispatchMidi (b);
    for (size_t i = 0; i < listeners.size(); ++i)
        EXPECT_EQ (listeners[i]->ons, i % 2 == 0 ? 1 : 0) << i;
}

// The quitter sits in the middle on purpose. If its removal shifted the listeners behind it during
// the loop, the fourth could be skipped, so each count must be exactly 1 after the first dispatch.
TEST (MidiHub, AListenerThatStopsInsideItsCallLeavesTheOthersHearingOnce)
{
    struct Quitter : CountingListener
    {
        using CountingListener::CountingListener;
        void handleNoteOn (const juce::MidiMessage& m) override
        {
            CountingListener::handleNoteOn (m);
            setListening (false);
        }
    };

    MidiRig rig;
    CountingListener first (&rig.hub), second (&rig.hub);
    Quitter quitter (&rig.hub);
    CountingListener fourth (&rig.hub), last (&rig.hub);
    std::vector<CountingListener*> all{&first, &second, &quitter, &fourth, &last};
    for (auto* l : all)
        l->setListening (true);

    juce::MidiBuffer b;
    b.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    rig.hub.dispatchMidi (b);
    for (auto* l : all)
        EXPECT_EQ (l->ons, 1);
    EXPECT_FALSE (quitter.isListening());

    // The second dispatch shows that the stop took effect: the quitter stays at 1 while the others
    // reach 2.
    rig.hub.dispatchMidi (b);
    for (auto* l : all)
        EXPECT_EQ (l->ons, l == &quitter ? 1 : 2);
}

TEST (MidiHub, ListenersOutlivingTheSenderAreInert)
{
    auto hub = std::make_unique<MidiRemoteHub>();
    CountingListener listener (hub.get());
    listener.setListening (true);
    EXPECT_TRUE (listener.isListening());
    // Destroying the hub must clear the listener's link to it. Afterwards it reports that it is
    // not listening, and switching it on, or destroying it at the end, must not touch the hub.
    hub.reset();
    EXPECT_FALSE (listener.isListening());
    listener.setListening (true);
}

TEST (MidiHub, AllNotesAndAllSoundOffNeverReachControllers)
{
    MidiRig rig;
    // In MIDI, controller numbers 120 and 123 mean all sound off and all notes off. A source can
    // still be made and connected for them, but the value 100 must leave the connection's index at
    // 0.
    for (int n : {120, 123})
    {
        auto p = rig.makeParameter();
        auto* c = rig.connect (*p, rig.set().getOrCreateController (n));
        ASSERT_NE (c, nullptr);
        rig.controller (n, 100);
        EXPECT_EQ (c->getCurrentIndex(), 0) << n;
    }
}

TEST (MidiHub, EncoderModeStepsEachConnectionWithinItsTable)
{
    MidiRig rig;
    auto* source = rig.set().getOrCreateController (10);
    source->setMode (ControllerModulationSource::encoderMode);
    auto p = rig.makeParameter ("a");
    auto q = rig.makeParameter ("b");
    auto* atZero = rig.connect (*p, source);
    auto* atTop = rig.connect (*q, source);
    atTop->setIndex (127);

    // 65 steps up by one, 64 and 0 step down by one. The connection at 0 stays at 0 on the first
    // step down, and the one at the top goes 127, 126, 127 and then stays at 127, so each is held
    // within 0..127 on its own.
    const struct
    {
        int value, zeroAfter, topAfter;
    } steps[] = {{64, 0, 126}, {65, 1, 127}, {65, 2, 127}, {0, 1, 126}};

    for (const auto& s : steps)
    {
        rig.controller (10, s.value);
        EXPECT_EQ (atZero->getCurrentIndex(), s.zeroAfter) << s.value;
        EXPECT_EQ (atTop->getCurrentIndex(), s.topAfter) << s.value;
    }

    // Encoder steps move only the connections; the source has no position of its own to share
    // between them.
    EXPECT_EQ (source->getIndex(), 0);
}

TEST (MidiControllers, NamesAndStoredForm)
{
    MidiRig rig;
    auto* volume = rig.set().getOrCreateController (7);
    EXPECT_EQ (volume->getName(), "Volume (coarse)");
    // A controller without a known name falls back to "CC:" and its number. Asking again for 7
    // returns the existing source, not a second one.
    EXPECT_EQ (rig.set().getOrCreateController (20)->getName(), "CC:20");
    EXPECT_EQ (rig.set().getOrCreateController (7), volume);

    juce::XmlElement parent ("p");
    volume->addToXml (&parent, XmlFlags::fullState);
    auto* e = parent.getChildByName ("controllermodulationsource");
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getStringAttribute ("id"), "cc7");
    EXPECT_EQ (e->getStringAttribute ("ccno"), "7");
    EXPECT_EQ (e->getStringAttribute ("name"), "Volume (coarse)");
    EXPECT_NE (e->getChildByName ("velomap"), nullptr);

    // A damaged number is bounded before it becomes a controller.
    e->setAttribute ("ccno", 300);
    // The element is copied because the parent XML still owns the original, and addChildElement
    // takes ownership of what it gets.
    juce::XmlElement state ("classicmidimodulationsources");
    state.addChildElement (new juce::XmlElement (*e));
    rig.set().readXml (&state, XmlFlags::fullState, nullptr);
    // Reading replaces the controllers: 7 is gone, since the state doesn't name it, and 300 was
    // limited to 127. That leaves the four fixed sources plus one.
    EXPECT_EQ (rig.set().findController (7), nullptr);
    ASSERT_NE (rig.set().findController (127), nullptr);
    EXPECT_EQ (rig.set().findController (127)->getControllerNumber(), 127);
    EXPECT_EQ (rig.hub.getNumSources(), 5);
}

TEST (MidiControllers, OwnCurveMapGivesIndexOver128AtOnce)
{
    MidiRig rig;
    auto p = rig.makeParameter();
    auto* c = rig.connect (*p, rig.set().getOrCreateController (1));

    // With the own map off, the value comes from the source's table at the same index.
    rig.controller (1, 96);
    EXPECT_FLOAT_EQ (c->value, (float)rig.set().findController (1)->getTableValue (96));

    // Switched at index 96: the connection's own index, not the source's 0.
    c->getOwnMap().setMode (VeloMap::curveMode);
    EXPECT_NEAR (c->value, 96.0 / 128.0, 1e-6);

    // The own curve map divides by 128, not 127: index 64 gives 0.5 and the top index 127 gives
    // 0.9921875, so it never reaches 1.
    for (int k : {0, 1, 64, 127})
    {
        rig.controller (1, k);
        EXPECT_NEAR (c->value, k / 128.0, 1e-6) << k;
    }

    // Switching the own map off recomputes the value at once from the index in use, 127, without a
    // new event.
    c->getOwnMap().setMode (VeloMap::disabledMode);
    EXPECT_FLOAT_EQ (c->value, (float)rig.set().findController (1)->getTableValue (127));
}

TEST (MidiLearn, LastControllerIsLearnedOnceFromTheMessageThread)
{
    MidiRig rig;
    auto p = rig.makeParameter();
    RecordingCreator learner (&rig.hub, p.get());
    learner.setHistory (&rig.history, nullptr);

    // "Ok" before any controller leaves everything as it is.
    learner.accept();
    EXPECT_FALSE (learner.isClosed());
    EXPECT_EQ (learner.getText(), "waiting for input...");

    juce::MidiBuffer notes;
    // The learner must ignore notes; only controllers count as input.
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 0);
    rig.hub.dispatchMidi (notes);
    rig.hub.dispatchMidi (controllers ({74, 1}));
    // The learner's text is updated on the message thread, so messages are pumped before it is
    // read. Of 74 and 1 the later one wins.
    pumpMessages (60);
    EXPECT_EQ (learner.getText(), "Modulation Wheel (coarse)");

    learner.accept();
    EXPECT_TRUE (learner.isClosed());
    auto* source = rig.set().findController (1);
    ASSERT_NE (source, nullptr);
    // Merely hearing a controller creates no source. Only the accepted one gets one, so 74 must
    // not exist.
    EXPECT_EQ (rig.set().findController (74), nullptr);
    EXPECT_NE (p->findConnection (source, 0), nullptr);

    // A second learn of the same controller reuses its source and makes no second connection.
    EXPECT_FALSE (MidiModulationConnectionCreator::learn (rig.hub, *p, 1, &rig.history, nullptr));
    EXPECT_EQ (rig.hub.getNumSources(), 5);
    EXPECT_EQ (rig.list.size(), 1);

    auto q = rig.makeParameter ("other");
    RecordingCreator automatic (&rig.hub, q.get());
    automatic.getAutoAccept().setValue (1.0);
    // Several events may arrive before the message thread runs. They must lead to one accept, and
    // the event after it must not cause another, since the learner is closed by then.
    rig.hub.dispatchMidi (controllers ({1, 1, 1, 1}));
    pumpMessages (60);
    rig.hub.dispatchMidi (controllers ({1}));
    pumpMessages (60);

    EXPECT_EQ (automatic.accepts, 1);
    EXPECT_TRUE (automatic.onMessageThread);
    EXPECT_TRUE (automatic.isClosed());
    EXPECT_EQ (rig.hub.getNumSources(), 5);
    EXPECT_EQ (q->findConnection (source, 0) != nullptr, true);
}

TEST (MidiLearn, UndoKeepsTheSourceAndRedoReconnectsIt)
{
    MidiRig rig;
    auto p = rig.makeParameter();
    rig.history.beginNewTransaction ("before");
    ASSERT_TRUE (MidiModulationConnectionCreator::learn (rig.hub, *p, 74, &rig.history, nullptr));
    // Learning opens its own transaction even though one was just begun, so a single undo takes
    // back the learning alone.
    EXPECT_EQ (rig.history.getCurrentTransactionName(), "learn controller");

    auto* source = rig.set().findController (74);
    ASSERT_NE (source, nullptr);

    // Undo removes the connection but keeps the source object, so redo can connect to the same
    // pointer. A source removed here would leave redo with nothing to attach to.
    rig.history.undo();
    EXPECT_EQ (rig.set().findController (74), source);
    EXPECT_FALSE (source->hasConnections());
    EXPECT_FALSE (p->hasConnections());

    rig.history.redo();
    EXPECT_EQ (rig.set().findController (74), source);
    auto* c = dynamic_cast<MidiModulationConnection*> (p->findConnection (source, 0));
    ASSERT_NE (c, nullptr);
    rig.controller (74, 33);
    EXPECT_EQ (c->getCurrentIndex(), 33);
}

TEST (MidiControllers, DeletingTheLastConnectionTrashesTheSourceUndoably)
{
    MidiRig rig;
    auto p = rig.makeParameter ("a");
    auto q = rig.makeParameter ("b");
    auto* source = rig.set().getOrCreateController (11);
    auto* first = rig.connect (*p, source, &rig.history);
    auto* second = rig.connect (*q, source, &rig.history);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Each removal gets its own transaction, so that they can be undone one by one.
    rig.history.beginNewTransaction ("remove one");
    first->removeToTrash (&rig.history);
    EXPECT_EQ (rig.set().findController (11), source);
    EXPECT_TRUE (source->hasConnections());

    rig.history.beginNewTransaction ("remove last");
    second->removeToTrash (&rig.history);
    EXPECT_EQ (rig.set().findController (11), nullptr);
    // The source is moved to the trash, not deleted. That keeps both it and the connection alive,
    // and undo brings back the same objects, not copies.
    EXPECT_TRUE (List::isTrashList (source->getCurrentList()));

    rig.history.undo();
    EXPECT_EQ (rig.set().findController (11), source);
    EXPECT_EQ (q->findConnection (source, 0), second);
    rig.controller (11, 90);
    EXPECT_EQ (second->getCurrentIndex(), 90);

    rig.history.redo();
    EXPECT_EQ (rig.set().findController (11), nullptr);
    EXPECT_FALSE (q->hasConnections());

    // The first undo takes back the repeated "remove last", the second "remove one", so both
    // original connections are on the source again.
    rig.history.undo();
    rig.history.undo();
    EXPECT_EQ (p->findConnection (source, 0), first);
    EXPECT_EQ (source->getConnections().size(), 2);
}

TEST (MidiControllers, TrashingSourcesWithTwoConnectionsIsSafe)
{
    const auto withTwoConnections = [] (MidiRig& rig, SimpleParameter& p, SimpleParameter& q)
    {
        auto* source = rig.set().getOrCreateController (21);
        rig.connect (p, source, &rig.history);
        rig.connect (q, source, &rig.history);
        // Separates the setup from the removal: one undo must restore the source with both
        // connections, not undo the connecting too.
        rig.history.beginNewTransaction ("act");
        return source;
    };

    // Three routes to the same result: 0 reads a preset state that lists no controllers, 1 clears
    // the set, 2 trashes the source directly.
    for (int way = 0; way < 3; ++way)
    {
        MidiRig rig;
        auto p = rig.makeParameter ("a");
        auto q = rig.makeParameter ("b");
        auto* source = withTwoConnections (rig, *p, *q);

        if (way == 0)
        {
            juce::XmlElement state ("classicmidimodulationsources");
            rig.set().readXml (&state, XmlFlags::preset, &rig.history);
        }
        else if (way == 1)
        {
            rig.set().clear (&rig.history);
        }
        else
        {
            source->removeToTrash (&rig.history);
        }

        EXPECT_EQ (rig.set().findController (21), nullptr) << way;
        EXPECT_FALSE (p->hasConnections()) << way;
        // The source and its two connections, each in the trash exactly once. Trashing the last
        // connection also trashes its source, so a second entry for the source would show up here.
        EXPECT_EQ (rig.history.getTrashList().size(), 3) << way;

        rig.history.undo();
        EXPECT_EQ (rig.set().findController (21), source) << way;
        EXPECT_EQ (source->getConnections().size(), 2) << way;
        // After the redo the connections are in the trash again, and the parameters they pointed
        // to are destroyed before the rig.
        rig.history.redo();
        p.reset();
        q.reset();
    }
}

TEST (MidiLearn, CreateSourceHandsTheLearnerToTheHook)
{
    struct Hub : MidiRemoteHub
    {
        void showLearner (std::unique_ptr<MidiModulationConnectionCreator> l, juce::Component*) override
        {
            shown = std::move (l);
            ++calls;
        }
        std::unique_ptr<MidiModulationConnectionCreator> shown;
        int calls = 0;
    };

    Hub hub;
    SimpleParameter p ("x", 0.0, 1.0, 0.0);
    // Index 1 offers nothing, so the hook isn't called. Index 0 also returns null, but hands over
    // a learner, because the source can't exist until a controller has been chosen.
    EXPECT_EQ (hub.createSource (1, &p, nullptr), nullptr);
    EXPECT_EQ (hub.calls, 0);
    EXPECT_EQ (hub.createSource (0, &p, nullptr), nullptr);
    ASSERT_NE (hub.shown, nullptr);
    EXPECT_TRUE (hub.shown->isListening());
    EXPECT_EQ (hub.getFactoryName(), "controller");
    // Only the fixed sources: showing a learner adds none.
    EXPECT_EQ (hub.getNumSources(), 4);
}

TEST (MidiControllers, ConnectionsFollowTheSourceAndTheTargetKind)
{
    MidiRig rig;
    auto* velocity = rig.set().getVelocity();
    auto mono = rig.makeParameter ("mono");
    auto poly = rig.makeParameter ("poly");
    poly->setPolyphonic (true);

    auto* toMono = rig.connect (*mono, velocity);
    auto* toPoly = rig.connect (*poly, velocity);
    // The same source gives a plain mono connection or a voice-constant one, depending on whether
    // the target is polyphonic when it is connected. So setPolyphonic has to come first.
    EXPECT_FALSE (toMono->isVoiceConstant());
    EXPECT_TRUE (toPoly->isVoiceConstant());
    EXPECT_FALSE (toPoly->isPoly());

    for (int v : {1, 64, 127})
    {
        velocity->setIndex (v);
        EXPECT_FLOAT_EQ (toMono->value, (float)velocity->getTableValue (v)) << v;
        EXPECT_EQ (toPoly->getCurrentIndex(), v);
    }

    // Connections store the identifier and find the fixed source by it after a restart.
    juce::XmlElement saved ("p");
    mono->addToParentXml (saved, XmlFlags::fullState);
    EXPECT_EQ (saved.getFirstChildElement()->toString().contains ("sourceid=\"velocity\""), true);
    mono->removeAllConnections (nullptr);
    poly->removeAllConnections (nullptr);

    // A new parameter, not the old one, so the connection found below can only come from the
    // stored XML.
    auto reread = rig.makeParameter ("mono");
    reread->restoreFromParentXml (saved, XmlFlags::fullState, nullptr);
    EXPECT_NE (reread->findConnection (velocity, 0), nullptr);
    reread->removeAllConnections (nullptr);
}

TEST (MidiControllers, ReadingKeepsFixedSourcesAndRenewsControllers)
{
    MidiRig rig;
    auto* key = rig.set().getKey();
    auto* old = rig.set().getOrCreateController (74);

    juce::XmlElement state ("classicmidimodulationsources");
    rig.set().writeXml (&state, XmlFlags::fullState);
    // The fixed sources are written first, starting with bendUp, and the controller last, which
    // makes child 4 the one for controller 74.
    ASSERT_EQ (state.getNumChildElements(), 5);
    EXPECT_EQ (state.getChildElement (0)->getStringAttribute ("id"), "bendUp");

    // A second child for the same number configures the same source; the later one wins.
    auto* again = new juce::XmlElement (*state.getChildElement (4));
    again->setAttribute ("encodermode", 1);
    state.addChildElement (again);

    // Fixed sources are configured in place and keep their address, while controllers are made
    // anew, so pointers to them must be looked up again after a read. Two children for 74 still
    // give one source, five in all.
    rig.set().readXml (&state, XmlFlags::fullState, nullptr);
    EXPECT_EQ (rig.set().getKey(), key);
    EXPECT_EQ (rig.hub.getNumSources(), 5);
    auto* renewed = rig.set().findController (74);
    ASSERT_NE (renewed, nullptr);
    EXPECT_NE (renewed, old);
    EXPECT_EQ (renewed->getMode(), ControllerModulationSource::encoderMode);
}
