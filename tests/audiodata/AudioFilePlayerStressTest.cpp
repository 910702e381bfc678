/*
 * Runs a stand-alone audio thread against streaming playback and checks that frames come out once
 * and in order, with silence only where a missed block is counted. The test files encode a frame's
 * own index in its two channels, so a rendered sample tells where it came from. The first test
 * drives the read-ahead buffer directly and compares its output with the source signal. The second
 * sends seeded random commands to the player from the message thread while a paced thread records,
 * waits for the player to settle, then decodes a window of the recording.
 */
#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/audiodata/AudioFilePlayerBuffer.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "TestHelpers.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

using namespace sampleFixtures;

namespace
{
constexpr int blockSize = 512;
// The largest left value is 16384 / 32768 = 0.5. Frame 20000 becomes 3617 / 32768 on the left and
// 2 / 32768 on the right, which decodes to 1 * 16384 + 3616. Encoder and decoder both depend on
// this constant.
constexpr int lowSpan = 16384;

// Frame i of a stress file: the left channel carries the low part of i, the right one the high
// part, both never 0 and exact in 16 bits; the sign tells two files apart.
juce::AudioBuffer<float> makePositionSignal (int frames, float sign)
{
    juce::AudioBuffer<float> signal (2, frames);

    for (int i = 0; i < frames; ++i)
    {
        signal.setSample (0, i, sign * (float)(1 + i % lowSpan) / 32768.0f);
        signal.setSample (1, i, sign * (float)(1 + i / lowSpan) / 32768.0f);
    }

    return signal;
}

// The position that a frame of the file with that sign holds, or -1 when it is none of its frames
// at full gain.
juce::int64 decodePosition (float left, float right, float sign)
{
    const auto low = left * sign * 32768.0f - 1.0f;
    const auto high = right * sign * 32768.0f - 1.0f;

    // Written as a negated condition so that NaN, for which each comparison is false, is turned
    // away too. A frame of the file with the other sign gives a negative low and ends here as
    // well.
    if (!(low >= 0.0f && low < (float)lowSpan && high >= 0.0f) || low != std::floor (low) ||
        high != std::floor (high))
        return -1;

    return (juce::int64)high * lowSpan + (juce::int64)low;
}

// The first wrong frame or count the audio thread saw; filled there, read after it has ended.
struct Mismatch
{
    bool seen = false;
    const char* what = "";
    juce::int64 pull = 0, frame = 0;
    double got = 0.0, expected = 0.0;

    // Keeps the first report and drops later ones, because one lost frame can make many of the
    // following ones differ. The text is kept as a bare pointer, so callers pass string literals.
    void note (const char* kind, juce::int64 p, juce::int64 f, double g, double e)
    {
        if (!std::exchange (seen, true))
            what = kind, pull = p, frame = f, got = g, expected = e;
    }
};
} // namespace

