/*
 * Drives a pad through a rig that supplies an instrument, its voice groups, busses and a pad grid,
 * and checks what sounds, what is selected and what is stored. Layers are added first, then the
 * voice pools are filled, then a note number is set and the pad is hit under the callback lock;
 * the started voice is looked up in its group by that note number. Selection changes and
 * off-thread latency updates arrive later, so those checks pump messages first. State, presets,
 * flips and copies are compared before and after undo, and allocation counts are taken around work
 * done as the audio thread would do it.
 */
#include "PadFakes.h"

#include "AllocationCounter.h"
#include "HostileXml.h"
#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "fx/ChainTestTypes.h"

#include "instrument/LayerVoice.h"
#include "instrument/PadVoice.h"

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/fx/BusList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// An empty position leaves tempo, time and play state unset, so rendering has to cope with a host
// that reports no transport.
juce::AudioPlayHead::PositionInfo noTransport()
{
    return {};
}

// What the block render does for a note-on the map finds: under the callback lock.
void hit (VornPadRig& rig, VornPad& pad, int channel = 1, int velocity = 100)
{
    const juce::ScopedLock sl (rig.instrument.resources.callbackLock);
    // The pad takes velocity first and channel second, the reverse of this helper's own
    // parameters. Both are ints, so a swapped pair would compile and quietly change the selection
    // results.
    pad.triggerFromMidi (velocity, channel);
}

// A release carries no note or channel: the pad itself has to find the voices it started, whether
// they sit in its own group or in the groups of its layers.
void lift (VornPadRig& rig, VornPad& pad)
{
    const juce::ScopedLock sl (rig.instrument.resources.callbackLock);
    pad.releaseFromMidi();
}

// Gives a snapshot: later edits to the pad do not reach the returned element, so a test can change
// attributes in it or compare its text with a later snapshot.
std::unique_ptr<juce::XmlElement> elementOf (VornPad& pad, int flags = XmlFlags::fullState)
{
    auto element = pad.createXml();
    pad.writeXml (element.get(), flags);
    return element;
}

// Names come in list order, so comparing the array checks the number of layers and their order as
// well as the names.
juce::StringArray layerNames (VornPad& pad)
{
    juce::StringArray names;
    for (auto* l : pad.getLayers().getTypedItems())
        names.add (l->getName());
    return names;
}

// The index must name an item that is a Bus, because the cast result is dereferenced without a
// check.
Bus& busOf (VornPadRig& rig, int i)
{
    return *dynamic_cast<Bus*> (rig.instrument.resources.busses.getItem (i));
}

/** Puts the error handler back when the test ends, counting what it was told. */
struct AlertCatcher
{
    // setHandler returns the handler it replaces, so one initialiser both installs the counter and
    // saves the old handler. The lambda captures this, so the catcher must stay at one address
    // until its destructor has run.
    AlertCatcher()
        : previous (ErrorAlert::setHandler ([this] (const juce::String&) { ++alerts; }))
    {
    }
    ~AlertCatcher() { ErrorAlert::setHandler (previous); }

    // Declared before previous on purpose of order: members initialise in declaration order, so
    // the count is already zero when the initialiser of previous installs the handler that
    // increments it.
    int alerts = 0;
    ErrorAlert::Handler previous;
};
} // namespace

//==============================================================================
TEST (VornPad, ANewPadHasABusOnTheBusListTheDefaultGroupAndAPoolOfTwiceItsLimit)
{
    // The argument is the number of pads in the rig; pad() without an index is used where there is
    // just one.
    VornPadRig rig (1);
    auto& pad = rig.pad();
    EXPECT_EQ (pad.getBus().getName(), "padFX");
    // The addresses are compared, not the values: the pad's volume and pan are the very parameters
    // of its bus amp, so there is no second copy to keep in step.
    EXPECT_EQ (&pad.getVoiceParameters().getVolume(), &pad.getBus().getAmp().getVolume());
    EXPECT_EQ (&pad.getVoiceParameters().getPan(), &pad.getBus().getAmp().getPan());
    EXPECT_EQ (pad.getVoiceGroup(), &rig.instrument.resources.group());
    EXPECT_EQ (pad.getLayers().getPadVoiceHost(), &pad);
    EXPECT_EQ (pad.getLayers().getPadVoiceGroup(), pad.getVoiceGroup());
    EXPECT_FALSE (pad.isRemovable());

    rig.instrument.resources.group().setVoiceLimit (6, false);
    // The limit is set before prepare, which sizes the pool from it: a limit of 6 gives 2 * 6 = 12
    // pad voices, visible at once without pumping messages.
    pad.prepare (512, 44100.0);
    EXPECT_EQ (pad.getPoolSize(), 12);

    // Without a group the pad holds no pad voices: its layers play through their own groups.
    pad.getVoiceGroupLink().setItem (nullptr, nullptr);
    EXPECT_EQ (pad.getPoolSize(), 0);
    // The layer list must see the missing group too, as that is how the layers come to play
    // through groups of their own.
    EXPECT_EQ (pad.getLayers().getPadVoiceGroup(), nullptr);
}

TEST (VornPad, WithoutAGroupANotePlaysInEachActiveLayersGroupAndTheNoteOffReleasesThoseSlots)
{
    VornPadRig rig (1);
    auto& pad = rig.pad();
    auto& other = rig.instrument.resources.addGroup (8);
    auto& first = rig.instrument.resources.group();
    // The pad's link is dropped before the layers are added, and each layer is given its group
    // explicitly: one in the first group, two in the other, of which one is muted.
    pad.getVoiceGroupLink().setItem (nullptr, nullptr);

    rig.addLayer (pad, &first);
    rig.addLayer (pad, &other);
    auto& muted = rig.addLayer (pad, &other);
    muted.setMuted (true);
    ASSERT_TRUE (rig.fillPools());
    // The note number doubles as the slot in a voice group, which is why the voices are looked up
    // on slot 36 below.
    pad.setNoteNumber (36);

    hit (rig, pad);
    EXPECT_EQ (first.getActiveVoiceCount(), 1);
    EXPECT_EQ (other.getActiveVoiceCount(), 1) << "the muted layer stays silent";
    // The voice type tells the two ways of playing apart: a LayerVoice in the slot was started
    // directly by a layer, while a pad with a group puts a PadVoice there.
    EXPECT_NE (dynamic_cast<LayerVoice*> (first.getVoiceOnSlot (36)), nullptr);
    EXPECT_NE (dynamic_cast<LayerVoice*> (other.getVoiceOnSlot (36)), nullptr);

    // One release has to clear slot 36 in both groups, although the pad is linked to neither.
    lift (rig, pad);
    EXPECT_EQ (first.getVoiceOnSlot (36), nullptr);
    EXPECT_EQ (other.getVoiceOnSlot (36), nullptr);
}

