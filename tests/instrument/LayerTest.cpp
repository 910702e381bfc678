/*
 * Exercises SoundSetup layers against a fake instrument: how their voice pools fill, how notes
 * start and stop, what undo brings back and in which order the parts may be destroyed. LayerRig
 * does the usual set-up, linking a layer to a voice group, putting it in a list and waiting for
 * its pool. Notes then go through triggerLayer() and releaseLayer() into the group, and render()
 * moves the audio side on by hand. Refills, deferred deletions and change messages come later on
 * the message thread, so tests pump messages before checking them.
 */
#include "LayerFakes.h"

#include "AllocationCounter.h"
#include "TestHelpers.h"
#include "fx/ChainTestTypes.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/GuardedReader.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioPlayHead::PositionInfo noTransport()
{
    return {};
}

// The instrument is declared before the list because the list is built from it. Members are
// destroyed in reverse, so the list and its layers go while the instrument they refer to still
// exists. Tests that need another order build the parts themselves.
struct LayerRig
{
    LayerRig()
        : layers (instrument)
    {
    }

    // The group is linked before the layer joins a list: with no group to size the pool, the
    // target would be 0 and the wait below would pass on an empty one. The list takes over the raw
    // layer, so callers keep the pointer without deleting it. Passing an undo manager makes
    // joining the list a step that can be undone.
    SoundSetup* addLayer (SoundSetups* list = nullptr, juce::UndoManager* um = nullptr)
    {
        auto* layer = new SoundSetup (instrument);
        layer->getVoiceGroupLink().setItem (&instrument.group(), nullptr);
        List* target = list;
        if (target == nullptr)
            target = &layers;
        layer->moveToList (target, -1, um);
        // The pool fills at the notifier's next poll, outside every lock.
        EXPECT_TRUE (pumpUntil ([&] { return layer->getPoolSize() == layer->getTargetPoolSize(); }, 5000));
        return layer;
    }

    void render (int n = 64) { instrument.groups.renderVoiceGroups (0, n, noTransport(), true); }

    FakeInstrument instrument;
    TestLayerList layers;
};

int linkedSends (SoundSetup& layer)
{
    return layer.getLayerFX().getSends().size();
}
} // namespace

// The pool is twice the larger of two limits, that of the layer's own group and that of the pad's,
// and stops at 256. With limits 20 and 100 that gives 200; with 5 alone it gives 10. Each step
// starts from the links and limits left by the one before, so they can't be reordered.
TEST (Layer, PoolHoldsTwiceTheLimitOnlyWhileLinkedInAPadList)
{
    LayerRig rig;
    rig.instrument.group().setVoiceLimit (5, false);

    // Made as from a template: in no list, so no voices.
    SoundSetup loose (rig.instrument);
    // The group is linked, so the missing list is what leaves the pool empty.
    loose.getVoiceGroupLink().setItem (&rig.instrument.group(), nullptr);
    EXPECT_EQ (loose.getPoolSize(), 0);

    auto* layer = rig.addLayer();
    EXPECT_EQ (layer->getPoolSize(), 10);

    // A link change refills to the new group's limit, outside the lock the link changes under.
    auto& bigger = rig.instrument.addGroup (20);
    layer->getVoiceGroupLink().setItem (&bigger, nullptr);
    // The change empties the pool at once and the fill comes later, so this has to be read before
    // messages are pumped.
    EXPECT_EQ (layer->getPoolSize(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return layer->getPoolSize() == 40; }, 5000));

    // The pad's group counts when it is larger.
    rig.layers.setPadVoiceGroup (&rig.instrument.addGroup (100));
    layer->refillVoices();
    EXPECT_EQ (layer->getPoolSize(), 200);

    // 99999999 stored: the pool stays at its ceiling.
    bigger.setVoiceLimit (99999999, false);
    rig.layers.setPadVoiceGroup (nullptr);
    layer->refillVoices();
    EXPECT_EQ (layer->getPoolSize(), 256);

    // A layer without a group of its own (as read from a preset) is played by the pad's voice: the
    // pad's group sizes its pool; with neither group it has none.
    layer->getVoiceGroupLink().setItem (nullptr, nullptr);
    layer->refillVoices();
    EXPECT_EQ (layer->getPoolSize(), 0);
    rig.layers.setPadVoiceGroup (&rig.instrument.addGroup (3));
    layer->refillVoices();
    EXPECT_EQ (layer->getPoolSize(), 6);
}

