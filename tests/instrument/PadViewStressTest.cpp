#include "PadViewFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace padViewFixtures;

namespace
{
class PadViewStress : public PadViewTest
{
};
} // namespace

// The audio thread renders block after block (taking the tiles' queued notes under the callback
// lock) while the message thread plays the tiles, rebuilds the grid under held presses, relinks
// pads and flips them: in the end no note is left held and nothing is left queued.
TEST_F (PadViewStress, TilesQueueUnderTheLockTheRenderTakesAndEveryNoteEnds)
{
    juce::AudioBuffer<float> blockAudio (32, 256);
    juce::MidiBuffer blockMidi;
    blockMidi.ensureSize (4096);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    std::thread audioThread (
        [&]
        {
            while (!stop.load())
            {
                blockAudio.clear();
                frame->processBlock (blockAudio, blockMidi);
                blockMidi.clear();
                ++blocks;
                std::this_thread::yield();
            }
        });

    auto& noteState = resources().getMidiSources().getNoteState();
    for (int round = 0; round < 40; ++round)
    {
        DesktopGesture gesture (*panel);
        const int c = round % 4, r = (round / 4) % 4;
        auto* t = tile (c, r);
        ASSERT_NE (t, nullptr);
        gesture.press (*t, {t->getWidth() * (round % 7 + 1) / 8, 40});

        if (round % 5 == 0)
            resizeGrid (4 + round % 2, 4); // the held tile goes, its note with it
        if (round % 3 == 0)
            grid().getVornPad (c, r)->setNoteNumber (100 + round % 20);
        if (round % 4 == 0)
            grid().getVornPad ((c + 1) % 4, r)->flipWith (*grid().getVornPad (c, r), &panel->history);

        gesture.release();
        pumpMessages (1);
    }
    resizeGrid (4, 4);

    // Two more blocks take whatever the last release queued.
    const int seen = blocks.load();
    ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > seen + 2; }, 5000));
    stop = true;
    audioThread.join();

    EXPECT_EQ (noteState.getHeldCount(), 0);
    EXPECT_TRUE (resources().getMidiSources().getStats().getPendingMidi().isEmpty());
}