TEST (VornPad, WithAGroupANoteStartsOnePadVoiceWithALayerVoicePerLayer)
{
    VornPadRig rig (1);
    auto& pad = rig.pad();
    auto& group = rig.instrument.resources.group();
    for (int i = 0; i < 3; ++i)
        rig.addLayer (pad);
    ASSERT_TRUE (rig.fillPools());
    pad.setNoteNumber (40);

    hit (rig, pad);
    // Three layers still occupy one slot of the group: the slot holds the pad voice, and the layer
    // voices are its children.
    auto* voice = dynamic_cast<PadVoice*> (group.getVoiceOnSlot (40));
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getNumChildren(), 3);
    // The cast converts the pad to its PadVoiceHost base, so both sides are pointers of the same
    // type and refer to the same base object.
    EXPECT_EQ (&voice->getPad(), static_cast<PadVoiceHost*> (&pad));

    lift (rig, pad);
    EXPECT_EQ (group.getVoiceOnSlot (40), nullptr);

    // A muted group is silent: it would not render what it started.
    group.setMuted (true);
    ASSERT_FALSE (group.isRendered());
    // The count is compared with its value just before the hit, not with zero, so the check holds
    // even if the voice released above is still fading out.
    const auto active = group.getActiveVoiceCount();
    hit (rig, pad);
    EXPECT_EQ (group.getActiveVoiceCount(), active);
    EXPECT_EQ (group.getVoiceOnSlot (40), nullptr);
}

TEST (VornPad, MidiSelectTable)
{
    // The outcomes follow one rule. A nonzero chan equal to the note's channel selects without
    // sound; a nonzero chan that differs sounds without selecting, whatever midiSelect says. With
    // chan 0 the note sounds, and midiSelect alone decides whether it also selects.
    struct Case
    {
        int chan;
        bool midiSelect;
        int noteChannel;
        bool sounds;
        bool selects;
    };

    const Case cases[] = {
        {3, false, 3, false, true}, // the selection channel selects and stays silent
        {3, false, 4, true, false}, {3, true, 4, true, false},  {0, true, 5, true, true},
        {0, false, 5, true, false}, {1, false, 1, false, true}, // a click on a tile plays on channel 1
    };

    for (const auto& c : cases)
    {
        // A new rig for each case starts the selection count at zero and leaves no voices from the
        // case before.
        VornPadRig rig (2);
        auto& pad = rig.pad (1);
        rig.addLayer (pad);
        ASSERT_TRUE (rig.fillPools());
        pad.setNoteNumber (36);
        rig.instrument.channel = c.chan;
        rig.instrument.midiSelect = c.midiSelect;

        hit (rig, pad, c.noteChannel);
        EXPECT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), c.sounds ? 1 : 0) << c.chan;
        EXPECT_EQ (rig.grid.selections, 0) << "the audio thread only raises the flag";
        // The hit has returned but no messages have been pumped, so a selecting hit shows up here
        // as pending while the grid still counts zero selections.
        EXPECT_EQ (pad.isSelectionPending(), c.selects);

        // Pumping lets the pending flag be taken up. In the cases that do not select, the flag was
        // never raised and the grid must stay as it was.
        EXPECT_TRUE (pumpUntil ([&] { return !pad.isSelectionPending(); }, 5000));
        EXPECT_EQ (rig.grid.selections, c.selects ? 1 : 0) << c.chan << " " << c.noteChannel;
        EXPECT_EQ (rig.grid.selected, c.selects ? &pad : nullptr);
    }
}

TEST (VornPad, PadsHitBetweenTwoPollsSelectOnlyTheLastOneHit)
{
    // Orders of hits within one block (pad indices), and the pad that must end selected.
    const std::vector<std::vector<int>> orders = {{0, 1}, {1, 0}, {2, 0, 1}, {1, 2, 0}, {0, 2, 0}};

    for (const auto& order : orders)
    {
        VornPadRig rig (3);
        for (int i = 0; i < 3; ++i)
        {
            // Notes 36, 37 and 38 give the pads separate slots in the group they share.
            rig.addLayer (rig.pad (i));
            rig.pad (i).setNoteNumber (36 + i);
        }
        ASSERT_TRUE (rig.fillPools());
        rig.instrument.midiSelect = true;

        for (int i : order)
            hit (rig, rig.pad (i), 2);

        // The order {0, 2, 0} is the telling one: pad 0 is hit both first and last, so its second
        // hit must count as newer than the hit on pad 2.
        auto& last = rig.pad (order.back());
        // Waits for the flags of all pads, not just the last one hit: a flag left on an earlier
        // pad could move the selection away again at a later poll.
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                for (auto* p : rig.pads)
                    if (p->isSelectionPending())
                        return false;
                return true;
            },
            5000));
        EXPECT_EQ (rig.grid.selected, &last) << order.size() << " ending with " << order.back();
        EXPECT_EQ (rig.grid.selections, 1) << "one selection change for one block";
        // Hitting a pad twice without a release starts a second voice: {0, 2, 0} gives three
        // active voices although two of them belong to slot 36.
        EXPECT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), (int)order.size())
            << "every hit sounds";
    }
}

