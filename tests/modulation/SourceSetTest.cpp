/*
 * Exercises the classic set of modulation sources, from the envelope follower's coefficients to
 * saving, undo and the audio slice. Tests of the set build a rig that holds a frame, a history and
 * the set, add sources to its lists and connect parameters made by the rig to them. State then
 * travels through XML into a second rig, or MIDI and a play position travel through the hub and
 * the set while allocations are counted. Tests that leave connections on their parameters remove
 * them before the parameters and the rig are destroyed.
 */
#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/modulation/ClassicModulationSources.h"
#include "Orbolib/modulation/MidiLearner.h"
#include "Orbolib/modulation/MidiModulationConnection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct SetRig
{
    // Runs before a test can make a parameter, so the modulation info given to setFrom belongs to
    // a set whose lists are already registered.
    SetRig() { set.registerSourceLists(); }

    std::unique_ptr<SimpleParameter> makeParameter (const juce::String& name)
    {
        auto p = std::make_unique<SimpleParameter> (name, 0.0, 1.0, 0.5);
        p->setFrom (set.getModulationInfo());
        return p;
    }

    // Creating and placing are two steps: the list makes an item of its own kind, then the item is
    // moved into the list. With -1 it goes to the end, so two LFOs added in turn are read back as
    // sources 0 and 1. No history is passed, so a later undo does not take the source away.
    template <class List> ModulationSource* add (List& list)
    {
        auto* s = dynamic_cast<ModulationSource*> (list.createNewItem (nullptr));
        s->moveToList (&list, -1, nullptr);
        return s;
    }

    // The set keeps to this frame, so the frame is declared first: members are destroyed in
    // reverse order and the frame outlives the set.
    OrboFrame frame;
    OrboHistory history;
    ClassicModulationSources set{&frame};
};
} // namespace

TEST (EnvelopeFollower, CoefficientsFollowRateAndTimes)
{
    EnvelopeFollowerModulationSource follower;
    follower.prepare (256, 48000.0);
    // The divisors are times in frames at 48 kHz: 4.8 frames are 0.1 ms of attack and 1920 frames
    // are 40 ms of release.
    EXPECT_DOUBLE_EQ (follower.getAttackCoefficient(), 1.0 - std::exp (-1.0 / 4.8));
    EXPECT_DOUBLE_EQ (follower.getReleaseCoefficient(), 1.0 - std::exp (-1.0 / 1920.0));
    EXPECT_GE (follower.buffer.size, 256);
    EXPECT_EQ (follower.getInputFrame().getDoubles()[0], 0.0);

    // With no attack time the coefficient must be exactly 1, the limit of 1 - exp (-1 / n) as n
    // falls to 0.
    follower.getAttack().setValue (0.0);
    EXPECT_EQ (follower.getAttackCoefficient(), 1.0);

    follower.getChannel().setValue (3.0);
    follower.getRelease().setValue (2.0);
    follower.getGain().setValue (-6.0);
    juce::XmlElement parent ("p");
    follower.addToXml (&parent, XmlFlags::preset);

    EnvelopeFollowerModulationSource restored;
    restored.loadFromXml (&parent, XmlFlags::preset, nullptr);
    EXPECT_EQ (restored.getChannel().getText(), "all");
    EXPECT_DOUBLE_EQ (restored.getRelease().getValue(), 2.0);
    EXPECT_DOUBLE_EQ (restored.getGain().getValue(), -6.0);
    // Zero differs from the attack a new follower starts with, so finding it here shows that it
    // came from the XML.
    EXPECT_DOUBLE_EQ (restored.getAttack().getValue(), 0.0);
}

// The "create new source" entry of each list shows the list's own icon, not its menu text.
TEST (SourceSet, NewSourceEntriesShowTheirListsIcons)
{
    SetRig rig;
    const std::pair<ModulationSourceFactory*, const char*> cases[] = {
        {&rig.set.getLFOList(), "lfo"},
        {&rig.set.getEnvelopeList(), "envelope"},
        {&rig.set.getFollowerList(), "envelopefollower"},
        {&rig.set.getMidiRemoteHub(), "midi"},
    };
    for (const auto& [factory, icon] : cases)
    {
        SCOPED_TRACE (icon);
        EXPECT_EQ (factory->getIconName(), icon) << "menu text: " << factory->getMenuName();
    }
}