TEST (Layer, NoteOnAfterPrepareAndClearAllocatesNothing)
{
    LayerRig rig;
    auto* layer = rig.addLayer();
    rig.layers.prepare (512, 44100.0);
    layer->refillVoices();

    // Preparing and refilling may allocate, so the counter starts after them and sees just the
    // note path. Missed starts are checked as well, since a note that was skipped would also
    // allocate nothing.
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i)
    {
        layer->triggerLayer (60 + i, nullptr);
        rig.render (512);
        layer->releaseLayer (60 + i);
        rig.render (512);
    }
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_EQ (layer->getNumMissedStarts(), 0);
}

// Each rebuild of the pool ends with a message-thread refill, so the next notes allocate nothing.
TEST (Layer, NoteOnAfterAPoolRebuildAllocatesNothing)
{
    enum class Cause
    {
        modulations,
        provider,
        groupLink,
        release
    };
    for (const auto cause : {Cause::modulations, Cause::provider, Cause::groupLink, Cause::release})
    {
        LayerRig rig;
        auto* layer = rig.addLayer();
        auto& other = rig.instrument.addGroup (6);
        rig.layers.prepare (512, 44100.0);
        layer->triggerLayer (30, nullptr); // a voice out while the pool is rebuilt

        switch (cause)
        {
            case Cause::modulations:
                rig.instrument.modulations.notifyListeners();
                break;
            case Cause::provider:
                layer->getProvider().sendSynchronousChangeMessage();
                break;
            case Cause::groupLink:
                layer->getVoiceGroupLink().setItem (&other, nullptr);
                break;
            case Cause::release:
                rig.layers.releaseResources();
                rig.layers.prepare (512, 44100.0);
                break;
        }
        // The target has to be above 0 as well: if target and size were both 0 for a moment during
        // the rebuild, the wait would end before the refill.
        ASSERT_TRUE (pumpUntil (
            [&]
            { return layer->getTargetPoolSize() > 0 && layer->getPoolSize() == layer->getTargetPoolSize(); },
            5000))
            << (int)cause;
        // A voice that is still playing can't be dropped with the old pool, so it is retired and
        // counted. The release case makes no claim about this count.
        if (cause != Cause::release)
            EXPECT_EQ (layer->getNumRetiredVoices(), 1) << "the voice out was retired, " << (int)cause;

        auto* group = layer->getVoiceGroup();
        ASSERT_NE (group, nullptr);
        AllocationCounter counter;
        for (int i = 0; i < 8; ++i)
        {
            layer->triggerLayer (60 + i, nullptr);
            rig.render (512);
            layer->releaseLayer (60 + i);
            rig.render (512);
        }
        const auto allocations = counter.getCount();
        EXPECT_EQ (allocations, 0) << (int)cause;
        EXPECT_EQ (layer->getNumMissedStarts(), 0) << (int)cause;
        // Note 30 started in the instrument's group(). After the groupLink case the layer is
        // linked to the other group, so both are told to release; in the remaining cases they are
        // the same group and the second call meets a slot already released.
        group->releaseNoteSlot (30);
        rig.instrument.group().releaseNoteSlot (30);
        rig.render (512);
    }
}