//==============================================================================
TEST (VornPad, WritesItsLayersParametersBusAndGroupLink)
{
    VornPadRig rig (1);
    auto& pad = rig.pad();
    rig.addLayer (pad).setName ("kick", false);
    pad.setNoteNumber (38);

    auto element = elementOf (pad);
    EXPECT_EQ (element->getTagName(), "vornpad");
    EXPECT_EQ (element->getStringAttribute ("type"), "vornpad");
    EXPECT_EQ (element->getIntAttribute ("key"), 38);
    // One joined string pins the tags, the names and their order. Volume and pan are written as
    // the pad's own parameters even though they are the objects of its bus amp.
    EXPECT_EQ (
        childTags (*element, true).joinIntoString (" "),
        juce::String ("soundsetups parameter:volume parameter:pan parameter:tun parameter:predelay bus:padFX "
                      "voicegroupclient"));

    // A preset is the pad's element written as a preset.
    auto preset = pad.createPreset (&pad.getPresets(), XmlFlags::fullState);
    EXPECT_EQ (preset->getTagName(), "vornpad");
    EXPECT_TRUE (pad.getPresets().acceptsPresetXml (*preset));
}

TEST (VornPad, ReadingKeepsOrRestoresTheMuteByFlagsTable)
{
    // With fullState the attribute decides, and a missing attribute leaves the mute as it was.
    // With preset and productPreset the attribute is ignored, so after equals before in those
    // rows.
    struct Case
    {
        int flags;
        const char* muted; // null: no attribute
        bool before;
        bool after;
    };

    const Case cases[] = {
        {XmlFlags::fullState, "1", false, true},      {XmlFlags::fullState, "0", true, false},
        {XmlFlags::fullState, nullptr, true, true},   {XmlFlags::fullState, nullptr, false, false},
        {XmlFlags::preset, "1", false, false},        {XmlFlags::preset, "0", true, true},
        {XmlFlags::productPreset, "1", false, false},
    };

    for (const auto& c : cases)
    {
        // One pad supplies the element and the other reads it, so the starting mute of the target
        // never gets into what was written.
        VornPadRig rig (2);
        auto element = elementOf (rig.pad (0));
        // Removed first, whatever the writer put there, so that the null rows really read an
        // element without the attribute.
        element->removeAttribute ("muted");
        if (c.muted != nullptr)
            element->setAttribute ("muted", c.muted);

        auto& target = rig.pad (1);
        target.setMuted (c.before);
        target.readXml (element.get(), c.flags, nullptr);
        EXPECT_EQ (target.isMuted(), c.after) << c.flags << " " << (c.muted != nullptr ? c.muted : "-");
    }
}

TEST (VornPad, APadStaysMutedWhileItReadsItsLayers)
{
    VornPadRig rig (2);
    rig.addLayer (rig.pad (0));
    auto element = elementOf (rig.pad (0));
    // The state being read is unmuted, so a mute seen during the read can come only from the read
    // itself, and it must be gone afterwards.
    element->setAttribute ("muted", 0);

    auto& target = rig.pad (1);
    int seenAudible = 0, seen = 0;
    // The callback runs whenever the list creates a layer, which is in the middle of readXml. That
    // makes the pad's temporary mute observable from outside.
    dynamic_cast<ObservedLayerList&> (target.getLayers()).onCreate = [&]
    {
        ++seen;
        seenAudible += target.isMuted() ? 0 : 1;
    };
    target.readXml (element.get(), XmlFlags::fullState, nullptr);
    // Proves that the callback ran at all; without it, a zero in seenAudible could simply mean
    // that no layer was created.
    EXPECT_EQ (seen, 1);
    EXPECT_EQ (seenAudible, 0);
    EXPECT_FALSE (target.isMuted());
}

TEST (VornPad, ThePresetFlagsKeepTheGroupLinkHostStateSetsIt)
{
    for (int flags : {XmlFlags::fullState, XmlFlags::preset, XmlFlags::productPreset})
    {
        VornPadRig rig (2);
        auto& second = rig.instrument.resources.addGroup (4);
        // The source links to the added group while the target stays on the group it started with,
        // so a link that was read can be told from one that was kept.
        rig.pad (0).getVoiceGroupLink().setItem (&second, nullptr);
        auto element = elementOf (rig.pad (0));

        auto& target = rig.pad (1);
        auto* before = target.getVoiceGroup();
        target.readXml (element.get(), flags, nullptr);
        // Of the three flags, preset alone keeps the target's group; productPreset takes over the
        // stored link just as fullState does.
        EXPECT_EQ (target.getVoiceGroup(), flags == XmlFlags::preset ? before : &second) << flags;
    }
}

