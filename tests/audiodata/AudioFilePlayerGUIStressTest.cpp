#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/audiodata/AudioFilePlayerGUI.h"
#include "TestHelpers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace sampleFixtures;

// The strip polls and paints on the message thread while the audio thread renders: no block may
// come out silent because the view held the player's lock.
TEST (AudioFilePlayerGUIStress, blocksStaySoundingWhileTheStripPollsAndPaints)
{
    TempFolder folder;
    ErrorCatcher errors;
    constexpr int frames = 10 * 44100;
    juce::AudioBuffer<float> signal (2, frames);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (signal.getWritePointer (c), 0.5f, frames);
    const auto file = folder.audio ("long.wav", signal);

    AudioFilePlayer player;
    player.prepare (512, 44100.0);
    player.setFile (file);
    std::unique_ptr<juce::Component> ui (player.createUI());
    auto* strip = dynamic_cast<AudioFilePlayerGUI*> (ui.get());
    ASSERT_NE (strip, nullptr);
    strip->setSize (300, 124);

    player.startAt (0);
    ASSERT_TRUE (pumpUntil ([&] { return player.getVoices().back()->isReady(); }, 3000));

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0}, sounding{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> out (2, 512);
            while (!done.load())
            {
                player.renderNextBlock (out, false);
                ++blocks;
                if (out.getMagnitude (0, 0, 512) > 0.1f)
                    ++sounding;
                // About a device's pace (a block is 11.6 ms), so that the file outlasts the test.
                std::this_thread::sleep_for (std::chrono::milliseconds (4));
            }
        });

    // At least 600 ms with enough polls and blocks on both sides, however slow the build runs;
    // bounded well inside the file's length at the render's pace (over 3.4 s).
    const auto start = juce::Time::getMillisecondCounter();
    const auto elapsed = [start] { return juce::Time::getMillisecondCounter() - start; };
    int polls = 0;
    while ((elapsed() < 600 || polls <= 10 || blocks.load() <= 100) && elapsed() < 3000)
    {
        // The toggle's poll is the view's most frequent read of the player.
        for (int i = 0; i < 200; ++i)
            strip->timerCallback();
        strip->getOverview().timerCallback();
        juce::Image image (juce::Image::ARGB, 300, 124, true);
        juce::Graphics g (image);
        strip->paintEntireComponent (g, true);
        ++polls;
        pumpMessages (1);
    }

    done = true;
    audio.join();

    const auto voiceMisses = player.getVoices().empty() ? 0 : player.getVoices().back()->getMissedBlocks();
    EXPECT_GT (polls, 10);
    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (sounding.load(), 0);
    EXPECT_EQ (player.getMissedBlocks() - voiceMisses, 0) << "blocks lost to the lock";
    EXPECT_GE (sounding.load() + player.getMissedBlocks(), blocks.load()) << "every other block sounds";
    EXPECT_TRUE (player.isPlayingNow());
    EXPECT_GE (player.getPlayPosition(), 0);
}
