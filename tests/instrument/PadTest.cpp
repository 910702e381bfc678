/*
 * Checks the rules of a single pad and of the note map it shares with its neighbours. A note
 * reaches a pad by a direct write, from XML or by learning from the hub's MIDI, and each way ends
 * in the grid's map, where a note has one pad and a pad one note. Message counters are emptied
 * before a step, so that the next count belongs to that step alone. Two tests use a helper thread,
 * one to probe the callback lock and one to play the audio thread.
 */
#include "PadFakes.h"

#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/core/OrboHistory.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Three pads on one hub and one grid: a and b share column 0, c stands alone in column 1. The hub
// and grid are declared before the pads, so they outlive them on destruction.
struct PadRig
{
    PadRig()
    {
        grid.place (a, 0);
        grid.place (b, 0);
        grid.place (c, 1);
    }

    MidiSender hub;
    FakePadGrid grid;
    CountingPad a{&hub}, b{&hub}, c{&hub};
};

juce::MidiBuffer blockOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    // Each message gets the next sample position, 0, 1, 2 and so on, which keeps the listed order.
    // Learning depends on it, since the last note-on wins.
    int position = 0;
    for (auto& m : messages)
        buffer.addEvent (m, position++);
    return buffer;
}
} // namespace

TEST (Pad, ANewPadHasNoNoteAndNoteMapWritesKeepEveryNoteOnOnePad)
{
    PadRig rig;
    EXPECT_EQ (rig.a.getNoteNumber(), -1);

    ChangeCounter messagesA (rig.a), messagesB (rig.b);
    rig.a.setNoteNumber (36);
    EXPECT_EQ (messagesA.take(), 1);

    rig.b.setNoteNumber (36);
    EXPECT_EQ (rig.b.getNoteNumber(), 36);
    EXPECT_EQ (rig.a.getNoteNumber(), -1);
    EXPECT_EQ (rig.grid.noteMap.getPad (36), &rig.b);
    EXPECT_EQ (messagesA.take(), 0) << "only the pad that took the note is told";
    EXPECT_EQ (messagesB.take(), 1);

    // A pad holds one note: a new one frees the old.
    rig.b.setNoteNumber (40);
    EXPECT_EQ (rig.grid.noteMap.getPad (36), nullptr);
    EXPECT_EQ (rig.grid.noteMap.getPad (40), &rig.b);
    messagesB.take();

    // Covers both edges and values that would look valid if narrowed: cut to eight bits, -129
    // becomes 127 and 1 << 30 becomes 0, both real notes.
    for (int outOfRange : {-1, 128, -129, 1 << 30})
    {
        // Put back on 40 in each pass, because the pass before left the pad without a note and
        // clearing it again would be no change to report.
        rig.b.setNoteNumber (40);
        messagesB.take();
        rig.b.setNoteNumber (outOfRange);
        EXPECT_EQ (rig.b.getNoteNumber(), -1) << outOfRange;
        EXPECT_EQ (messagesB.take(), 1) << outOfRange;
        for (int n = 0; n < PadNoteMap::numNotes; ++n)
            EXPECT_EQ (rig.grid.noteMap.getPad (n), nullptr);
    }
}

TEST (Pad, APadWithoutAGridChangesNothingAndSendsNothing)
{
    MidiSender hub;
    CountingPad loose (&hub);
    ChangeCounter messages (loose);
    loose.setNoteNumber (36);
    // The note is kept in the grid's map, so without a grid there is nowhere to store it and no
    // change to tell.
    EXPECT_EQ (loose.getNoteNumber(), -1);
    EXPECT_EQ (messages.take(), 0);
    EXPECT_EQ (loose.getColumn(), -1);
    EXPECT_EQ (loose.getDefaultName(), "Pad");
}

TEST (Pad, TheCallbackLockIsHeldWhileTheNoteMapChanges)
{
    PadRig rig;
    rig.a.setNoteNumber (36);

    int heldSeen = 0, changes = 0;
    // Installed after a has its note, so that the first write is not counted.
    rig.grid.onNoteMapChanged = [&] (int)
    {
        ++changes;
        bool entered = true;
        // The probe needs its own thread: the lock is re-entrant, so tryEnter on the writing
        // thread would succeed even while the lock is held.
        std::thread other (
            [&]
            {
                entered = rig.grid.getCallbackLock().tryEnter();
                if (entered)
                    rig.grid.getCallbackLock().exit();
            });
        // Joined inside the callback, so the probe finishes before the write under test can go on
        // and release the lock.
        other.join();
        heldSeen += entered ? 0 : 1;
    };

    rig.b.setNoteNumber (36); // clears a's entry, then sets b's
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (heldSeen, changes);
}