TEST (VornPad, AGroupLinkNamingAMissingGroupEndsOnAPreparedGroupOfThisInstrumentOrNone)
{
    enum class Client { existing, missingWithElement, missingBare, damagedChild };

    for (auto kind : {Client::existing, Client::missingWithElement, Client::missingBare, Client::damagedChild})
    {
        VornPadRig rig (2);
        auto& groups = rig.instrument.resources.groups;
        auto& second = rig.instrument.resources.addGroup (4);
        rig.pad (0).getVoiceGroupLink().setItem (&second, nullptr);
        rig.addLayer (rig.pad (0));
        auto element = elementOf (rig.pad (0));
        // The link is stored as a client element holding a refid, with a description of the group
        // nested inside it. The cases damage these two parts separately.
        auto* client = element->getChildByName ("voicegroupclient");
        ASSERT_NE (client, nullptr);
        auto* group = client->getChildByName ("voicegroup");
        ASSERT_NE (group, nullptr);

        // A fresh Uuid matches no group of this instrument, so the lookup by refid fails in the
        // three cases other than existing.
        if (kind != Client::existing)
            client->setAttribute ("refid", juce::Uuid().toString());
        if (kind == Client::missingWithElement)
            group->setAttribute ("voices", 100000);
        // Removing the child also deletes it, so group dangles from here on. The other branches
        // that use it belong to different kinds and do not run in this pass.
        if (kind == Client::missingBare)
            client->removeChildElement (group, true);
        if (kind == Client::damagedChild)
            group->setAttribute ("voices", "-7");

        auto& pad = rig.pad (1);
        pad.readXml (element.get(), XmlFlags::fullState, nullptr);
        ASSERT_EQ (pad.getLayers().size(), 1);
        auto* linked = pad.getVoiceGroup();
        // The exact result is fixed for two kinds: a valid refid finds the existing group, and a
        // bare client with an unknown refid ends with no group. The other two may end on a group
        // or on none.
        if (kind == Client::existing)
            EXPECT_EQ (linked, &second);
        if (kind == Client::missingBare)
            EXPECT_EQ (linked, nullptr);
        // A linked group must be on the instrument's own list, and its limit must lie between 1
        // and maxVoiceLimit even when the element said 100000 or -7.
        if (linked != nullptr)
        {
            EXPECT_TRUE (groups.getTypedItems().contains (linked)) << (int)kind;
            EXPECT_GE (linked->getVoiceLimit(), 1) << (int)kind;
            EXPECT_LE (linked->getVoiceLimit(), VoiceGroup::maxVoiceLimit) << (int)kind;
        }

        // Whatever it linked, a hit sounds without allocating.
        pad.setNoteNumber (36);
        ASSERT_TRUE (rig.fillPools());
        // A pad without a group plays through the group of its layer, so that is where the voice
        // has to be looked for.
        auto* sounding = linked != nullptr ? linked : pad.getLayers().getTypedItems()[0]->getVoiceGroup();
        // Starts at -1 so that a count that was never taken cannot pass as zero allocations.
        int allocations = -1;
        bool started = false;
        {
            const juce::ScopedLock sl (rig.instrument.resources.callbackLock);
            // Counts the trigger, one rendered block and the release. The results are copied out
            // and checked after this scope, which keeps the test macros outside both the lock and
            // the count.
            AllocationCounter counter;
            pad.triggerFromMidi (100, 1);
            started = sounding->getVoiceOnSlot (36) != nullptr;
            groups.renderVoiceGroups (0, 512, noTransport(), true);
            pad.releaseFromMidi();
            allocations = counter.getCount();
        }
        EXPECT_EQ (allocations, 0) << (int)kind;
        EXPECT_TRUE (started) << (int)kind;
    }
}