// The output target is the layer's port only while block processing walks it; only then does
// its latency join the start delay a voice waits out.
TEST (Layer, OutputTargetIsTheWalkedPortAndItsLatencyJoinsTheStartDelay)
{
    enum class Where
    {
        padList,
        trash,
        noList,
        undone
    };
    struct Case
    {
        const char* name;
        Where where;
        int compensation, targetLatency;
        bool expectTarget;
        int expectedDelay;
    };
    // For a walked port the delay is compensation plus latency, with a negative latency counted as
    // 0: 30 + 64 = 94, -20 + 64 = 44, and 30 with -500 stays 30. Elsewhere the target is null and
    // the compensation alone is left, so the same 30 and 64 give 30.
    const Case cases[] = {
        {"listed, no latency", Where::padList, 30, 0, true, 30},
        {"listed", Where::padList, 30, 64, true, 94},
        {"listed, negative compensation", Where::padList, -20, 64, true, 44},
        {"listed, damaged latency", Where::padList, 30, -500, true, 30},
        {"deleted", Where::trash, 30, 64, false, 30},
        {"deletion undone", Where::undone, 30, 64, true, 94},
        {"in no list", Where::noList, 30, 64, false, 30},
    };

    for (const auto& c : cases)
    {
        LayerRig rig;
        // Declared after the rig so that it is destroyed first, while the instrument's lock and
        // the lists its steps refer to still exist.
        OrboHistory history (&rig.instrument.callbackLock);
        rig.instrument.outputTargetLatency = c.targetLatency;
        rig.layers.prepare (512, 44100.0);

        SoundSetup* layer = nullptr;
        std::unique_ptr<SoundSetup> loose;
        if (c.where == Where::noList)
        {
            loose = std::make_unique<SoundSetup> (rig.instrument);
            layer = loose.get();
        }
        else
        {
            layer = rig.addLayer (nullptr, &history);
            if (c.where == Where::trash || c.where == Where::undone)
            {
                history.beginNewTransaction ("delete");
                layer->removeToTrash (&history);
            }
            if (c.where == Where::undone)
            {
                ASSERT_TRUE (history.undo()) << c.name;
                // Back in the list, the pool fills again at the notifier's next poll.
                ASSERT_TRUE (
                    pumpUntil ([&] { return layer->getPoolSize() == layer->getTargetPoolSize(); }, 5000));
                // Size and target would also match at 0, so this shows that the layer really has
                // voices again.
                ASSERT_GT (layer->getPoolSize(), 0) << c.name;
            }
        }
        layer->setCompensationDelay (c.compensation);

        auto target = layer->getOutputTarget();
        EXPECT_EQ (target.get(), c.expectTarget ? layer->getPort() : nullptr) << c.name;
        EXPECT_EQ (layer->getStartDelay(), c.expectedDelay) << c.name;

        if (c.where == Where::padList || c.where == Where::undone)
        {
            // What a voice waits out, read on the audio thread without allocating.
            AllocationCounter counter;
            layer->triggerLayer (60, nullptr);
            const auto allocations = counter.getCount();
            auto* voice = rig.instrument.group().getVoiceOnSlot (60);
            ASSERT_NE (voice, nullptr) << c.name;
            EXPECT_EQ (voice->getDelayLength(), juce::jmax (0, c.expectedDelay)) << c.name;
            EXPECT_EQ (allocations, 0) << c.name;
            layer->releaseLayer (60);
            rig.render (512);
        }
    }
}

// The pool is already full when the element is added, so the room for it has to be made in voices
// that exist. Without that room a note start might have to allocate on the audio thread. The check
// visits the voices again at each poll until each one can hold an element.
TEST (Layer, ChainGrowthReservesEveryPooledVoice)
{
    LayerRig rig;
    auto* layer = rig.addLayer();
    // An empty pool would let reserved() return true with nothing checked.
    ASSERT_GT (layer->getPoolSize(), 0);

    auto* element = makeElement ("TestCurve");
    ASSERT_NE (element, nullptr);
    element->moveToList (&layer->getVoiceFX(), -1, nullptr);

    auto reserved = [&]
    {
        bool all = true;
        layer->forEachVoice (
            [&] (Voice& v)
            { all = all && dynamic_cast<LayerVoice&> (v).getChainState().getElementCapacity() >= 1; });
        return all;
    };
    EXPECT_TRUE (pumpUntil (reserved, 5000));
}

