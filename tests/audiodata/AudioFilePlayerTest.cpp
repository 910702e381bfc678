/*
 * Tests the player's behaviour mostly on a single thread, with the test rendering blocks itself
 * and pumping messages so that timers and deletions can run. Short files of constant level make
 * gain, fades and duration readable from a few samples. A started voice is silent until its timer
 * has run, so most tests follow a start with waitUntilReady() before they expect sound. The last
 * test builds a voice directly on a reader that can be held inside a read, to show that rendering
 * goes on meanwhile.
 */
#include "SampleFixtures.h"

#include "AllocationCounter.h"
#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>
#include <thread>

using namespace sampleFixtures;

namespace
{
constexpr int blockSize = 512;

// A constant level per channel: after the resampler settles, a rendered frame is level x gain.
juce::AudioBuffer<float> makeLevels (float left, float right, int frames)
{
    juce::AudioBuffer<float> signal (2, frames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (0), left, frames);
    juce::FloatVectorOperations::fill (signal.getWritePointer (1), right, frames);
    return signal;
}

// The timer that makes a voice audible runs on the message thread.
void waitUntilReady()
{
    // Longer than the 100 ms a new voice needs before it sounds. A shorter pump could leave the
    // checks that follow rendering silence.
    pumpMessages (150);
}

// Renders one block and returns its middle sample, so that effects at the block's edges don't
// enter the reading.
float render (AudioFilePlayer& player, juce::AudioBuffer<float>& out, int channel)
{
    player.renderNextBlock (out, false);
    return out.getSample (channel, out.getNumSamples() / 2);
}

// Frames rendered until the player no longer plays.
int renderUntilSilent (AudioFilePlayer& player, int limit = 200000)
{
    // The count moves in whole blocks, so callers compare it with a tolerance. With the default
    // limit a voice that never ends stops the loop after 391 blocks, at 200192 frames.
    juce::AudioBuffer<float> out (2, blockSize);
    int frames = 0;

    while (player.isPlaying() && frames < limit)
    {
        player.renderNextBlock (out, false);
        frames += blockSize;
    }

    return frames;
}

struct AudioFilePlayerTest : ::testing::Test
{
    void TearDown() override
    {
        // The player goes first and the messages it may have left are then delivered while the
        // folder and the error catcher still exist.
        player.reset();
        pumpMessages();
    }

    juce::File levels (const juce::String& name, float left, float right, int frames = 8820,
                       double rate = sampleFixtures::rate)
    {
        return folder.audio (name, makeLevels (left, right, frames), 16, rate);
    }

    TempFolder folder;
    ErrorCatcher errors;
    std::unique_ptr<AudioFilePlayer> player = std::make_unique<AudioFilePlayer>();
};
} // namespace

TEST_F (AudioFilePlayerTest, theVolumeScalesTheFile)
{
    player->prepare (blockSize, 44100.0);
    player->setFile (levels ("half.wav", 0.5f, 0.5f));

    struct Case
    {
        double db, factor;
    };

    // The factor is 10^(dB / 20): -6 dB gives 0.501 and 12 dB gives 3.98. The latter takes 0.5 to
    // 1.99, so the case also shows that output above 1 isn't clipped.
    for (const auto& c : {Case{-6.0, 0.501}, Case{12.0, 3.98}, Case{0.0, 1.0}})
    {
        player->getVolume().setValue (c.db);
        player->startAt (0);
        waitUntilReady();

        juce::AudioBuffer<float> out (2, blockSize);
        // The first block is thrown away because the resampler is still settling in it; the checks
        // read the second one.
        render (*player, out, 0);
        EXPECT_NEAR (render (*player, out, 0) / 0.5f, c.factor, 0.01) << c.db << " dB";
        EXPECT_NEAR (out.getSample (1, 100) / 0.5f, c.factor, 0.01) << c.db << " dB, right";
        player->stop();
        // Renders the fade to its end, so that the old voice can't add to the next case's level.
        renderUntilSilent (*player);
    }

    EXPECT_DOUBLE_EQ (player->getVolume().getDefault(), -6.0);
}