TEST (AudioFilePlayerBufferStress, everyFrameArrivesOnceAndInOrderOrAsCountedSilence)
{
    struct Case
    {
        const char* name;
        int ringFrames, largestBlock, minBlock, maxBlock;
    };

    TempFolder folder;
    constexpr int frames = 3 * 44100;
    const auto signal = makePositionSignal (frames, 1.0f);
    const auto file = folder.audio ("ramp.wav", signal);

    // The cases go from a fixed block size, through sizes from 1 to 4096, to requests of up to
    // 3000 frames against a ring size of 1024.
    for (const auto& c : {Case{"device blocks", 44100, blockSize, blockSize, blockSize},
                          Case{"blocks of every size", 44100, 4096, 1, 4096},
                          Case{"blocks larger than the ring", 1024, 0, 600, 3000}})
    {
        auto reader = AudioFormatManagerEx::getInstance()->createReaderFor (file);
        ASSERT_NE (reader, nullptr);
        juce::AudioFormatReaderSource source (reader.release(), true);
        AudioFilePlayerBuffer buffer (source, 2, c.ringFrames, c.largestBlock);
        juce::TimeSliceThread filler ("filler");
        // Filled on this thread before the filler is given the buffer, so the two can't work on it
        // at the same time here.
        buffer.prefill (0, 11025);
        filler.addTimeSliceClient (&buffer);
        filler.startThread();

        Mismatch mismatch;
        juce::int64 pulls = 0;
        std::thread audio (
            [&]
            {
                // The fixed seed repeats the same block sizes from run to run; only the timing
                // between the threads varies.
                std::mt19937 random (7);
                std::uniform_int_distribution<int> sizes (c.minBlock, c.maxBlock);
                juce::AudioBuffer<float> out (2, c.maxBlock);
                // Ends the loop if the position stops moving, so a stalled buffer shows as a
                // failed check instead of a hanging test.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

                while (buffer.getNextReadPosition() < frames && std::chrono::steady_clock::now() < deadline)
                {
                    const auto n = sizes (random);
                    const auto before = buffer.getNextReadPosition();
                    const auto missedBefore = buffer.getMissedBlocks();
                    out.clear();
                    // Frame values reach 0.5 at most, so a 7 left in place shows a sample that the
                    // buffer did not write.
                    juce::FloatVectorOperations::fill (out.getWritePointer (0), 7.0f, n); // not a frame
                    buffer.getNextAudioBlock ({&out, 0, n});
                    const auto advance = buffer.getNextReadPosition() - before;
                    const auto missed = buffer.getMissedBlocks() - missedBefore;

                    if (advance < 0 || advance > n)
                        mismatch.note ("advance", pulls, before, (double)advance, (double)n);

                    // A block that uses up fewer frames than asked for must count as exactly one
                    // miss, however many frames are lacking. A request for 3000 that advances by
                    // 1000 needs one miss and 2000 zeros after the data.
                    if (missed != (advance < n ? 1 : 0))
                        mismatch.note ("missed count", pulls, before, missed, advance < n ? 1 : 0);

                    for (int j = 0; j < n; ++j)
                    {
                        const auto at = before + j;
                        // Zeros are expected both after a short advance and past the end of the
                        // file. With 512-frame blocks and no short one before, the last block
                        // starts at 132096 and holds 204 frames of the file, then 308 zeros.
                        const auto data = j < advance && at < frames;

                        for (int ch = 0; ch < 2; ++ch)
                        {
                            const auto expected = data ? signal.getSample (ch, (int)at) : 0.0f;

                            if (out.getSample (ch, j) != expected)
                                mismatch.note ("frame", pulls, at, out.getSample (ch, j), expected);
                        }
                    }

                    ++pulls;
                }
            });
        // The join makes the mismatch fields visible to this thread, so they need no lock.
        audio.join();

        // The filler must have ended before this iteration's buffer and source are destroyed. The
        // notify wakes it if it is sleeping between slices, and -1 waits without a time limit.
        filler.signalThreadShouldExit();
        filler.notify();
        filler.waitForThreadToExit (-1);

        EXPECT_GE (buffer.getNextReadPosition(), frames) << c.name << ": the whole file within the time";
        EXPECT_TRUE (buffer.hasReadToTheEnd()) << c.name;
        EXPECT_FALSE (mismatch.seen) << c.name << ": " << mismatch.what << " of pull " << mismatch.pull
                                     << " at frame " << mismatch.frame << " is " << mismatch.got
                                     << " instead of " << mismatch.expected;
    }
}

namespace
{
// An audio thread that pulls the player at twice the device's pace and records every frame.
struct PacedAudioThread
{
    PacedAudioThread (AudioFilePlayer& p, int maxFrames)
        : player (p)
    {
        // Both vectors get their full size before the thread starts and don't grow later, so the
        // test can read finished frames while run() writes further on.
        left.resize ((size_t)maxFrames);
        right.resize ((size_t)maxFrames);
        thread = std::thread ([this] { run(); });
    }