// A layer taken out of its list has to stay alive for as long as a voice plays it. The weak
// reference tells when it has gone; the raw port pointer is kept for comparing and is not followed
// after the layer is deleted.
TEST (Layer, DeletedMidNoteDiesAfterItsLastVoice)
{
    LayerRig rig;
    auto* layer = rig.addLayer();
    auto* port = layer->getPort();
    juce::WeakReference<SoundSetup> weak (layer);

    layer->triggerLayer (40, nullptr);
    ASSERT_EQ (rig.instrument.group().getActiveVoiceCount(), 1);

    rig.layers.clear (nullptr); // no history: the layer goes to the deleter
    EXPECT_TRUE (pumpUntil (
        [&] { return DeferredDeleter::getInstance()->getNumPending() > 0 || weak == nullptr; }, 2000));
    // Gives the deleter time to act while the note is held; without this pause the next check
    // could pass just because nothing had run yet.
    pumpMessages (100);
    EXPECT_NE (weak.get(), nullptr) << "a voice still plays it";

    rig.render();
    rig.instrument.group().releaseNoteSlot (40);
    rig.render();
    EXPECT_EQ (rig.instrument.group().getActiveVoiceCount(), 0);

    EXPECT_TRUE (pumpUntil ([&] { return weak == nullptr; }, 5000));
    EXPECT_EQ (countOf (rig.instrument.walked, port), 0);
    rig.render(); // a block after the list was cleared without a history
}

TEST (Layer, PortCarriesTheLayerName)
{
    LayerRig rig;
    auto* layer = rig.addLayer();
    ASSERT_NE (layer->getPort(), nullptr);
    layer->setName ("snare", false);
    EXPECT_EQ (layer->getPort()->getName(), "snare");
    layer->setName ("kick");
    EXPECT_EQ (layer->getPort()->getName(), "kick");
}

// indexOf() gives -1 for a tag that is missing. As the first parameter is at 0 and each later tag
// must lie above the one before, the chain of comparisons also proves that all five kinds of tag
// are there.
TEST (Layer, WritesItsPartsInOrder)
{
    LayerRig rig;
    auto* layer = rig.addLayer();
    juce::XmlElement parent ("p");
    layer->addToXml (&parent, XmlFlags::fullState);
    auto* e = parent.getChildByName ("soundsetup");
    ASSERT_NE (e, nullptr);

    const auto tags = childTags (*e);
    const auto at = [&] (const juce::String& t) { return tags.indexOf (t); };
    EXPECT_EQ (tags[0], "parameter") << tags.joinIntoString (",");
    EXPECT_EQ (e->getChildElement (0)->getStringAttribute ("name"), "predelay");
    EXPECT_LT (at ("parameter"), at ("multifxchain"));
    EXPECT_LT (at ("multifxchain"), at ("fakesoundclient"));
    EXPECT_LT (at ("fakesoundclient"), at ("voicegroupclient"));
    EXPECT_LT (at ("voicegroupclient"), at ("bus"));
    EXPECT_EQ (tags[tags.size() - 1], "bus");
    for (auto* a : {"muted", "soloed", "name", "id"})
        EXPECT_TRUE (e->hasAttribute (a)) << a;
}

// The layer is written while linked to one group and relinked to another before reading, so the
// result tells whether the read restored the link or left it alone. The XML is written with full
// state in each case; just the flags for reading differ.
TEST (Layer, GroupLinkIsReadOnlyWithFullStateOrProductPresetFlags)
{
    struct Case
    {
        int flags;
        bool relinks;
    };
    const Case cases[] = {{XmlFlags::fullState, true},
                          {XmlFlags::productPreset, true},
                          {XmlFlags::preset, false},
                          {XmlFlags::duplicate, false}};

    for (const auto& c : cases)
    {
        LayerRig rig;
        auto& stored = rig.instrument.addGroup (4);
        auto* layer = rig.addLayer();
        layer->getVoiceGroupLink().setItem (&stored, nullptr);
        juce::XmlElement parent ("p");
        layer->addToXml (&parent, XmlFlags::fullState);

        layer->getVoiceGroupLink().setItem (&rig.instrument.group(), nullptr);
        layer->readXml (parent.getChildByName ("soundsetup"), c.flags, nullptr);
        EXPECT_EQ (layer->getVoiceGroup(), c.relinks ? &stored : &rig.instrument.group()) << c.flags;
    }
}