TEST (VornPad, StateRoundTripsLayersValuesNoteAndDamagedValuesStayAsRead)
{
    VornPadRig rig (2);
    auto& source = rig.pad (0);
    rig.addLayer (source).setName ("a", false);
    rig.addLayer (source).setName ("b", false);
    source.getVoiceParameters().getPitch().setValue (7.0);
    source.setNoteNumber (50);
    auto element = elementOf (source);

    // A damaged predelay is stored as read; the voices use it clamped.
    for (auto* p : element->getChildWithTagNameIterator ("parameter"))
        if (p->getStringAttribute ("name") == "predelay")
            p->setAttribute ("value", "1e12");

    auto& target = rig.pad (1);
    target.readXml (element.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (layerNames (target), juce::StringArray ({"a", "b"}));
    EXPECT_DOUBLE_EQ (target.getVoiceParameters().getPitch().getValue(), 7.0);
    EXPECT_EQ (target.getNoteNumber(), 50);
    // Both pads share one note map, where a note belongs to one pad. Reading 50 into the target
    // therefore takes it from the source, which falls back to -1, meaning no note.
    EXPECT_EQ (source.getNoteNumber(), -1) << "the note moved with the state";
    EXPECT_DOUBLE_EQ (target.getPredelay().getValue(), 1e12);

    // Its voices wait one second, the most a predelay of 1 gives.
    ASSERT_TRUE (rig.fillPools());
    hit (rig, target);
    auto* voice = dynamic_cast<PadVoice*> (rig.instrument.resources.group().getVoiceOnSlot (50));
    ASSERT_NE (voice, nullptr);
    ASSERT_EQ (voice->getNumChildren(), 2);
    // The stored 1e12 is used as 1, and one second at 44100 Hz is 44100 samples.
    EXPECT_EQ (voice->getChild (0)->getPredelayTotal(), 44100);
}

//==============================================================================
TEST (VornPad, APresetThroughTheListAppliesItsKeyALoadedPadPresetDropsItAndTakesTheName)
{
    TestDataFolders folders;
    VornPadRig rig (2);
    auto& source = rig.pad (0);
    rig.addLayer (source).setName ("snare", false);
    source.setNoteNumber (60);
    auto preset = source.createPreset (&source.getPresets(), XmlFlags::preset);
    const auto file = folders.user.getChildFile ("snare.xml");
    ASSERT_TRUE (preset->writeTo (file, {}));
    // The file already holds key 60, so the source can give the note up here. From now on a 60 on
    // the target can come only from the preset.
    source.setNoteNumber (-1);

    auto& target = rig.pad (1);
    target.setNoteNumber (36);
    OrboHistory history;
    // The name passed in wins over the preset's own, and the stored key 60 is dropped, so the
    // target stays on 36.
    ASSERT_TRUE (target.loadPadPreset (file, "Snare Kit", &history));
    EXPECT_EQ (target.getNoteNumber(), 36) << "a dropped pad keeps its note";
    EXPECT_EQ (target.getName(), "Snare Kit");
    EXPECT_EQ (layerNames (target), juce::StringArray ({"snare"}));
    EXPECT_EQ (history.getUndoDescription(), "loading pad");
    // The selection follows through the message queue, so it cannot be checked before the messages
    // are pumped.
    pumpMessages();
    EXPECT_EQ (rig.grid.selected, &target);

    // The same file applied through the preset list takes the other path: its key is honoured and
    // the target moves from 36 to 60.
    target.getPresets().applyPreset (std::make_unique<Preset> (file), nullptr, XmlFlags::preset);
    EXPECT_EQ (target.getNoteNumber(), 60) << "the list applies \"key\"";
}

TEST (VornPad, OneUndoOfALoadedPadPresetRestoresThePadAndItsName)
{
    TestDataFolders folders;
    VornPadRig rig (2);
    auto& source = rig.pad (0);
    rig.addLayer (source).setName ("snare", false);
    source.getVoiceParameters().getPitch().setValue (-3.0);
    auto preset = source.createPreset (&source.getPresets(), XmlFlags::preset);
    const auto file = folders.user.getChildFile ("snare.xml");
    ASSERT_TRUE (preset->writeTo (file, {}));

    auto& target = rig.pad (1);
    target.setName ("mine", false);
    rig.addLayer (target).setName ("old", false);
    target.getVoiceParameters().getPitch().setValue (4.0);
    OrboHistory history (&rig.instrument.resources.callbackLock);
    // The load replaces layers, parameters and name in one transaction; were the name recorded
    // separately, a single undo would bring back just part of the pad.
    ASSERT_TRUE (target.loadPadPreset (file, "Snare Kit", &history));
    ASSERT_EQ (target.getName(), "Snare Kit");

    history.undo();
    EXPECT_EQ (target.getName(), "mine");
    EXPECT_EQ (layerNames (target), juce::StringArray ({"old"}));
    EXPECT_DOUBLE_EQ (target.getVoiceParameters().getPitch().getValue(), 4.0);
    // Reading a state mutes the pad for as long as it lasts. Undo and redo must not leave that
    // temporary mute behind, so it is checked after both.
    EXPECT_FALSE (target.isMuted());

    history.redo();
    EXPECT_EQ (target.getName(), "Snare Kit");
    EXPECT_EQ (layerNames (target), juce::StringArray ({"snare"}));
    EXPECT_DOUBLE_EQ (target.getVoiceParameters().getPitch().getValue(), -3.0);
    EXPECT_FALSE (target.isMuted());
}

TEST (VornPad, ARefusedOrForeignPadPresetChangesNothing)
{
    TestDataFolders folders;
    // Installed before any file is loaded, so the errors raised below are counted here instead of
    // reaching the handler that was set before.
    AlertCatcher catcher;
    VornPadRig rig (1);
    auto& pad = rig.pad();
    rig.addLayer (pad).setName ("keep", false);
    pad.setNoteNumber (36);
    pad.setName ("mine", false);
    // The whole state as text, taken before the first attempt; comparing it again at the end
    // catches any change that a refused file left behind.
    const auto before = elementOf (pad)->toString();

    int refused = 0;
    auto documents = hostileXmlDocuments ("<vornpad type=\"vornpad\" name=\"evil\" key=\"1\">", "</vornpad>");
    documents.push_back ({"truncated", "<vornpad type=\"vornpad\" name=\"evil\"", false, ""});
    for (const auto& d : documents)
    {
        // Documents marked as accepted would load and change the pad, so they have no place in a
        // test that expects refusals.
        if (d.accepted)
            continue;

        const auto file = folders.user.getChildFile (juce::String (d.name) + ".xml");
        file.replaceWithText (d.text);
        EXPECT_FALSE (pad.loadPadPreset (file, "evil", nullptr)) << d.name;
        EXPECT_FALSE (pad.loadLayerPreset (file, nullptr)) << d.name;
        ++refused;
    }

    // Each operation refuses the other's kind.
    const auto layerFile = folders.user.getChildFile ("layer.xml");
    // Well-formed XML of the wrong kind: the file is refused because of its type, not because it
    // fails to parse.
    layerFile.replaceWithText ("<soundsetup type=\"soundsetup\" name=\"evil\"/>");
    EXPECT_FALSE (pad.loadPadPreset (layerFile, "evil", nullptr));
    const auto padFile = folders.user.getChildFile ("pad.xml");
    padFile.replaceWithText ("<vornpad type=\"vornpad\" name=\"evil\"/>");
    EXPECT_FALSE (pad.loadLayerPreset (padFile, nullptr));

    EXPECT_EQ (elementOf (pad)->toString(), before);
    EXPECT_EQ (pad.getName(), "mine");
    // A lower bound, not an exact count: refused counts documents, while each is tried both as a
    // pad and as a layer, and the two files of the wrong kind may raise alerts as well.
    EXPECT_GE (catcher.alerts, refused - 1) << "a refused file names its error";
}

TEST (VornPad, LoadingALayerPresetAddsOneLayerAndSelectsThePad)
{
    TestDataFolders folders;
    VornPadRig rig (2);
    auto& source = rig.addLayer (rig.pad (0));
    source.setName ("from preset", false);
    auto preset = source.createPreset (&source.getPresetList(), XmlFlags::preset);
    const auto file = folders.user.getChildFile ("layer.xml");
    ASSERT_TRUE (preset->writeTo (file, {}));

    auto& pad = rig.pad (1);
    OrboHistory history;
    ASSERT_TRUE (pad.loadLayerPreset (file, &history));
    // The target pad had no layers, so a single name proves that the preset was added once, under
    // the name stored in it.
    EXPECT_EQ (layerNames (pad), juce::StringArray ({"from preset"}));
    EXPECT_EQ (history.getUndoDescription(), "loading layer");
    pumpMessages();
    EXPECT_EQ (rig.grid.selected, &pad);

    history.undo();
    EXPECT_EQ (pad.getLayers().size(), 0);
}

//==============================================================================
TEST (VornPad, FlipSwapsEverythingAndOneUndoRestoresBoth)
{
    VornPadRig rig (2);
    OrboHistory history (&rig.instrument.resources.callbackLock);
    auto& p = rig.pad (0);
    auto& q = rig.pad (1);
    // The two pads are set up to differ in layers, chain, output bus, group and pitch, so whatever
    // a flip failed to swap would show up below.
    auto& otherGroup = rig.instrument.resources.addGroup (4);

    rig.addLayer (p).setName ("p1", false);
    rig.addLayer (p).setName ("p2", false);
    rig.addLayer (q).setName ("q1", false);
    makeElement ("TestCurve")->moveToList (&p.getBus(), -1, nullptr);
    // The links are set with a null history, which keeps the setup out of the undo that follows
    // the flip.
    p.getBus().getTarget().setItem (&busOf (rig, 0), nullptr);
    q.getBus().getTarget().setItem (&busOf (rig, 1), nullptr);
    q.getVoiceGroupLink().setItem (&otherGroup, nullptr);
    p.getVoiceParameters().getPitch().setValue (-5.0);
    q.getVoiceParameters().getPitch().setValue (12.0);
    // Remembered before the flip, because afterwards p no longer leads to this group.
    auto* pGroup = p.getVoiceGroup();

    p.flipWith (q, &history);
    EXPECT_EQ (history.getUndoDescription(), "flip pads");
    EXPECT_EQ (layerNames (p), juce::StringArray ({"q1"}));
    EXPECT_EQ (layerNames (q), juce::StringArray ({"p1", "p2"}));
    EXPECT_EQ (p.getBus().size(), 0);
    EXPECT_EQ (q.getBus().size(), 1);
    EXPECT_EQ (p.getBus().getTargetBus(), &busOf (rig, 1));
    EXPECT_EQ (q.getBus().getTargetBus(), &busOf (rig, 0));
    EXPECT_EQ (p.getVoiceGroup(), &otherGroup);
    EXPECT_EQ (q.getVoiceGroup(), pGroup);
    EXPECT_DOUBLE_EQ (p.getVoiceParameters().getPitch().getValue(), 12.0);
    EXPECT_DOUBLE_EQ (q.getVoiceParameters().getPitch().getValue(), -5.0);

    history.undo();
    EXPECT_EQ (layerNames (p), juce::StringArray ({"p1", "p2"}));
    EXPECT_EQ (layerNames (q), juce::StringArray ({"q1"}));
    EXPECT_EQ (p.getBus().size(), 1);
    EXPECT_EQ (p.getBus().getTargetBus(), &busOf (rig, 0));
    EXPECT_EQ (q.getBus().getTargetBus(), &busOf (rig, 1));
    EXPECT_EQ (p.getVoiceGroup(), pGroup);
    EXPECT_EQ (q.getVoiceGroup(), &otherGroup);
    EXPECT_DOUBLE_EQ (p.getVoiceParameters().getPitch().getValue(), -5.0);
    EXPECT_DOUBLE_EQ (q.getVoiceParameters().getPitch().getValue(), 12.0);
}

TEST (VornPad, AGroupChangeReleasesTheNotesThePadHoldsInTheOldGroupOnly)
{
    enum class Change { link, unlink, flip, undoFlip };

    for (auto change : {Change::link, Change::unlink, Change::flip, Change::undoFlip})
    {
        VornPadRig rig (3);
        OrboHistory history (&rig.instrument.resources.callbackLock);
        // The neighbour stays on this first group throughout. It shares a group with p or with q,
        // so releasing a whole group instead of one pad's notes would silence it.
        auto& first = rig.instrument.resources.group();
        auto& second = rig.instrument.resources.addGroup (8);
        auto& p = rig.pad (0);
        auto& neighbour = rig.pad (1);
        auto& q = rig.pad (2);
        q.getVoiceGroupLink().setItem (&second, nullptr);
        for (auto* pad : {&p, &neighbour, &q})
            rig.addLayer (*pad);
        ASSERT_TRUE (rig.fillPools());
        p.setNoteNumber (36);
        neighbour.setNoteNumber (37);
        q.setNoteNumber (38);

        // Here the change under test is the undo itself, so the flip is done first and the pools
        // are filled again before the notes are started.
        if (change == Change::undoFlip)
        {
            p.flipWith (q, &history);
            ASSERT_TRUE (rig.fillPools());
        }

        // Taken before the change, so these keep naming the old groups. After the preliminary flip
        // of undoFlip, pGroup is the second group and qGroup the first.
        auto& pGroup = *p.getVoiceGroup();
        auto& qGroup = *q.getVoiceGroup();
        hit (rig, p);
        hit (rig, neighbour);
        hit (rig, q);
        ASSERT_NE (pGroup.getVoiceOnSlot (36), nullptr);

        if (change == Change::link)
            p.getVoiceGroupLink().setItem (&pGroup == &first ? &second : &first, &history);
        else if (change == Change::unlink)
            p.getVoiceGroupLink().setItem (nullptr, &history);
        else if (change == Change::flip)
            p.flipWith (q, &history);
        else
            history.undo();

        // Its note-off would reach only the new group: the old one lets go now.
        EXPECT_EQ (pGroup.getVoiceOnSlot (36), nullptr) << (int)change;
        EXPECT_NE (first.getVoiceOnSlot (37), nullptr) << "another pad's note sounds on";
        const bool qMoved = change == Change::flip || change == Change::undoFlip;
        // The note of q ends just when q changes group too, in a flip or its undo. Linking or
        // unlinking p leaves it sounding.
        EXPECT_EQ (qGroup.getVoiceOnSlot (38) == nullptr, qMoved) << (int)change;
    }
}

TEST (VornPad, CopyClearsThenCopiesAllButTheGroupAndUndoRestores)
{
    VornPadRig rig (2);
    OrboHistory history (&rig.instrument.resources.callbackLock);
    auto& p = rig.pad (0);
    auto& q = rig.pad (1);
    auto& otherGroup = rig.instrument.resources.addGroup (4);

    rig.addLayer (p).setName ("old", false);
    rig.addLayer (q).setName ("q1", false);
    rig.addLayer (q).setName ("q2", false);
    makeElement ("TestCurve")->moveToList (&q.getBus(), -1, nullptr);
    q.getBus().getTarget().setItem (&busOf (rig, 1), nullptr);
    q.getVoiceGroupLink().setItem (&otherGroup, nullptr);
    q.getVoiceParameters().getPitch().setValue (3.0);
    // The source is put on a different group above, so an unchanged pointer after the copy shows
    // that the link was left out.
    auto* pGroup = p.getVoiceGroup();

    p.copyFrom (q, &history);
    EXPECT_EQ (history.getUndoDescription(), "copy pad");
    EXPECT_EQ (p.getLayers().size(), 2);
    EXPECT_FALSE (layerNames (p).contains ("old"));
    EXPECT_EQ (p.getBus().size(), 1);
    EXPECT_EQ (p.getBus().getTargetBus(), &busOf (rig, 1));
    EXPECT_EQ (p.getVoiceGroup(), pGroup) << "the group link is not copied";
    EXPECT_DOUBLE_EQ (p.getVoiceParameters().getPitch().getValue(), 3.0);
    // Unlike a flip, a copy leaves its source as it was.
    EXPECT_EQ (layerNames (q), juce::StringArray ({"q1", "q2"}));

    // Clearing the old content and copying the new is one step to undo: the old layer returns, and
    // chain, output bus and pitch go back to the empty or default state they had.
    history.undo();
    EXPECT_EQ (layerNames (p), juce::StringArray ({"old"}));
    EXPECT_EQ (p.getBus().size(), 0);
    EXPECT_EQ (p.getBus().getTargetBus(), nullptr);
    EXPECT_DOUBLE_EQ (p.getVoiceParameters().getPitch().getValue(), 0.0);
}

TEST (VornPad, ACopyFromAnotherInstrumentsPadKeepsThisPadsOutputBus)
{
    // Two rigs stand for two instruments with separate bus lists.
    VornPadRig rig (1), preview (1);
    auto& p = rig.pad();
    auto& q = preview.pad();
    p.getBus().getTarget().setItem (&busOf (rig, 0), nullptr);
    // A different position, 1 against 0, is used so that looking up the source's target by index
    // in this instrument would show as busOf (rig, 1).
    q.getBus().getTarget().setItem (&busOf (preview, 1), nullptr);
    preview.addLayer (q).setName ("shared", false);

    p.copyFrom (q, nullptr);
    EXPECT_EQ (p.getBus().getTargetBus(), &busOf (rig, 0));
    EXPECT_EQ (layerNames (p).size(), 1);

    // Without a target of its own, the other instrument's pad gives none either.
    q.getBus().getTarget().setItem (nullptr, nullptr);
    p.copyFrom (q, nullptr);
    EXPECT_EQ (p.getBus().getTargetBus(), &busOf (rig, 0));
}

TEST (VornPad, ThreeSoundFilesMakeThreeSoundsAndLayersAndSelectOnlyThisPad)
{
    VornPadRig rig (2);
    OrboHistory history (&rig.instrument.resources.callbackLock);
    auto& pad = rig.pad (1);

    // The text file is skipped and the other three are added; one unusable file does not make the
    // whole drop fail.
    EXPECT_TRUE (
        pad.addSounds ({"/s/kick.wav", "/s/snare.aif", "/s/readme.txt", "/s/hat.flac"}, &history, false));
    EXPECT_EQ (rig.instrument.resources.sounds.size(), 3);
    EXPECT_EQ (pad.getLayers().size(), 3);
    EXPECT_EQ (rig.pad (0).getLayers().size(), 0);
    EXPECT_EQ (history.getUndoDescription(), "add sounds");
    pumpMessages();
    EXPECT_EQ (rig.grid.selected, &pad);
    // Three added layers still cause a single selection change.
    EXPECT_EQ (rig.grid.selections, 1);

    // An unknown drop does nothing.
    EXPECT_FALSE (pad.addSounds ({"/s/readme.txt", "/s/"}, &history, false));
    EXPECT_EQ (pad.getLayers().size(), 3);
    EXPECT_EQ (rig.instrument.resources.sounds.size(), 3);
}

TEST (VornPad, ClearEmptiesLayersAndChainUnderTheCallbackLock)
{
    VornPadRig rig (1);
    auto& pad = rig.pad();
    rig.addLayer (pad);
    makeElement ("TestCurve")->moveToList (&pad.getBus(), -1, nullptr);

    OrboHistory history (&rig.instrument.resources.callbackLock);
    // The test opens the transaction itself, unlike those for flipWith and copyFrom, which find
    // the operation's own description afterwards. Clearing layers and chain then goes into that
    // one transaction, and one undo restores both.
    history.beginNewTransaction ("clear selected pads");
    pad.clear (&history);
    EXPECT_EQ (pad.getLayers().size(), 0);
    EXPECT_EQ (pad.getBus().size(), 0);
    history.undo();
    EXPECT_EQ (pad.getLayers().size(), 1);
    EXPECT_EQ (pad.getBus().size(), 1);
}

TEST (VornPad, TheGridSelectionSelectsAFirstLayerAndTellsTheSends)
{
    VornPadRig rig (2);
    auto& pad = rig.pad (0);
    auto& other = rig.pad (1);
    auto& first = rig.addLayer (pad);
    rig.addLayer (pad);
    // Starts with no layer selected, so the selection found below must come from the grid choosing
    // the pad.
    pad.getLayers().getSelection().deselectAll();

    rig.grid.selectOnlyPad (pad);
    pumpMessages();
    EXPECT_TRUE (pad.getLayers().getSelection().isSelected (&first));
    EXPECT_TRUE (pad.getBus().getSends().isSourceSelected());
    // The news reaches the sends of the pad's bus and those of the layer's own effects; both must
    // be told again when another pad takes over.
    EXPECT_TRUE (first.getLayerFX().getSends().isSourceSelected());
    EXPECT_FALSE (other.getBus().getSends().isSourceSelected());

    rig.grid.selectOnlyPad (other);
    pumpMessages();
    EXPECT_FALSE (pad.getBus().getSends().isSourceSelected());
    EXPECT_FALSE (first.getLayerFX().getSends().isSourceSelected());
    EXPECT_TRUE (other.getBus().getSends().isSourceSelected());
}

//==============================================================================
TEST (VornPad, LayersChangedRefillsThePoolForTheLayersAsTheyAreNow)
{
    VornPadRig rig (1);
    auto& pad = rig.pad();
    // The pool follows the limit: 2 gives 4 pad voices.
    rig.instrument.resources.group().setVoiceLimit (2, false);
    ASSERT_TRUE (rig.fillPools());
    EXPECT_EQ (pad.getPoolSize(), 4);

    // Two layers more than the least room a pad voice has for children, so voices made before
    // these layers are too small and must be replaced.
    for (int i = 0; i < PadVoice::minimumChildRoom + 2; ++i)
        rig.addLayer (pad);
    ASSERT_TRUE (rig.fillPools());

    // Every pooled pad voice has room for every layer.
    pad.forEachVoice (
        [&] (Voice& v)
        { EXPECT_GE (dynamic_cast<PadVoice&> (v).getChildRoom(), PadVoice::minimumChildRoom + 2); });

    // A voice that sounds while the pool is refilled finishes as before.
    pad.setNoteNumber (36);
    hit (rig, pad);
    ASSERT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), 1);
    // The layers have not changed since the last fill, but the call still renews the pool. The
    // voice in use cannot be replaced while it sounds, so it is counted as retired instead.
    pad.layersChanged();
    ASSERT_TRUE (rig.fillPools());
    EXPECT_EQ (pad.getNumRetiredVoices(), 1);
    {
        const juce::ScopedLock sl (rig.instrument.resources.callbackLock);
        // Choking ends the voice over the following audio: eight blocks of 512 give it 4096
        // samples to fade before the group must be empty.
        rig.instrument.resources.group().chokeAll();
        for (int i = 0; i < 8; ++i)
            rig.instrument.resources.groups.renderVoiceGroups (0, 512, noTransport(), true);
    }
    EXPECT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), 0);
}

