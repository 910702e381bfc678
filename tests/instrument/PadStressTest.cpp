/*
 * Runs a second thread, playing the audio callback or the host, against the test's own thread,
 * which pumps messages and changes state. Both sides reach the same pads and settings, and the
 * worker holds the callback lock around each block or write it makes. The loops run for a minimum
 * time and a minimum count, or for a fixed number of writes, so the two threads overlap on slow
 * machines too. Final state is read after the worker is joined, when plain reads need no lock.
 */
#include "PadFakes.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Half as many pads as the 16 notes drawn below, so a write sometimes lands on a free note and
// sometimes takes one from another pad.
constexpr int numPads = 8;

// A pad that holds two entries is what an interleaved clear-then-set leaves behind.
int padsOnTwoNotes (PadNoteMap& map, const juce::OwnedArray<CountingPad>& pads)
{
    // Counts pads, not extra entries: a pad found on three notes adds 1. While another thread can
    // write the map, the caller must hold the callback lock.
    int doubled = 0;
    for (auto* p : pads)
    {
        int held = 0;
        for (int n = 0; n < PadNoteMap::numNotes; ++n)
            held += map.getPad (n) == p ? 1 : 0;
        doubled += held > 1 ? 1 : 0;
    }
    return doubled;
}
} // namespace

TEST (PadStress, LearnOnTheAudioThreadAndStateOnTheMessageThreadNeverPutOnePadOnTwoNotes)
{
    MidiSender hub;
    juce::CriticalSection callbackLock;
    // The grid gets the lock that the audio loop takes, so note writes from either thread exclude
    // each other.
    FakePadGrid grid (&callbackLock);
    // Declared after the hub and the grid, so the pads are destroyed first, while both still
    // exist.
    juce::OwnedArray<CountingPad> pads;
    for (int i = 0; i < numPads; ++i)
        grid.place (*pads.add (new CountingPad (&hub)), i % 2);

    std::atomic<bool> stop{false};
    std::atomic<int> audioRounds{0};
    int seenDoubled = 0;

    std::thread audio (
        [&]
        {
            // Fixed seeds repeat the drawn values from run to run, but not how the threads
            // interleave.
            juce::Random random (1);
            juce::MidiBuffer block;
            while (!stop.load())
            {
                // A block: the hub hands its MIDI to the learning pads, then a direct write, as the
                // callback lock around a whole block holds.
                const juce::ScopedLock sl (callbackLock);
                block.clear();
                // The cast picks JUCE's 0 to 127 velocity overload over the float one, which runs
                // from 0 to 1. Positions 0 and 1 fix which note-on is the block's last.
                block.addEvent (juce::MidiMessage::noteOn (1, random.nextInt (16), (juce::uint8)100), 0);
                block.addEvent (juce::MidiMessage::noteOn (1, random.nextInt (16), (juce::uint8)100), 1);
                hub.dispatchMidi (block);
                // setNoteNumber takes the callback lock again inside this block. That works
                // because juce::CriticalSection is re-entrant.
                pads[random.nextInt (numPads)]->setNoteNumber (random.nextInt (16));
                audioRounds.fetch_add (1);
            }
        });

    juce::Random random (2);
    const auto deadline = juce::Time::getMillisecondCounter() + 600;
    int stateReads = 0;
    while (juce::Time::getMillisecondCounter() < deadline || audioRounds.load() < 100)
    {
        auto* p = pads[random.nextInt (numPads)];
        if (random.nextBool())
        {
            juce::XmlElement element ("pad");
            // The same range of 0 to 15 as the audio thread uses, so both sides compete for the
            // same entries.
            element.setAttribute ("key", random.nextInt (16));
            p->readXml (&element, XmlFlags::fullState, nullptr);
        }
        else
        {
            // Learning switches itself off once a note is taken, so it has to be armed again and
            // again to keep pads listening.
            p->getLearn().setValue (1.0);
        }
        ++stateReads;

        // True at steps 64, 128, 192 and so on. A scan looks up each note for each pad with the
        // lock held, so doing it at each step would starve the blocks.
        if ((stateReads & 63) == 0)
        {
            // With the lock held no write is halfway through, so a doubled pad counted here is a
            // lasting one and not a passing state.
            const juce::ScopedLock sl (callbackLock);
            seenDoubled += padsOnTwoNotes (grid.noteMap, pads);
        }
    }

    stop.store (true);
    audio.join();
    for (auto* p : pads)
        p->getLearn().setValue (0.0);

    EXPECT_GT (audioRounds.load(), 100);
    EXPECT_GT (stateReads, 100);
    EXPECT_EQ (seenDoubled, 0);
    EXPECT_EQ (padsOnTwoNotes (grid.noteMap, pads), 0);

    // Every mapped entry is reported as the pad's own note.
    for (int n = 0; n < PadNoteMap::numNotes; ++n)
        if (auto* p = grid.noteMap.getPad (n))
            EXPECT_EQ (p->getNoteNumber(), n);
}

TEST (PadStress, AHostSetPredelayOnTheAudioThreadIsRecomputedOnTheMessageThread)
{
    VornPadRig rig (2);
    auto& resources = rig.instrument.resources;
    auto& pad = rig.pad (1);
    std::atomic<bool> done{false};

    std::thread host (
        [&]
        {
            juce::Random random (3);
            for (int i = 0; i < 20000; ++i)
            {
                // Locked per write and not around the loop, so the message thread can get in
                // between writes.
                const juce::ScopedLock sl (resources.callbackLock);
                pad.getPredelay().setValue (-random.nextDouble());
            }
            const juce::ScopedLock sl (resources.callbackLock);
            // The random values lie above -1 and up to 0. This fixed last one, written before done
            // is set, gives the final latency one expected value.
            pad.getPredelay().setValue (-0.5);
            done.store (true);
        });

    // The message thread's recomputes meet the audio thread's writes while both run.
    while (!done.load())
        pumpMessages (2);
    host.join();

    EXPECT_TRUE (pumpUntil (
        [&] { return rig.instrument.getLatencySamples() == 11025 && !pad.isSelectionPending(); }, 5000));
    // Many writes may be folded into one recompute, so just a lower bound holds.
    EXPECT_GE (resources.latencyUpdates, 1);
    EXPECT_EQ (resources.offMessageThread, 0);
}