// The old form keeps envelopes, LFOs and values inside the layer. Reading it moves the sources
// into the instrument's lists, gives the predelay to the layer and the other four values to its
// provider.
TEST (Layer, LegacyControllerMovesSourcesInUnderRenewedIds)
{
    LayerRig rig;
    const juce::String oldEnvelope = juce::Uuid().toString(), oldLfo = juce::Uuid().toString();
    const auto text = "<soundsetup name=\"old\"><briskosoundcontrollerclient><briskosoundcontroller>"
                      "<envelopelist id=\"" +
                      juce::Uuid().toString() + "\"><flexibleenvelope id=\"" + oldEnvelope +
                      "\"/></envelopelist>"
                      "<lfolist><lfo id=\"" +
                      oldLfo +
                      "\"/></lfolist>"
                      "<predelayparameter value=\"0.5\"/><samplestartparameter value=\"0.25\"/>"
                      "<volparameter value=\"-6\"/><panparameter value=\"0.3\"/><tunparameter value=\"7\"/>"
                      "</briskosoundcontroller></briskosoundcontrollerclient></soundsetup>";
    auto element = GuardedReader::parseXml (text);
    ASSERT_NE (element, nullptr);

    SoundSetup layer (rig.instrument);
    layer.readXml (element.get(), XmlFlags::fullState, nullptr);

    EXPECT_DOUBLE_EQ (layer.getPredelay().getValue(), 0.5);
    auto& p = providerOf (layer);
    EXPECT_DOUBLE_EQ (p.sampleStart.getValue(), 0.25);
    EXPECT_DOUBLE_EQ (p.vol.getValue(), -6.0);
    EXPECT_DOUBLE_EQ (p.pan.getValue(), 0.3);
    EXPECT_DOUBLE_EQ (p.tune.getValue(), 7.0);

    ASSERT_EQ (rig.instrument.envelopes.size(), 1);
    auto* env = dynamic_cast<AudioItem*> (rig.instrument.envelopes.getItem (0));
    ASSERT_NE (env, nullptr);
    EXPECT_NE (env->getId().toString(), oldEnvelope);
    EXPECT_EQ (rig.instrument.lfos.size(), 1);
    if (rig.instrument.lfos.size() == 1)
        EXPECT_NE (dynamic_cast<AudioItem*> (rig.instrument.lfos.getItem (0))->getId().toString(), oldLfo);
}

// Checks identity as well as number: port and sends are taken once, before the deletion, and the
// same objects must be registered again after each undo. Undoing twice with a redo between shows
// that a replayed deletion can still be taken back.
TEST (Layer, DeleteUndoRedoUndoRestoresPortSendsSoundAndChains)
{
    LayerRig rig;
    OrboHistory history (&rig.instrument.callbackLock);
    auto* sound = new FakeSound();
    sound->moveToList (&rig.instrument.sounds, -1, nullptr);

    history.beginNewTransaction ("add");
    auto* layer = rig.addLayer (nullptr, &history);
    layer->setSound (sound, nullptr);
    makeElement ("TestCurve")->moveToList (&layer->getVoiceFX(), -1, nullptr);
    makeElement ("TestPlain")->moveToList (&layer->getLayerFX(), -1, nullptr);
    auto* port = layer->getPort();
    auto* sends = &layer->getLayerFX().getSends();
    // A layer holds one send for each bus, so this is the number to find again after undo.
    const auto numBusses = rig.instrument.busses.size();

    // The counts must be exactly 1: an undo that registered something twice would show here.
    auto expectPresent = [&] (const char* when)
    {
        EXPECT_EQ (countOf (rig.instrument.outputs.getPorts(), port), 1) << when;
        EXPECT_EQ (countOf (rig.instrument.walked, port), 1) << when;
        EXPECT_EQ (countOf (rig.instrument.busses.getRegisteredSends(), sends), 1) << when;
        EXPECT_EQ (sends->size(), numBusses) << when;
        EXPECT_EQ (rig.instrument.sounds.indexOf (sound), 0) << when;
        EXPECT_EQ (layer->getVoiceFX().size(), 1) << when;
        EXPECT_EQ (layer->getLayerFX().size(), 1) << when;
    };
    auto expectGone = [&] (const char* when)
    {
        EXPECT_EQ (countOf (rig.instrument.outputs.getPorts(), port), 0) << when;
        EXPECT_EQ (countOf (rig.instrument.walked, port), 0) << when;
        EXPECT_EQ (countOf (rig.instrument.busses.getRegisteredSends(), sends), 0) << when;
        EXPECT_EQ (rig.instrument.sounds.indexOf (sound), -1) << when;
        EXPECT_EQ (layer->getVoiceFX().size(), 0) << when;
        EXPECT_EQ (layer->getLayerFX().size(), 0) << when;
    };

    expectPresent ("before");
    history.beginNewTransaction ("delete");
    layer->removeToTrash (&history);
    expectGone ("deleted");
    ASSERT_TRUE (history.undo());
    expectPresent ("undone");
    ASSERT_TRUE (history.redo());
    expectGone ("redone");
    ASSERT_TRUE (history.undo());
    expectPresent ("undone again");
}