TEST_F (AudioFilePlayerTest, tuneChangesTheDurationAndTheRateIsMatched)
{
    const int frames = 8820; // 0.2 s: the prefill holds it whole

    struct Case
    {
        double fileRate, outputRate, semitones, ratio, durationFactor;
    };

    // The ratio is fileRate / outputRate * 2^(semitones / 12), in file frames per output frame,
    // and the duration factor is its inverse. An octave up gives 2 and turns 8820 frames into
    // 4410; an output at 88200 Hz gives 0.5 and 17640.
    for (const auto& c : {Case{44100.0, 44100.0, 0.0, 1.0, 1.0}, Case{44100.0, 44100.0, 12.0, 2.0, 0.5},
                          Case{44100.0, 44100.0, -12.0, 0.5, 2.0}, Case{44100.0, 88200.0, 0.0, 0.5, 2.0}})
    {
        const juce::String what = juce::String (c.fileRate) + " Hz at " + juce::String (c.outputRate) +
                                  " Hz, tune " + juce::String (c.semitones);
        player->prepare (blockSize, c.outputRate);
        player->getTune().setValue (c.semitones);
        player->setFile (levels ("t" + juce::String (c.fileRate) + ".wav", 0.5f, 0.5f, frames, c.fileRate));
        player->startAt (0);

        {
            // The scope gives the lock back before rendering starts, since a block rendered by
            // another thread while it is held comes out silent.
            const juce::ScopedLock sl (player->getLock());
            ASSERT_EQ (player->getVoices().size(), 1u) << what;
            EXPECT_NEAR (player->getVoices()[0]->getRatio (player->getTune().getRatio()), c.ratio, 1.0e-9)
                << what;
        }

        waitUntilReady();
        const auto rendered = renderUntilSilent (*player);
        EXPECT_NEAR (rendered, frames * c.durationFactor, 2 * blockSize) << what;
    }
}

TEST_F (AudioFilePlayerTest, aNewStartFadesTheOldVoiceAndSoundsAfter100ms)
{
    player->prepare (blockSize, 44100.0);
    // The old file sounds only on the left and the new one only on the right, so each channel
    // shows one voice alone. At the default -6 dB a level of 0.5 comes out near 0.25, hence the
    // limit of 0.2.
    player->setFile (levels ("left.wav", 0.5f, 0.0f));
    player->startAt (0);

    juce::AudioBuffer<float> out (2, blockSize);
    EXPECT_EQ (render (*player, out, 0), 0.0f) << "buffering: silent before its timer";
    waitUntilReady();
    EXPECT_GT (render (*player, out, 0), 0.2f);

    player->setFile (levels ("right.wav", 0.0f, 0.5f));
    player->startAt (0);

    {
        // Voices stand in the order they were started: the fading one first, the new one after it.
        const juce::ScopedLock sl (player->getLock());
        ASSERT_EQ (player->getVoices().size(), 2u);
        EXPECT_TRUE (player->getVoices()[0]->isStopping());
        EXPECT_FALSE (player->getVoices()[1]->isStopping());
    }

    // 10 ms at full gain: rate / 100 frames.
    juce::AudioBuffer<float> fade (2, 441);
    player->renderNextBlock (fade, false);
    EXPECT_GT (fade.getSample (0, 0), 0.2f);
    EXPECT_LT (fade.getSample (0, 440), 0.01f);

    pumpMessages (30); // not yet 100 ms
    for (int i = 0; i < 3; ++i)
    {
        player->renderNextBlock (out, false);
        EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f) << "the old voice has ended";
        EXPECT_EQ (out.getMagnitude (1, 0, blockSize), 0.0f) << "the new voice is still buffering";
    }

    waitUntilReady();
    player->renderNextBlock (out, false);
    EXPECT_GT (out.getSample (1, blockSize / 2), 0.2f);
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST_F (AudioFilePlayerTest, renderingAllocatesNothingAndNeverWaitsForTheLock)
{
    player->prepare (blockSize, 44100.0);
    // 4000 frames end within the eighth block, so the 20 blocks cover normal playback, the end of
    // the file and the silence after it.
    player->setFile (levels ("a.wav", 0.5f, 0.5f, 4000));
    player->startAt (0);
    waitUntilReady();

    juce::AudioBuffer<float> out (2, blockSize);
    {
        AllocationCounter counter;
        for (int i = 0; i < 20; ++i) // through the end of the file and the hand-off of the voice
            player->renderNextBlock (out, false);
        EXPECT_EQ (counter.getCount(), 0);
    }
    EXPECT_FALSE (player->isPlaying());
    pumpMessages (60); // the notifier deletes the finished voice

    player->startAt (0);
    waitUntilReady();
    const auto missedBefore = player->getMissedBlocks();
    {
        const juce::ScopedLock sl (player->getLock());
        // The render needs a thread of its own: JUCE's CriticalSection is re-entrant, so the
        // thread that holds the lock would simply get it again. Joining inside the scope means
        // that a render waiting for the lock would hang the test.
        std::thread audio (
            [&]
            {
                // Stale samples of 1 make sure that the silence checked below was written by the
                // player.
                juce::FloatVectorOperations::fill (out.getWritePointer (0), 1.0f, blockSize);
                player->renderNextBlock (out, false);
            });
        audio.join();
    }
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f) << "silence while the lock is taken";
    EXPECT_EQ (player->getMissedBlocks() - missedBefore, 1) << "and counted";
    EXPECT_GT (render (*player, out, 0), 0.2f);
}