    ~PacedAudioThread()
    {
        {
            // Setting the flag under the mutex means that run() can't check it, miss the
            // notification and then sleep on.
            const std::lock_guard<std::mutex> sl (mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> out (2, blockSize);
        // 512 frames at 44100 Hz last about 11610 microseconds; half of that, cut to a whole
        // number, is 5804.
        const auto period = std::chrono::microseconds ((int)(1.0e6 * blockSize / 44100.0 / 2.0));
        auto next = std::chrono::steady_clock::now();

        for (;;)
        {
            player.renderNextBlock (out, false);
            // A relaxed load is enough because this thread is the only writer. The release store
            // below publishes the copied samples to a reader that loads the count with acquire.
            const auto at = recorded.load (std::memory_order_relaxed);

            // Once the vectors are full, rendering goes on but the count stands still, and a test
            // waiting for more frames would time out. More rounds may need a larger maxFrames.
            if (at + blockSize <= (int)left.size())
            {
                std::copy_n (out.getReadPointer (0), blockSize, left.begin() + at);
                std::copy_n (out.getReadPointer (1), blockSize, right.begin() + at);
                recorded.store (at + blockSize, std::memory_order_release);
            }

            // The device's clock: the next block is due one period later, or the test ends first.
            next += period;
            std::unique_lock<std::mutex> sl (mutex);

            // Waiting for an absolute time keeps one late block from delaying all later ones. The
            // result is true only when stopping is set; a timeout goes on to the next block.
            if (wake.wait_until (sl, next, [this] { return stopping; }))
                return;
        }
    }

    AudioFilePlayer& player;
    std::vector<float> left, right;
    std::atomic<int> recorded{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};
} // namespace

TEST (AudioFilePlayerStress, commandsOnTheMessageThreadSettleWhileTheAudioThreadPulls)
{
    TempFolder folder;
    ErrorCatcher errors;
    constexpr int frames = 8 * 44100;
    const juce::File files[] = {folder.audio ("up.wav", makePositionSignal (frames, 1.0f)),
                                folder.audio ("down.wav", makePositionSignal (frames, -1.0f))};
    const float signs[] = {1.0f, -1.0f};
    constexpr int window = 8 * blockSize;

    AudioFilePlayer player;
    player.prepare (blockSize, 44100.0);
    player.getVolume().setValue (0.0); // full gain: frames arrive exact
    std::mt19937 random (11);
    const auto pick = [&random] (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); };

    // Declared after the player, so it is destroyed first: its thread is joined before the player
    // goes, even when an ASSERT leaves the test early.
    PacedAudioThread audio (player, 44100 * 12);

    for (int round = 0; round < 5; ++round)
    {
        // Commands in quick succession, some before the previous voice has sounded.
        for (int k = 1 + pick (3); --k >= 0;)
        {
            switch (pick (3))
            {
                case 0:
                    player.setFile (files[pick (2)]);
                    [[fallthrough]];
                case 1:
                    // Starts lie in the first quarter, so at least 264600 frames remain, far more
                    // than the 4096 of the window.
                    player.startAt (pick (frames / 4));
                    break;
                default:
                    player.stop();
                    break;
            }

            pumpMessages (pick (8));
        }

        // Even rounds always end playing; odd ones draw for it, so a run covers the playing case
        // at least three times.
        const auto endsPlaying = round % 2 == 0 || pick (2) == 0;
        const auto which = pick (2);
        const auto start = (juce::int64)pick (frames / 4);
        const juce::String what = "round " + juce::String (round) + (endsPlaying ? ": plays" : ": stopped");

        if (endsPlaying)
        {
            player.setFile (files[which]);
            player.startAt (start);
        }
        else
        {
            player.stop();
        }

        const auto settled = pumpUntil (
            [&]
            {
                // The voice list is shared with the audio thread, so it is read under the player's
                // lock. Pumping between the checks lets the message thread's timers and deletions
                // bring the list to its final state.
                const juce::ScopedLock sl (player.getLock());
                const auto& voices = player.getVoices();

                if (!endsPlaying)
                    return voices.empty();

                return voices.size() == 1 && voices[0]->isReady() && !voices[0]->isStopping();
            },
            5000);
        ASSERT_TRUE (settled) << what;

        // One block may have been rendered before the state settled and recorded after it.
        const auto missedBefore = player.getMissedBlocks();
        const auto from = audio.recorded.load (std::memory_order_acquire) + blockSize;
        ASSERT_TRUE (pumpUntil (
            [&] { return audio.recorded.load (std::memory_order_acquire) >= from + window; }, 5000))
            << what;
        // Read after the window is complete, while missedBefore was read ahead of it. The
        // difference can include misses outside the window, so it serves as an upper bound only.
        const auto missed = player.getMissedBlocks() - missedBefore;

        if (!endsPlaying)
        {
            for (int i = from; i < from + window; ++i)
                ASSERT_TRUE (audio.left[(size_t)i] == 0.0f && audio.right[(size_t)i] == 0.0f)
                    << what << ", frame " << i - from;

            EXPECT_FALSE (player.isPlaying()) << what;
            EXPECT_EQ (player.getPosition(), -1) << what;
            continue;
        }

        juce::int64 previous = -1;
        int zeros = 0;

        for (int i = from; i < from + window; ++i)
        {
            const auto l = audio.left[(size_t)i], r = audio.right[(size_t)i];

            // No frame of either file is zero, so this is silence. It leaves previous alone: the
            // first frame after a gap must still follow the last one before it.
            if (l == 0.0f && r == 0.0f)
            {
                ++zeros;
                continue;
            }

            const auto position = decodePosition (l, r, signs[which]);
            // A frame of the other file, or a mix that decodes to -1, fails here because start is
            // never negative.
            ASSERT_GE (position, start)
                << what << ": frame " << i - from << " is no frame of the file at or after the start";

            if (previous >= 0)
                ASSERT_EQ (position, previous + 1) << what << ": frame " << i - from;

            previous = position;
        }

        // Two missed blocks, for example, allow at most 1024 silent frames in the window.
        EXPECT_LE (zeros, missed * blockSize) << what << ": silence only where counted";
        EXPECT_GE (previous, 0) << what << ": the file sounds";
        EXPECT_EQ (player.getFile(), files[which]) << what;
        EXPECT_GT (player.getPosition(), previous) << what;
    }

    EXPECT_TRUE (errors.snapshot().isEmpty()) << errors.snapshot().joinIntoString ("\n");
}