// The gain of 0.7 marks the second send. It has to come through each move and the round trip,
// which shows that the sends were kept or read back with their values and not just made anew.
TEST (Layer, ReorderMoveToAnotherPadAndRoundTripKeepTheSends)
{
    LayerRig rig;
    OrboHistory history (&rig.instrument.callbackLock);
    TestLayerList otherPad (rig.instrument);
    auto* first = rig.addLayer (nullptr, &history);
    auto* layer = rig.addLayer (nullptr, &history);
    auto& sends = layer->getLayerFX().getSends();
    ASSERT_EQ (sends.size(), rig.instrument.busses.size());
    sends.getTypedItems()[1]->getGain().setValue (0.7);

    auto expectKept = [&] (SoundSetup& l, const char* when)
    {
        auto& s = l.getLayerFX().getSends();
        ASSERT_EQ (s.size(), rig.instrument.busses.size()) << when;
        EXPECT_DOUBLE_EQ (s.getTypedItems()[1]->getGain().getValue(), 0.7) << when;
        EXPECT_EQ (countOf (rig.instrument.busses.getRegisteredSends(), &s), 1) << when;
    };

    history.beginNewTransaction ("reorder");
    layer->moveToList (&rig.layers, 0, &history);
    EXPECT_EQ (rig.layers.indexOf (first), 1);
    expectKept (*layer, "reordered");

    history.beginNewTransaction ("move");
    layer->moveToList (&otherPad, -1, &history);
    expectKept (*layer, "moved to another pad");
    ASSERT_TRUE (history.undo());
    expectKept (*layer, "move undone");

    // By now the move to the other pad has been undone, so this list holds both layers again with
    // the marked one at 0. That is why two are restored and the first is checked.
    juce::XmlElement state ("state");
    rig.layers.addToXml (&state, XmlFlags::fullState);
    TestLayerList restored (rig.instrument);
    restored.loadFromXml (&state, XmlFlags::fullState, nullptr);
    ASSERT_EQ (restored.size(), 2);
    expectKept (*restored.getTypedItems()[0], "state round trip");
}

// Teardown in the opposite order to LayerRig: the instrument goes first, then the list with its
// layer, then a layer that was in no list. Code that runs when a layer is destroyed can't count on
// its resources; getResources() gives null by then.
TEST (Layer, ResourcesDeletedBeforeTheLayers)
{
    auto instrument = std::make_unique<FakeInstrument>();
    auto layers = std::make_unique<TestLayerList> (*instrument);
    auto* layer = new SoundSetup (*instrument);
    layer->getVoiceGroupLink().setItem (&instrument->group(), nullptr);
    layer->moveToList (layers.get(), -1, nullptr);
    auto* lone = new SoundSetup (*instrument);

    instrument.reset();
    EXPECT_EQ (layer->getResources(), nullptr);
    layers.reset();
    delete lone;
    EXPECT_TRUE (pumpUntil ([] { return DeferredDeleter::getInstance()->getNumPending() == 0; }, 5000));
}