TEST_F (AudioFilePlayerTest, withoutPrepareOrVoicesTheBlockIsSilent)
{
    juce::AudioBuffer<float> out (2, blockSize);
    juce::FloatVectorOperations::fill (out.getWritePointer (1), 1.0f, blockSize);

    player->setFile (levels ("a.wav", 0.5f, 0.5f));
    player->startAt (0);
    EXPECT_FALSE (player->isPlaying()) << "not prepared";
    player->renderNextBlock (out, false);
    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (player->getPosition(), -1);

    player->prepare (blockSize, 44100.0);
    // 1 << 20 is 1048576, far past the 8820 frames of the file. A voice is still made, and it is
    // gone after one block.
    player->startAt (1 << 20);
    waitUntilReady();
    EXPECT_EQ (renderUntilSilent (*player), blockSize) << "a start past the end ends in its first block";
}

TEST_F (AudioFilePlayerTest, itemsOfMissingOrUnreadableFilesPlayNothing)
{
    player->prepare (blockSize, 44100.0);
    const auto playable = levels ("a.wav", 0.5f, 0.5f);
    const auto text = folder.file ("notes.wav");
    // The name ends in .wav but the content is text, so this file exists and yet can't be read as
    // audio.
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    SimpleTaggedItem good (playable, "sample", "a");
    SimpleTaggedItem missing (folder.file ("gone.wav"), "sample", "gone");
    SimpleTaggedItem unreadable (text, "sample", "notes");

    player->handleItem (missing);
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (player->getFile(), juce::File());

    ChangeCounter changes (*player);
    player->taggedItemHandled (good);
    EXPECT_EQ (player->getFile(), playable);
    EXPECT_TRUE (player->isPlaying());
    EXPECT_EQ (player->getLength(), 8820);
    EXPECT_GE (changes.take(), 1);

    // Asking stops the preview, whatever the answer.
    EXPECT_FALSE (player->canHandleTaggedItem (missing));
    {
        // The stopped voice is still in the list because no block has been rendered to carry out
        // its fade.
        const juce::ScopedLock sl (player->getLock());
        EXPECT_TRUE (player->getVoices().back()->isStopping());
    }
    EXPECT_FALSE (player->acceptsItem (unreadable));
    EXPECT_TRUE (player->acceptsItem (good));

    player->setFile (text);
    EXPECT_EQ (player->getLength(), 0);
    player->startAt (0);
    {
        const juce::ScopedLock sl (player->getLock());
        // The one voice is the earlier one, still stopping; a second would mean that the
        // unreadable file had started.
        EXPECT_EQ (player->getVoices().size(), 1u) << "an unreadable file adds no voice";
    }
}

TEST_F (AudioFilePlayerTest, damagedHeadersGiveNoVoiceAndAllocateNothingByTheirClaim)
{
    player->prepare (blockSize, 44100.0);
    auto manyChannels = encodeAudio (".wav", makeSignal (2, 500));
    // The 8 skips the chunk's id and size. Within the chunk the channel count lies at byte 2 and
    // the sample rate at byte 4, so the two files claim 65535 channels and 2147483647 Hz.
    putBytes (manyChannels, findChunk (manyChannels, "fmt ") + 8 + 2, 0xffff, 2);
    auto hugeRate = encodeAudio (".wav", makeSignal (2, 500));
    putBytes (hugeRate, findChunk (hugeRate, "fmt ") + 8 + 4, 0x7fffffffu, 4);

    for (const auto& [name, bytes] :
         {std::pair{"channels.wav", manyChannels}, std::pair{"rate.wav", hugeRate}})
    {
        SimpleTaggedItem item (folder.bytes (name, bytes), "sample", name);
        {
            AllocationCounter counter;
            player->handleItem (item);
            // The limit is 1 MiB. A single 512-frame block of floats for 65535 channels would
            // already take about 134 MB, so a buffer sized by the claim can't pass.
            EXPECT_LT (counter.getLargest(), (size_t)1 << 20) << name;
        }
        EXPECT_FALSE (player->isPlaying()) << name;
        EXPECT_EQ (player->getLength(), 0) << name;
        EXPECT_FALSE (player->acceptsItem (item)) << name;
    }
}