TEST (PadStress, APadDestroyedWhileTheAudioThreadHitsAndTeachesItIsNeverReachedHalfGone)
{
    VornPadRig rig (0);
    auto& lock = rig.instrument.resources.callbackLock;
    auto& map = rig.grid.noteMap;
    auto& hub = rig.instrument.hub;
    std::atomic<bool> stop{false};
    std::atomic<int> hits{0}, rounds{0};

    std::thread audio (
        [&]
        {
            juce::MidiBuffer block;
            // The pads below are put on note 36 and learn 37 from this block, so the loop looks up
            // both notes.
            block.addEvent (juce::MidiMessage::noteOn (1, 37, (juce::uint8)100), 0);
            while (!stop.load())
            {
                // A block as the render runs it: learners, then the notes the map finds.
                const juce::ScopedLock sl (lock);
                hub.dispatchMidi (block);
                for (int note : {36, 37})
                    if (auto* p = map.getPad (note))
                    {
                        // The pointer is used only while the lock is held. A destructor that
                        // clears the map entry under this lock has to wait until the block is done
                        // with the pad.
                        p->triggerFromMidi (100, 1);
                        p->releaseFromMidi();
                        hits.fetch_add (1);
                    }
                rig.instrument.resources.groups.renderVoiceGroups (0, 64, {}, true);
                rounds.fetch_add (1);
            }
        });

    // Grouped and loose pads, mapped and learning, each destroyed while the blocks run.
    int destroyed = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + 700;
    while (juce::Time::getMillisecondCounter() < deadline || destroyed < 20)
    {
        auto pad = std::make_unique<VornPad> (rig.instrument);
        rig.grid.place (*pad, 0);
        // Odd rounds drop the group link and even rounds keep it: pad 0 is grouped, pad 1 loose,
        // pad 2 grouped.
        if ((destroyed & 1) != 0)
            pad->getVoiceGroupLink().setItem (nullptr, nullptr);
        rig.addLayer (*pad);
        rig.addLayer (*pad);
        pad->setNoteNumber (36);
        pad->getLearn().setValue (1.0);
        // Gives the blocks time to hit and teach the pad before it goes.
        pumpMessages (1);

        // The column holds a raw pointer, so it is taken out before the pad is freed.
        rig.grid.columns.getReference (0).removeAllInstancesOf (pad.get());
        pad.reset();
        ++destroyed;
    }

    stop.store (true);
    audio.join();

    EXPECT_GT (hits.load(), 0) << "the blocks reached the pads";
    EXPECT_GT (rounds.load(), 100);
    for (int n = 0; n < PadNoteMap::numNotes; ++n)
        EXPECT_EQ (map.getPad (n), nullptr) << n;
    EXPECT_EQ (hub.getNumListening(), 0);
    EXPECT_EQ (rig.instrument.resources.group().getActiveVoiceCount(), 0);
}

TEST (PadStress, MidiSelectOnTheAudioThreadEndsOnTheLastPadHit)
{
    VornPadRig rig (4);
    for (int i = 0; i < 4; ++i)
    {
        rig.addLayer (rig.pad (i));
        rig.pad (i).setNoteNumber (40 + i);
    }
    // Checked before the thread starts: a failed ASSERT returns from the test, and destroying a
    // std::thread that is still joinable ends the program.
    ASSERT_TRUE (rig.fillPools());
    rig.instrument.midiSelect = true;
    auto& lock = rig.instrument.resources.callbackLock;

    std::atomic<bool> stop{false};
    std::atomic<Pad*> lastHit{nullptr};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::Random random (4);
            while (!stop.load())
            {
                const juce::ScopedLock sl (lock);
                // Draws 0, 1 or 2 hits. With two in one block, the second has to win the
                // selection.
                for (int h = random.nextInt (3); --h >= 0;)
                {
                    // No null check is needed: notes 40 to 43 were set before the thread started
                    // and nothing here changes them.
                    auto* p = rig.grid.noteMap.getPad (40 + random.nextInt (4));
                    p->triggerFromMidi (100, 1 + random.nextInt (16));
                    p->releaseFromMidi();
                    // Stored under the same lock as the hit, so it agrees with the order in which
                    // the pads were triggered.
                    lastHit.store (p);
                }
                rig.instrument.resources.groups.renderVoiceGroups (0, 64, {}, true);
                blocks.fetch_add (1);
            }
        });

    // The message thread selects while the blocks keep recording.
    const auto deadline = juce::Time::getMillisecondCounter() + 500;
    while (juce::Time::getMillisecondCounter() < deadline || blocks.load() < 100)
        pumpMessages (2);
    stop.store (true);
    audio.join();

    ASSERT_NE (lastHit.load(), nullptr);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            for (auto* p : rig.pads)
                if (p->isSelectionPending())
                    return false;
            return true;
        },
        5000));
    EXPECT_EQ (rig.grid.selected, lastHit.load());
    // More than one selection shows that some were made before the final one.
    EXPECT_GT (rig.grid.selections, 1);
}