TEST (Pad, KeyAttributeTable)
{
    // A missing key leaves the note at 50, while a key that is present but unusable clears it to
    // -1. Spaces around a number are accepted.
    struct Case
    {
        const char* xml;
        int expected;
    };

    // The pad holds 50 before each read.
    const Case cases[] = {
        {"<pad/>", 50},
        {"<pad key=\"36\"/>", 36},
        {"<pad key=\"0\"/>", 0},
        {"<pad key=\"127\"/>", 127},
        {"<pad key=\"-1\"/>", -1},
        {"<pad key=\"128\"/>", -1},
        {"<pad key=\"-5\"/>", -1},
        {"<pad key=\"4294967332\"/>", -1}, // wraps to 36 in a 32-bit parse
        {"<pad key=\"abc\"/>", -1},        // JUCE would read 0
        {"<pad key=\"\"/>", -1},
        {"<pad key=\"3x\"/>", -1},
        {"<pad key=\" 42 \"/>", 42},
    };

    for (const auto& c : cases)
    {
        // A fresh rig for each case, so no note carries over from the row before.
        PadRig rig;
        rig.a.setNoteNumber (50);
        auto element = GuardedReader::parseXml (juce::String (c.xml));
        ASSERT_NE (element, nullptr) << c.xml;
        rig.a.readXml (element.get(), XmlFlags::fullState, nullptr);
        EXPECT_EQ (rig.a.getNoteNumber(), c.expected) << c.xml;
        EXPECT_EQ (rig.grid.noteMap.findFirst (&rig.a), c.expected) << c.xml;
    }
}

TEST (Pad, WritesKeyAndReadsBackThroughItsParent)
{
    PadRig rig;
    rig.a.setNoteNumber (60);
    rig.a.setName ("kick", false);

    juce::XmlElement parent ("parent");
    rig.a.addToXml (&parent, XmlFlags::fullState);
    auto* element = parent.getChildByName ("pad");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "pad");
    // The fallback of -99 is no value a key can have, so a missing attribute cannot pass for a
    // real one.
    EXPECT_EQ (element->getIntAttribute ("key", -99), 60);
    EXPECT_EQ (element->getStringAttribute ("id"), rig.a.getId().toString());

    // Both pads share one grid, so when b loads note 60 it takes it from a.
    rig.b.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (rig.b.getNoteNumber(), 60);
    EXPECT_EQ (rig.a.getNoteNumber(), -1);
    EXPECT_EQ (rig.b.getName(), "kick");
    EXPECT_EQ (rig.b.getFlags(), XmlFlags::idle);

    rig.b.setNoteNumber (-1);
    juce::XmlElement empty ("parent");
    // The -1 has to be written out. Left off, a later read would keep whatever note the pad held,
    // as a missing key does.
    rig.b.writeXml (&empty, XmlFlags::fullState);
    EXPECT_EQ (empty.getIntAttribute ("key", -99), -1);
}

TEST (Pad, LearnTakesTheBlocksLastNoteOnThenStops)
{
    PadRig rig;
    ChangeCounter messages (rig.a);
    rig.a.getLearn().setValue (1.0);
    EXPECT_TRUE (rig.a.isListening());
    messages.take();

    // Note-offs and silent note-ons teach nothing.
    rig.hub.dispatchMidi (
        blockOf ({juce::MidiMessage::noteOff (1, 40), juce::MidiMessage::noteOn (1, 41, (juce::uint8)0)}));
    // MIDI treats a note-on with velocity 0 as a note-off, so neither event offers a note and the
    // pad goes on listening.
    EXPECT_EQ (rig.a.getNoteNumber(), -1);
    EXPECT_TRUE (rig.a.isListening());

    rig.hub.dispatchMidi (
        blockOf ({juce::MidiMessage::noteOn (1, 42, (juce::uint8)100), juce::MidiMessage::noteOff (1, 42),
                  juce::MidiMessage::noteOn (1, 43, (juce::uint8)1)}));
    // 42 comes at position 0 and 43 at position 2, so 43 stays. Velocity 1 is already enough to
    // teach.
    EXPECT_EQ (rig.a.getNoteNumber(), 43);
    EXPECT_FALSE (rig.a.isListening());
    EXPECT_FALSE (rig.a.getLearn().isOn());
    EXPECT_EQ (rig.hub.getNumListening(), 0);
    EXPECT_GE (messages.take(), 1);

    // Learning ended with the block before, so 44 passes by without effect.
    rig.hub.dispatchMidi (blockOf ({juce::MidiMessage::noteOn (1, 44, (juce::uint8)100)}));
    EXPECT_EQ (rig.a.getNoteNumber(), 43);

    // Learning a note another pad holds takes it from that pad.
    rig.b.setNoteNumber (50);
    rig.a.getLearn().setValue (1.0);
    rig.hub.dispatchMidi (blockOf ({juce::MidiMessage::noteOn (1, 50, (juce::uint8)100)}));
    EXPECT_EQ (rig.a.getNoteNumber(), 50);
    EXPECT_EQ (rig.b.getNoteNumber(), -1);
}