// No group is linked, so these layers have no voices that could delay their deletion. The deleter
// is drained first, and after that no port or send may be left registered.
TEST (Layer, ListDestroyedWithItsLayers)
{
    FakeInstrument instrument;
    {
        TestLayerList layers (instrument);
        for (int i = 0; i < 3; ++i)
        {
            auto* layer = new SoundSetup (instrument);
            layer->moveToList (&layers, -1, nullptr);
        }
    }
    EXPECT_TRUE (pumpUntil ([] { return DeferredDeleter::getInstance()->getNumPending() == 0; }, 5000));
    EXPECT_EQ (instrument.walked.size(), 0);
    EXPECT_EQ (instrument.busses.getRegisteredSends().size(), 0);
}

TEST (Layer, LayerOutlivingItsListNoLongerTellsTheListsTransporter)
{
    FakeInstrument instrument;
    juce::WeakReference<SoundSetup> weak;
    {
        TestLayerList layers (instrument);
        auto* layer = new SoundSetup (instrument);
        layer->getVoiceGroupLink().setItem (&instrument.group(), nullptr);
        List* target = &layers;
        layer->moveToList (target, -1, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return layer->getPoolSize() > 0; }, 5000));
        layer->triggerLayer (1, nullptr); // the playing voice keeps the layer alive past the list
        weak = layer;
    }
    ASSERT_NE (weak.get(), nullptr);
    // A list that left itself registered with the layer would be called here after its
    // destruction.
    weak->sendSynchronousChangeMessage();

    // Ending the note frees the last hold on the layer, and the deleter can then delete it.
    instrument.group().releaseNoteSlot (1);
    instrument.groups.renderVoiceGroups (0, 16, {}, true);
    EXPECT_TRUE (pumpUntil ([&] { return weak == nullptr; }, 5000));
}

// A voice is held so that clearing the pool has something to retire. Both changes clear and
// refill; the updates count tells them apart, with 0 for a modulation change and 1 for a provider
// change.
TEST (Layer, ModulationChangeClearsThePoolAndProviderChangeAlsoUpdates)
{
    struct Case
    {
        bool fromProvider;
        int updates;
    };
    for (const auto c : {Case{false, 0}, Case{true, 1}})
    {
        LayerRig rig;
        auto* layer = rig.addLayer();
        layer->triggerLayer (10, nullptr);
        ASSERT_EQ (layer->getNumRetiredVoices(), 0);
        ChangeCounter messages (*layer);

        if (c.fromProvider)
            layer->getProvider().sendSynchronousChangeMessage();
        else
            rig.instrument.modulations.notifyListeners();

        EXPECT_EQ (layer->getNumRetiredVoices(), 1) << c.fromProvider;
        EXPECT_TRUE (pumpUntil ([&] { return layer->getPoolSize() == layer->getTargetPoolSize(); }, 5000))
            << "refilled";
        EXPECT_EQ (providerOf (*layer).updates, c.updates);
        EXPECT_TRUE (pumpUntil ([&] { return messages.count > 0; }, 2000));
    }
}

// Muting stops new notes and not releases: note 20 starts before the mute and must still be
// released under it, or it would hang. The group is unmuted before the layer is muted, so that
// each mute is tested alone.
TEST (Layer, MutedLayerOrGroupOnlyReleases)
{
    LayerRig rig;
    auto* layer = rig.addLayer();
    auto& group = rig.instrument.group();

    layer->triggerLayer (20, nullptr);
    ASSERT_EQ (group.getActiveVoiceCount(), 1);
    group.setMuted (true);
    layer->triggerLayer (21, nullptr);
    EXPECT_EQ (group.getVoiceOnSlot (21), nullptr);

    layer->releaseLayer (20);
    EXPECT_EQ (group.getVoiceOnSlot (20), nullptr);

    group.setMuted (false);
    layer->setMuted (true);
    layer->triggerLayer (22, nullptr);
    EXPECT_EQ (group.getVoiceOnSlot (22), nullptr);
}

