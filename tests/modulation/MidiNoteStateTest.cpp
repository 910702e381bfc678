/*
 * Checks the hub's note state in two ways. A table of short note scripts is replayed, each on a
 * fresh hub, and the held count, last note and velocities are compared. Then a second thread sends
 * changes, which must wait as a pending flag, without allocating, until the message thread
 * delivers them.
 */
#include "AllocationCounter.h"
#include "TestHelpers.h"

#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct Step
{
    // A reset step leaves note and velocity at 0, and the replay loop ignores them.
    enum Kind
    {
        on,
        off,
        reset
    } kind;
    int note = 0, velocity = 0;
};

struct Expected
{
    // The last note survives its release and falls back to -1 on a reset; the held count never
    // drops below 0.
    int held, last;
    std::vector<std::pair<int, int>> velocities;
};
} // namespace

TEST (MidiNoteState, countsHeldNotesKeepsVelocitiesAndTheLastNote)
{
    const struct
    {
        const char* what;
        std::vector<Step> steps;
        Expected expected;
    } cases[] = {
        {"new", {}, {0, -1, {{60, 0}}}},
        {"two notes", {{Step::on, 60, 90}, {Step::on, 64, 70}}, {2, 64, {{60, 90}, {64, 70}}}},
        {"one released",
         {{Step::on, 60, 90}, {Step::on, 64, 70}, {Step::off, 60}},
         {1, 64, {{60, 0}, {64, 70}}}},
        {"more note-offs than note-ons stop at 0",
         {{Step::on, 60, 90}, {Step::off, 60}, {Step::off, 60}, {Step::off, 61}, {Step::on, 62, 5}},
         {1, 62, {{60, 0}, {62, 5}}}},
        {"a reset", {{Step::on, 60, 90}, {Step::on, 127, 127}, {Step::reset}}, {0, -1, {{60, 0}, {127, 0}}}},
        {"notes outside 0..127 change nothing",
         {{Step::on, 128, 9}, {Step::on, -1, 9}, {Step::off, 200}},
         {0, -1, {}}},
        {"the same note twice counts twice", {{Step::on, 40, 10}, {Step::on, 40, 20}}, {2, 40, {{40, 20}}}},
    };

    for (const auto& c : cases)
    {
        MidiRemoteHub hub;
        auto& state = hub.getNoteState();
        for (const auto& s : c.steps)
        {
            if (s.kind == Step::on)
                state.noteOn (s.note, s.velocity);
            else if (s.kind == Step::off)
                state.noteOff (s.note);
            else
                hub.resetNoteState();
        }

        EXPECT_EQ (state.getHeldCount(), c.expected.held) << c.what;
        EXPECT_EQ (state.getLastNote(), c.expected.last) << c.what;
        for (auto [note, velocity] : c.expected.velocities)
            EXPECT_EQ (state.getVelocity (note), velocity) << c.what << " note " << note;
        // Reading outside 0..127 gives 0 in each case, even after notes were played.
        EXPECT_EQ (state.getVelocity (-3), 0) << c.what;
        EXPECT_EQ (state.getVelocity (128), 0) << c.what;
    }
}

TEST (MidiNoteState, theAudioThreadsChangeReachesListenersOnTheMessageThreadWithoutAllocating)
{
    MidiRemoteHub hub;
    auto& state = hub.getNoteState();
    ChangeCounter changes (state.getBroadcaster());

    // Starts at -1, so the check for 0 passes only if the thread stored its count.
    int allocations = -1;
    std::thread audio (
        [&]
        {
            // Constructed inside the thread, after its start, so that the cost of launching it
            // stays out of the count.
            AllocationCounter counter;
            for (int i = 0; i < 50; ++i)
            {
                state.noteOn (i, 100);
                state.sendChange();
                state.noteOff (i);
                state.sendChange();
            }
            allocations = counter.getCount();
        });
    audio.join();

    EXPECT_EQ (allocations, 0);
    // No messages were pumped since the thread began, so the flag must still be set.
    EXPECT_TRUE (state.isChangePending());
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 2000));
    EXPECT_FALSE (state.isChangePending());
    // The 100 sends collapse into at most two messages, because a set flag holds no count.
    EXPECT_LE (changes.take(), 2) << "one poll delivers the flag once";
    EXPECT_EQ (state.getHeldCount(), 0);

    // On the message thread the message goes out as usual.
    state.sendChange();
    EXPECT_FALSE (state.isChangePending());
    EXPECT_EQ (changes.take(), 1);
}