TEST (VornPad, APredelayChangeRecomputesTheLatencyOnTheMessageThreadOnly)
{
    VornPadRig rig (1);
    auto& resources = rig.instrument.resources;
    auto& pad = rig.pad();

    pad.getPredelay().setValue (-0.5);
    EXPECT_EQ (resources.latencyUpdates, 1);
    // A negative predelay becomes latency, and its time is the square of the value in seconds: 0.5
    // * 0.5 = 0.25, times 44100 gives 11025 samples. The -1.0 set below gives the full 44100.
    EXPECT_EQ (rig.instrument.getLatencySamples(), 11025);

    int allocations = -1;
    // Runs the change on a thread that is not the message thread. No messages are pumped before
    // the join, so the second update must still be outstanding when the count is checked.
    std::thread host (
        [&]
        {
            AllocationCounter counter;
            pad.getPredelay().setValue (-1.0);
            allocations = counter.getCount();
        });
    // The join also makes the plain int written by the thread readable here without a race.
    host.join();
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (resources.latencyUpdates, 1) << "the audio thread only asks";
    EXPECT_TRUE (pumpUntil ([&] { return resources.latencyUpdates == 2; }, 5000));
    EXPECT_EQ (rig.instrument.getLatencySamples(), 44100);
    // Stays at zero as long as no latency update ran on any other thread, including the one
    // started above.
    EXPECT_EQ (resources.offMessageThread, 0);
}