TEST (SourceSet, ViewAndClearing)
{
    SetRig rig;
    auto& lfos = rig.set.getLFOList();
    auto& envelopes = rig.set.getEnvelopeList();
    auto* lfo1 = rig.add (lfos);
    auto* lfo2 = rig.add (lfos);
    auto* env1 = rig.add (envelopes);
    rig.add (envelopes);
    rig.add (envelopes);
    rig.add (rig.set.getFollowerList());
    // The follower and this controller are there to be left out of the count: the view has 2 LFOs
    // and 3 envelopes, LFOs first, which makes 5 sources with indices 0 to 4. Index 5 is just past
    // the end and gives null.
    rig.set.getMidiRemoteHub().getMidiSourceSet().getOrCreateController (3);

    EXPECT_EQ (rig.set.getNumSources(), 5);
    EXPECT_EQ (rig.set.getSource (0), lfo1);
    EXPECT_EQ (rig.set.getSource (1), lfo2);
    EXPECT_EQ (rig.set.getSource (2), env1);
    EXPECT_EQ (rig.set.getSource (5), nullptr);

    const auto& lists = rig.set.getModulationInfo().getSourceLists();
    ASSERT_EQ (lists.size(), 5);
    EXPECT_EQ (lists[0], &rig.set.getHostModulationSources());

    // Clearing empties the view of LFOs and envelopes but leaves the host sources and the
    // follower. The hub still reports 4 sources afterwards.
    rig.set.clearSources (&rig.history);
    EXPECT_EQ (rig.set.getNumSources(), 0);
    EXPECT_EQ (rig.set.getMidiRemoteHub().getNumSources(), 4);
    EXPECT_EQ (rig.set.getHostModulationSources().getNumSources(), 64);
    EXPECT_EQ (rig.set.getFollowerList().getNumSources(), 1);
}

// Audio processes the set's connections under the frame's callback lock; their re-evaluations
// take that lock, not a default one that audio never holds.
TEST (SourceSet, ConnectionsChangeUnderTheFramesCallbackLock)
{
    SetRig rig;
    // The locks are compared by address, because two different locks would not exclude each other
    // however alike they are.
    EXPECT_EQ (&rig.set.getModulationList().getProcessingLock(), &rig.frame.getCallbackLock());

    auto p = rig.makeParameter ("cutoff");
    auto* c = p->createConnection (rig.add (rig.set.getLFOList()), 0, nullptr);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (&c->getProcessingLock(), &rig.frame.getCallbackLock());
    p->removeAllConnections (nullptr);
}

TEST (SourceSet, ConnectionsReadBeforeTheirLfoResolve)
{
    // Parameters and sources go to separate trees that outlive the first rig, so the second rig
    // can read them in the awkward order: connections first, the LFO they refer to afterwards.
    juce::XmlElement sources ("instrument");
    juce::XmlElement parameters ("sounds");
    {
        SetRig rig;
        auto* lfo = rig.add (rig.set.getLFOList());
        auto cutoff = rig.makeParameter ("cutoff");
        ASSERT_NE (cutoff->createConnection (lfo, 0, nullptr), nullptr);
        auto pitch = rig.makeParameter ("pitch");
        ASSERT_NE (pitch->createConnection (
                       rig.set.getMidiRemoteHub().getMidiSourceSet().getOrCreateController (74), 0, nullptr),
                   nullptr);
        cutoff->addToParentXml (parameters, XmlFlags::fullState);
        pitch->addToParentXml (parameters, XmlFlags::fullState);
        rig.set.writeXml (&sources, XmlFlags::fullState);
        cutoff->removeAllConnections (nullptr);
        pitch->removeAllConnections (nullptr);
    }

    SetRig rig;
    auto cutoff = rig.makeParameter ("cutoff");
    auto pitch = rig.makeParameter ("pitch");
    cutoff->restoreFromParentXml (parameters, XmlFlags::fullState, nullptr);
    pitch->restoreFromParentXml (parameters, XmlFlags::fullState, nullptr);
    // The LFO list is still empty here, so the connection has nothing to attach to and has to
    // wait. Reading the sources below must complete it without the parameter being restored again.
    EXPECT_FALSE (cutoff->hasConnections());

    rig.set.readXml (&sources, XmlFlags::fullState, nullptr);
    ASSERT_EQ (rig.set.getLFOList().getNumSources(), 1);
    EXPECT_NE (cutoff->findConnection (rig.set.getLFOList().getSource (0), 0), nullptr);
    // findController does not create what it fails to find, so controller 74 must already exist
    // for this to pass.
    EXPECT_NE (pitch->findConnection (rig.set.getMidiRemoteHub().getMidiSourceSet().findController (74), 0),
               nullptr);
    cutoff->removeAllConnections (nullptr);
    pitch->removeAllConnections (nullptr);
}