TEST (Pad, LearnOnTheAudioThreadSendsItsMessagesThroughTheNotifierAndAllocatesNothing)
{
    PadRig rig;
    ChangeCounter messages (rig.a);
    rig.a.getLearn().setValue (1.0);
    messages.take();
    // Built before the count starts, since filling a MidiBuffer allocates.
    const auto block = blockOf ({juce::MidiMessage::noteOn (1, 42, (juce::uint8)100)});

    // Starts at -1, so the check for 0 fails if the thread does not get as far as storing its
    // count.
    int allocations = -1;
    std::thread audio (
        [&]
        {
            // Taken before the counter starts, as the audio callback would already hold it when
            // MIDI arrives.
            const juce::ScopedLock sl (rig.grid.getCallbackLock());
            AllocationCounter counter;
            rig.hub.dispatchMidi (block);
            rig.a.triggerFromMidi (64, 2);
            allocations = counter.getCount();
        });
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (rig.a.getNoteNumber(), 42);
    // The change was made on another thread, so its message shows up once this thread pumps its
    // queue.
    EXPECT_TRUE (pumpUntil ([&] { return messages.count > 0; }, 5000));
}

TEST (Pad, TriggerFromMidiSetsTheActivityLevelAndTellsTheLight)
{
    struct Case
    {
        int velocity;
        float level;
    };
    // The level is velocity / 127: 64 / 127 is about 0.503937 and 1 / 127 about 0.007874.
    const Case cases[] = {{127, 1.0f}, {64, 0.5039370f}, {0, 0.0f}, {1, 0.007874016f}};

    PadRig rig;
    ChangeCounter light (rig.a.getActivityBroadcaster());
    for (const auto& c : cases)
    {
        rig.a.triggerFromMidi (c.velocity, 3);
        EXPECT_FLOAT_EQ (rig.a.getActivityLevel(), c.level) << c.velocity;
        EXPECT_EQ (rig.a.lastVelocity, c.velocity);
        EXPECT_EQ (rig.a.lastChannel, 3);
        EXPECT_TRUE (pumpUntil ([&] { return light.count > 0; }, 5000));
        // Emptied after each case, so that the next one needs a message of its own, even for
        // velocity 0.
        light.count = 0;
    }
    // The table's last row, velocity 1, still sets the level.
    EXPECT_EQ (rig.a.getActivityLevel(), 1.0f * 0.007874016f);
    rig.a.triggerFromMidi (127, 1);
    EXPECT_EQ (rig.a.getActivityLevel(), 1.0f) << "velocity 127 is exactly 1";

    rig.a.releaseFromMidi();
    EXPECT_EQ (rig.a.releases.load(), 1);
}

TEST (Pad, APadCannotBeTrashedOrCleared)
{
    MidiSender hub;
    OrboHistory history;
    FakePadList list;
    auto* pad = new CountingPad (&hub);
    pad->moveToList (&list, -1, nullptr);

    EXPECT_FALSE (pad->isRemovable());
    pad->removeToTrash (&history);
    EXPECT_EQ (pad->getList(), &list);

    // Cleared once with a history and once without: the pad has to stay in the list both times,
    // and nothing may reach the trash.
    list.clear (&history);
    list.clear (nullptr);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (history.getTrashList().size(), 0);
}

TEST (Pad, ColumnRowAndDefaultNamesAreDistinctOverTheWholeGrid)
{
    MidiSender hub;
    FakePadGrid grid;
    juce::OwnedArray<CountingPad> pads;
    for (int c = 0; c < 64; ++c)
        for (int r = 0; r < 64; ++r)
            grid.place (*pads.add (new CountingPad (&hub)), c);

    juce::StringArray names;
    for (int c = 0; c < 64; ++c)
        for (int r = 0; r < 64; ++r)
        {
            // Pads were added column by column, 64 to a column, so column 1, row 0 is index 64 and
            // is named Pad65.
            auto* p = pads[c * 64 + r];
            EXPECT_EQ (p->getColumn(), c);
            EXPECT_EQ (p->getRow(), r);
            names.add (p->getDefaultName());
        }

    EXPECT_EQ (names[0], "Pad1");
    EXPECT_EQ (names[64], "Pad65");
    // False means case is not ignored, so names count as duplicates when they match exactly.
    names.removeDuplicates (false);
    EXPECT_EQ (names.size(), 64 * 64);
}

TEST (Pad, ADestroyedPadFreesItsNoteAndLeavesTheListeningList)
{
    MidiSender hub;
    FakePadGrid grid;
    CountingPad other (&hub);
    grid.place (other, 0);
    {
        CountingPad doomed (&hub);
        grid.place (doomed, 0);
        doomed.setNoteNumber (36);
        doomed.getLearn().setValue (1.0);
        EXPECT_EQ (hub.getNumListening(), 1);
        // The grid's column holds a raw pointer, which has to go before the pad leaves scope.
        grid.columns.getReference (0).removeAllInstancesOf (&doomed);
    }

    EXPECT_EQ (grid.noteMap.getPad (36), nullptr);
    EXPECT_EQ (hub.getNumListening(), 0);
    // A pad still on the hub's list would be reached here after its destruction. The surviving pad
    // was not learning, so it stays without a note.
    hub.dispatchMidi (blockOf ({juce::MidiMessage::noteOn (1, 36, (juce::uint8)100)}));
    EXPECT_EQ (other.getNoteNumber(), -1);
}