TEST (VornPad, AfterPrepareTriggersLearnSelectAndPredelayAllocateNothing)
{
    VornPadRig rig (2);
    auto& resources = rig.instrument.resources;
    auto& grouped = rig.pad (0);
    auto& loose = rig.pad (1);
    auto& group = resources.group();
    group.setVoiceLimit (3, false);
    // One pad keeps its group and the other has none, so the same counted run covers pad voices as
    // well as layers started directly.
    loose.getVoiceGroupLink().setItem (nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        rig.addLayer (grouped);
        rig.addLayer (loose);
    }
    grouped.setNoteNumber (36);
    loose.setNoteNumber (37);
    for (auto* p : rig.pads)
        p->prepare (512, 44100.0);
    ASSERT_TRUE (rig.fillPools());
    rig.instrument.midiSelect = true;

    // Built before the count starts, because adding an event makes the buffer allocate.
    juce::MidiBuffer learnBlock;
    learnBlock.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90), 0);
    // Arms learning: the next note-on dispatched gives the pad its note, so the 60 in the block
    // replaces 36.
    grouped.getLearn().setValue (1.0);

    int allocations = -1;
    std::thread audio (
        [&]
        {
            const juce::ScopedLock sl (resources.callbackLock);
            AllocationCounter counter;
            // Past the group's limit: the oldest are choked while new ones start.
            for (int i = 0; i < 8; ++i)
            {
                grouped.triggerFromMidi (100, 1);
                loose.triggerFromMidi (100, 1);
                // Eight pieces of 64 samples make up the prepared block of 512. The last piece
                // alone passes true, as the calls that render a whole block at once do.
                resources.groups.renderVoiceGroups (0, 64, noTransport(), i == 7);
                grouped.releaseFromMidi();
                loose.releaseFromMidi();
            }
            rig.instrument.hub.dispatchMidi (learnBlock);
            grouped.getPredelay().setValue (-0.25);
            allocations = counter.getCount();
        });
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (grouped.getNoteNumber(), 60);
    // A pad that ran out of pooled voices would also allocate nothing, so this shows that the
    // starts really took place.
    EXPECT_EQ (grouped.getNumMissedStarts(), 0);
    EXPECT_GE (group.getActiveVoiceCount(), 1);
}