namespace
{
// Frame i of the gated file: never 0 and exact in float, so silence and order show in the output.
float rampValue (juce::int64 i)
{
    return (float)(i % 30000 + 1) / 32768.0f;
}

// A float file of ramp frames whose reads past openFrames wait at the gate: a test holds the voice's
// thread inside a file read with it.
struct GatedRampReader : juce::AudioFormatReader
{
    GatedRampReader (juce::int64 frames, juce::int64 open, juce::WaitableEvent& gateToWaitAt,
                     juce::WaitableEvent& enteredSignal)
        : juce::AudioFormatReader (nullptr, "gated")
        , openFrames (open)
        , gate (gateToWaitAt)
        , entered (enteredSignal)
    {
        // These base class fields describe the file to whoever uses the reader. The sample rate
        // equals the voice's output rate, so frames pass at a ratio of 1 and can be compared
        // exactly.
        sampleRate = 44100.0;
        bitsPerSample = 32;
        lengthInSamples = frames;
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
    {
        // The whole request waits if any part of it lies past openFrames: with 15000 open, a read
        // of 2000 frames from 14000 is held. The signal comes first, so the test knows the thread
        // is inside the read.
        if (start + num > openFrames)
        {
            entered.signal();
            gate.wait (10000); // bounded, so that a failing test still ends
        }

        // With usesFloatingPointData set, the int pointers refer to float storage, hence the cast.
        // A null entry is a channel the caller doesn't want.
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int k = 0; k < num; ++k)
                    reinterpret_cast<float*> (dest[c])[offset + k] = rampValue (start + k);

        return true;
    }

    const juce::int64 openFrames;
    juce::WaitableEvent& gate;
    juce::WaitableEvent& entered;
};
} // namespace

TEST_F (AudioFilePlayerTest, renderingNeverWaitsForAFileReadAndAMissedBlockKeepsItsPlace)
{
    constexpr juce::int64 frames = 44100, openFrames = 15000; // the prefill reads a quarter second
    constexpr int blocks = 40;                                // more than the prefill holds
    // The gate is a manual-reset event: once signalled it stays open, so later reads pass without
    // waiting. The other two release one wait per signal.
    juce::WaitableEvent gate (true), entered, rendered;
    auto reader = std::make_unique<CheckedAudioFormatReader> (
        std::make_unique<GatedRampReader> (frames, openFrames, gate, entered), frames, true);
    AudioFilePlayerThread voice (std::move (reader), *player, 0, 1.0f, blockSize, 44100.0);
    // Called by hand in place of the timer, so this test needs no message pumping to make the
    // voice audible.
    voice.timerCallback(); // audible at once

    // Declared after the voice and so destroyed before it. If an ASSERT leaves the test early, the
    // gate still opens before the voice's destructor runs.
    const struct Opener
    {
        juce::WaitableEvent& gate;
        ~Opener() { gate.signal(); } // before the voice waits for its thread
    } opener{gate};
    ASSERT_TRUE (entered.wait (5000)) << "the voice's thread reads past the prefill";

    std::vector<float> left;
    std::vector<juce::int64> positions;
    juce::AudioBuffer<float> out (2, blockSize);
    // Clearing first means that whatever the voice leaves unwritten is recorded as silence. The
    // audio thread uses this lambda first, and this thread only after the join, so the vectors
    // need no lock.
    const auto renderBlock = [&]
    {
        out.clear();
        const auto playing = voice.renderInto (out, false, 1.0f);
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
        positions.push_back (voice.getPosition());
        return playing;
    };

    left.reserve ((size_t)(blocks + 200) * blockSize);
    positions.reserve (blocks + 200);
    std::thread audio (
        [&]
        {
            for (int i = 0; i < blocks; ++i)
                renderBlock();
            rendered.signal();
        });
    // The 5 seconds must stay below the gate's 10: a render stuck behind the file read is then
    // still stuck when this wait gives up. Opening the gate before the join lets such a thread
    // end.
    const auto finished = rendered.wait (5000);
    gate.signal();
    audio.join();
    ASSERT_TRUE (finished) << "a block waited for the file read";

    const auto missed = voice.getMissedBlocks();
    EXPECT_GT (missed, 0);
    // 40 blocks ask for 20480 frames but only 15000 are open, so the last ones are silent and the
    // position stands still.
    EXPECT_EQ (positions.back(), positions[positions.size() - 2]) << "a silent block uses nothing up";
    EXPECT_LE (positions.back(), openFrames);

    // Once read, the file goes on where the silence began.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (positions.back() < 2 * openFrames && juce::Time::getMillisecondCounter() < deadline)
        if (!renderBlock())
            break;

    ASSERT_GE (positions.back(), 2 * openFrames);
    juce::int64 next = 0;
    size_t zeros = 0;

    for (auto v : left)
    {
        if (v == 0.0f)
        {
            ++zeros;
            continue;
        }

        // Skipping zeros and requiring the next ramp value finds lost, repeated and swapped frames
        // alike. The comparison is exact because gain and ratio are both 1.
        ASSERT_EQ (v, rampValue (next)) << "frame " << next;
        ++next;
    }

    // The frames heard may trail the reported position by up to one block, so 29488 are enough for
    // a position of 30000.
    EXPECT_GE (next, 2 * openFrames - blockSize);
    EXPECT_GT (zeros, 0u);
    EXPECT_LE (zeros, (size_t)voice.getMissedBlocks() * (size_t)blockSize) << "silence only where counted";
}