TEST (SourceSet, APreparedSliceAllocatesNothing)
{
    SetRig rig;
    auto& hub = rig.set.getMidiRemoteHub();
    auto* lfo = dynamic_cast<LFO*> (rig.add (rig.set.getLFOList()));
    rig.add (rig.set.getEnvelopeList());

    std::vector<std::unique_ptr<SimpleParameter>> targets;
    for (int i = 0; i < 4; ++i)
        targets.push_back (rig.makeParameter ("p" + juce::String (i)));

    targets[0]->createConnection (lfo, 0, nullptr);
    targets[1]->createConnection (hub.getMidiSourceSet().getOrCreateController (1), 0, nullptr);
    targets[2]->createConnection (hub.getMidiSourceSet().getBendUp(), 0, nullptr);
    targets[3]->createConnection (rig.set.getEnvelopeList().getSource (0), 0, nullptr);

    // The learner is built on the hub's sender and lives through both rounds, so anything it
    // allocates during a dispatch is counted too.
    MidiLearner learner (&hub.getSender());
    // Prepares for 512 frames while the rounds below process 256, so the slice fits within what
    // was announced.
    rig.set.prepare (512, 48000.0);

    // The buffer, the voice and the position are built before a counter exists; otherwise their
    // own allocations would be charged to the slice.
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 20);

    std::unique_ptr<ModulationSourceRenderer> voice (lfo->createRenderer());
    voice->start();
    const auto position = []
    {
        juce::AudioPlayHead::PositionInfo p;
        p.setBpm (120.0);
        p.setPpqPosition (1.5);
        return p;
    }();

    // Round 0 is the first slice after prepare and catches buffers that are made on first use.
    // Round 1 repeats it with the same events and catches allocations that come with repetition.
    for (int round = 0; round < 2; ++round)
    {
        AllocationCounter counter;
        hub.dispatchMidi (midi);
        // getMessage builds a MidiMessage for each event. Messages as short as these are stored
        // inside the object, so the loop itself takes nothing from the heap.
        for (const auto m : midi)
            hub.applyEvent (m.getMessage());

        rig.set.processBlock (256, position);
        voice->render (256, 0, &position);
        EXPECT_EQ (counter.getCount(), 0) << round;
    }

    // Shows that the slice did real work, as an idle one would also allocate nothing. Target 1
    // hangs on controller 1, which was sent 90; the wheel's 12000 lies 3808 above its centre of
    // 8192.
    auto* c = dynamic_cast<MidiModulationConnection*> (targets[1]->getConnections()[0]);
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (c->getCurrentIndex(), 90);
    EXPECT_EQ (hub.getMidiSourceSet().getBendUp()->getIndex(), 12000 - 8192);

    for (auto& t : targets)
        t->removeAllConnections (nullptr);
}

// Both ways must remove a controller that two parameters share, and one undo must bring back the
// controller with both connections.
TEST (SourceSet, PresetLoadAndClearingThroughTheHistoryTrashControllersOnce)
{
    for (int way = 0; way < 2; ++way)
    {
        SetRig rig;
        auto& midi = rig.set.getMidiRemoteHub().getMidiSourceSet();
        auto a = rig.makeParameter ("a");
        auto b = rig.makeParameter ("b");
        auto* source = midi.getOrCreateController (5);
        a->createConnection (source, 0, &rig.history);
        b->createConnection (source, 0, &rig.history);
        rig.add (rig.set.getLFOList());

        // Starts a new transaction so that the undo below reverts the load or the clearing alone.
        // The two connections were recorded before it and therefore stay.
        rig.history.beginNewTransaction ("load");
        if (way == 0)
        {
            // The preset has an empty element for the MIDI sources and none for the LFOs.
            // Controller 5 therefore goes, while the LFO list keeps its one source.
            juce::XmlElement preset ("instrument");
            preset.createNewChildElement ("classicmidimodulationsources");
            rig.set.readXml (&preset, XmlFlags::preset, &rig.history);
            EXPECT_EQ (rig.set.getLFOList().getNumSources(), 1);
        }
        else
        {
            rig.set.clearSources (&rig.history);
            EXPECT_EQ (rig.set.getLFOList().getNumSources(), 0);
        }

        EXPECT_EQ (midi.findController (5), nullptr) << way;
        EXPECT_FALSE (a->hasConnections() || b->hasConnections()) << way;

        rig.history.undo();
        // Comparing with the old pointer demands the same object back, not a new controller 5. The
        // next line also reads through that pointer.
        EXPECT_EQ (midi.findController (5), source) << way;
        EXPECT_EQ (source->getConnections().size(), 2) << way;

        a->removeAllConnections (nullptr);
        b->removeAllConnections (nullptr);
    }
}
