/*
 * Hammers one note state from a writer thread for about 400 ms while the main thread polls its
 * getters and pumps messages. While both run, only ranges can be checked; exact values are
 * compared after the join, against the state the writer sets last.
 */
#include "TestHelpers.h"

#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The render writes the note state on the audio thread while the editor's keyboard reads it and
// hears its change messages on the message thread.
TEST (MidiNoteStateStress, readersSeeValuesInRangeAndChangesArriveWhileTheAudioThreadWrites)
{
    MidiRemoteHub hub;
    auto& state = hub.getNoteState();
    ChangeCounter changes (state.getBroadcaster());
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};

    std::thread audio (
        [&]
        {
            for (int k = 0; !stop.load(); ++k)
            {
                const int note = k % 128;
                state.noteOn (note, 1 + k % 127);
                // Releases the note struck 64 rounds earlier: round 70 strikes 70 and releases 6.
                // So many notes stay held at once while the reader looks.
                state.noteOff ((note + 64) % 128);
                if (k % 97 == 0)
                    hub.resetNoteState();
                state.sendChange();
                ++rounds;
            }
            // Leaves a known state: three notes held.
            hub.resetNoteState();
            for (int n : {10, 20, 30})
                state.noteOn (n, 99);
            state.sendChange();
        });

    int badReads = 0;
    const auto end = juce::Time::getMillisecondCounter() + 400;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const int held = state.getHeldCount();
        const int last = state.getLastNote();
        // -1 is a valid last note, meaning none since the reset.
        badReads += held < 0 ? 1 : 0;
        badReads += last < -1 || last > 127 ? 1 : 0;
        for (int n = 0; n < 128; n += 7)
        {
            const int v = state.getVelocity (n);
            badReads += v < 0 || v > 127 ? 1 : 0;
        }
        pumpMessages (1);
    }

    stop = true;
    audio.join();

    EXPECT_EQ (badReads, 0);
    EXPECT_GT (rounds.load(), 100);
    // The writer's last change may still be waiting when the thread ends, so messages are pumped
    // until it is delivered.
    EXPECT_TRUE (pumpUntil ([&] { return !state.isChangePending(); }, 2000));
    EXPECT_GT (changes.take(), 0);
    EXPECT_EQ (state.getHeldCount(), 3);
    EXPECT_EQ (state.getLastNote(), 30);
    EXPECT_EQ (state.getVelocity (20), 99);
}