TEST (VornPad, DestroyingAPadWhileItsVoicesSoundReturnsEveryLayerVoice)
{
    VornPadRig rig (1);
    // Takes the pad out of the rig's list so that the test owns it and can delete it while the
    // instrument and its group live on.
    auto* pad = rig.pads.removeAndReturn (0);
    rig.instrument.resources.pads.clear();
    auto& layer = rig.addLayer (*pad);
    // The pools are filled in the background, so both the pad's and the layer's are awaited here
    // before the hit needs a voice from each.
    ASSERT_TRUE (pumpUntil ([&] { return pad->getPoolSize() == pad->getTargetPoolSize(); }, 5000));
    ASSERT_TRUE (pumpUntil ([&] { return layer.getPoolSize() == layer.getTargetPoolSize(); }, 5000));
    pad->setNoteNumber (36);
    hit (rig, *pad);
    ASSERT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), 1);

    rig.grid.columns.clear();
    // The voice is still active in a group that outlives the pad, so the destructor has to take it
    // out; otherwise the group would go on pointing at a voice that is gone.
    delete pad;
    EXPECT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), 0);
    // The note map must forget the pad as well, or the next note-on for 36 would be sent to a
    // deleted object.
    EXPECT_EQ (rig.grid.noteMap.getPad (36), nullptr);
}