TEST (Layer, OneDroppedFileLinksANewSoundAndOneUndoRestores)
{
    LayerRig rig;
    OrboHistory history (&rig.instrument.callbackLock);
    auto* old = new FakeSound();
    old->moveToList (&rig.instrument.sounds, -1, nullptr);
    auto* layer = rig.addLayer();
    layer->setSound (old, nullptr);

    struct Case
    {
        juce::StringArray files;
        bool acts;
    };
    // A drop counts when exactly one of its files is usable: no file, two WAV files or a lone text
    // file are refused, while a text file beside one WAV file is accepted.
    const Case cases[] = {
        {{}, false},
        {{"/tmp/a.wav", "/tmp/b.wav"}, false},
        {{"/tmp/notes.txt"}, false},
        {{"/tmp/notes.txt", "/tmp/kick.wav"}, true},
    };

    for (const auto& c : cases)
    {
        LayerPayload drag (c.files, &history);
        EXPECT_EQ (layer->isInterestedInDrag (&drag), c.acts) << c.files.joinIntoString (",");
        if (c.acts)
            continue;
        // Dropped in spite of the refusal: itemDropped() must turn the files away on its own.
        layer->itemDropped (0, 0, &drag);
        EXPECT_EQ (rig.instrument.sounds.size(), 1);
        EXPECT_EQ (providerOf (*layer).sound.getItem(), old);
        EXPECT_FALSE (history.canUndo()) << "a refused drop leaves no step";
    }

    LayerPayload drag ({"/tmp/kick.wav"}, &history);
    layer->itemDropped (0, 0, &drag);
    ASSERT_EQ (rig.instrument.sounds.size(), 2);
    auto* added = rig.instrument.sounds.getTypedItems()[1];
    EXPECT_EQ (added->getName(), "kick");
    EXPECT_EQ (providerOf (*layer).sound.getItem(), added);

    // One undo() has to take back both the link and the added sound, although the drop made two
    // changes.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (providerOf (*layer).sound.getItem(), old);
    EXPECT_EQ (rig.instrument.sounds.size(), 1);
}

TEST (Layer, UsedSourcesAreDistinctInParameterOrderAndConnectionsIncludePredelay)
{
    LayerRig rig;
    ModulationRig modulation;
    auto* layer = rig.addLayer();
    auto& p = providerOf (*layer);
    const std::vector<SimpleParameter*> targets{&p.sampleStart, &p.vol, &p.pan, &layer->getPredelay()};
    for (auto* target : targets)
        static_cast<ModulationInfo&> (*target).setFrom (modulation.context);

    // Connections are made in the order pan, start, volume, predelay. Listing sources by creation
    // would give second before first; parameter order turns that round. The second source drives
    // two parameters and must still be listed once.
    auto* first = modulation.sources.addSource();
    auto* second = modulation.sources.addSource();
    auto* onPan = p.pan.createConnection (second, 0, nullptr);
    auto* onStart = p.sampleStart.createConnection (first, 0, nullptr);
    auto* again = p.vol.createConnection (second, 0, nullptr);
    auto* onPredelay = layer->getPredelay().createConnection (first, 0, nullptr);
    ASSERT_NE (onPan, nullptr);
    ASSERT_NE (onStart, nullptr);
    ASSERT_NE (again, nullptr);
    ASSERT_NE (onPredelay, nullptr);

    // Sample start comes before volume and pan: its source is the first used.
    EXPECT_EQ (layer->getUsedModulationSources(), (juce::Array<ModulationSource*>{first, second}));

    const auto connections = layer->getModulationConnections();
    EXPECT_EQ (connections.size(), 4);
    for (auto* c : {onPan, onStart, again, onPredelay})
        EXPECT_TRUE (connections.contains (c));

    // Deleting the layer takes the sound settings' connections with the same undo step.
    OrboHistory history (&rig.instrument.callbackLock);
    history.beginNewTransaction ("delete");
    layer->removeToTrash (&history);
    EXPECT_EQ (p.vol.getConnections().size() + p.pan.getConnections().size() +
                   p.sampleStart.getConnections().size(),
               0);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (p.vol.getConnections().size() + p.pan.getConnections().size() +
                   p.sampleStart.getConnections().size(),
               3);
}
