/*
 * Checks the naming of peak files and, on byte blocks in memory, their format. Peaks go through
 * PeakFile::write into a block, the block is kept or altered, and PeakFile::read judges it against
 * a source stamp, a channel count and a limit on source frames. The answer is reused for a match,
 * stale for a WAV that does not match, foreign for bytes that cannot be followed as a WAV, and
 * absent when there is no stream. Peaks and frame count are expected to be filled in for reused
 * and left alone otherwise.
 */
#include "SampleFixtures.h"

#include "AllocationCounter.h"
#include "Orbolib/audiodata/PeakFile.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
// The size and modification time of a source that need not exist. Both are compared exactly, so a
// difference of 1 in either makes a peak file stale.
const PeakFile::SourceStamp stamp{123456, 1700000000123};

// Peaks of a 1000-frame source (8 peak frames per channel) that differ per channel and frame.
juce::AudioBuffer<float> makePeaks (int channels, juce::int64 sourceFrames)
{
    juce::AudioBuffer<float> peaks (channels, (int)PeakFile::getNumPeakFrames (sourceFrames));

    // Even entries are negative and odd ones positive, as minimum and maximum would be. For 1000
    // frames, entry 0 of channel 0 is -0.5 * 1 / 8 = -0.0625. For 256 frames, entry 1 of channel 2
    // is 0.5 * 4 / 2 = 1.0, the very top of the range.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < peaks.getNumSamples(); ++i)
            peaks.setSample (c, i,
                             (i % 2 == 0 ? -0.5f : 0.5f) * (float)(i + 1 + c) / (float)peaks.getNumSamples());

    return peaks;
}

juce::MemoryBlock writePeaks (const juce::AudioBuffer<float>& peaks, juce::int64 sourceFrames,
                              const PeakFile::SourceStamp& source = stamp)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    EXPECT_TRUE (PeakFile::write (out, source, sourceFrames, 44100.0, peaks));
    // JUCE lets the block grow with room to spare while the stream writes. The flush trims it to
    // the bytes written, and without it the spare bytes would count as part of the file.
    out.flush();
    return block;
}

// Returns where the chunk's body starts, after 4 bytes of id and 4 of length. The length itself
// therefore lies at the result minus 4.
size_t offsetOf (const juce::MemoryBlock& block, const char* id)
{
    return findChunk (block, id) + 8;
}

// A WAV with one more chunk before its data chunk.
juce::MemoryBlock insertChunk (const juce::MemoryBlock& wav, const char* id, const juce::MemoryBlock& body)
{
    // The new chunk goes in front of the data chunk, and the rest follows unchanged. The body
    // needs an even size, because RIFF pads odd chunks and no padding is written here; the one
    // caller passes 8 bytes.
    const auto data = findChunk (wav, "data");
    juce::MemoryOutputStream out;
    out.write (wav.getData(), data);
    out.write (id, 4);
    out.writeInt ((int)body.getSize());
    out << body;
    out.write (static_cast<const char*> (wav.getData()) + data, wav.getSize() - data);
    auto block = out.getMemoryBlock();
    // The RIFF length at offset 4 counts everything after the first 8 bytes, so it has to grow
    // with the inserted chunk.
    putBytes (block, 4, block.getSize() - 8, 4);
    return block;
}

// The buffer starts empty and the frame count at -1, a value no source has, so a test can tell
// that a refused file changed neither.
struct Outcome
{
    PeakFile::State state;
    juce::AudioBuffer<float> peaks;
    juce::int64 sourceFrames = -1;
};

Outcome readPeaks (const juce::MemoryBlock& bytes, int channels, juce::int64 maxSourceFrames = 1 << 20,
                   const PeakFile::SourceStamp& source = stamp)
{
    Outcome outcome;
    // With false the stream refers to bytes without copying them, so the block must stay alive
    // until the read is over, which it is when this function returns.
    outcome.state = PeakFile::read (std::make_unique<juce::MemoryInputStream> (bytes, false), source,
                                    channels, maxSourceFrames, outcome.peaks, outcome.sourceFrames);
    return outcome;
}
} // namespace

// The extension stays in the name so that pair.wav and pair.aiff get different peak files. No
// source file gives no peak file.
TEST (PeakFile, isNamedAfterTheWholeFileName)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_EQ (PeakFile::fileFor (folder.getChildFile ("pair.wav")), folder.getChildFile ("pair.wav.wpk"));
    EXPECT_EQ (PeakFile::fileFor (folder.getChildFile ("pair.aiff")), folder.getChildFile ("pair.aiff.wpk"));
    EXPECT_EQ (PeakFile::fileFor (folder.getChildFile ("noext")), folder.getChildFile ("noext.wpk"));
    EXPECT_EQ (PeakFile::fileFor (juce::File()), juce::File());
}

TEST (PeakFile, readsBackWhatItWroteWithinOneStepOf16Bits)
{
    // The lengths give a partly filled last block, a single full block, and 1048577 frames, which
    // is one frame more than 4096 blocks hold and so makes 4097 blocks and 8194 entries.
    for (const auto [channels, frames] : {std::pair{1, (juce::int64)1000}, std::pair{3, (juce::int64)256},
                                          std::pair{2, (juce::int64)4096 * 256 + 1}})
    {
        SCOPED_TRACE (juce::String (channels) + " channels, " + juce::String (frames) + " frames");
        const auto peaks = makePeaks (channels, frames);
        // The limit is the frame count itself, so a stored count equal to the limit has to be
        // accepted. The default of 1 << 20 would be one too small for the last case.
        const auto read = readPeaks (writePeaks (peaks, frames), channels, frames);

        ASSERT_EQ (read.state, PeakFile::State::reused);
        EXPECT_EQ (read.sourceFrames, frames);
        ASSERT_EQ (read.peaks.getNumChannels(), channels);
        ASSERT_EQ (read.peaks.getNumSamples(), peaks.getNumSamples());

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < peaks.getNumSamples(); ++i)
                ASSERT_NEAR (read.peaks.getSample (c, i), peaks.getSample (c, i), 1.0f / 32768.0f)
                    << "channel " << c << " frame " << i;
    }
}

TEST (PeakFile, anythingButOurOwnMatchingPeakFileIsStaleOrForeignAndAllocatesNoClaim)
{
    const auto peaks = makePeaks (2, 1000);
    const auto good = writePeaks (peaks, 1000);

    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock()> bytes;
        PeakFile::State state;
        int channels = 2;
        PeakFile::SourceStamp source = stamp;
    };

    // Wraps a change into a function that applies it to a copy of good, so each case starts from
    // the unaltered file. The change is captured by value because the parameter is gone by the
    // time the case runs.
    const auto changed = [&good] (std::function<void (juce::MemoryBlock&)> change)
    {
        return [&good, change]
        {
            auto b = good;
            change (b);
            return b;
        };
    };

    // In the stamp's body the version takes the first 4 bytes, and the source frame count takes 8
    // bytes at offset 20. A count of 5000 would need 20 blocks and 40 entries where the file has
    // 8. Writing 8 over the stamp's length makes the walk look for the next chunk inside the
    // stamp, so it does not reach the data.
    const Case cases[] = {
        {"its own", [&] { return good; }, PeakFile::State::reused},
        {"another source size",
         [&] { return good; },
         PeakFile::State::stale,
         2,
         {stamp.size + 1, stamp.modified}},
        {"another source time",
         [&] { return good; },
         PeakFile::State::stale,
         2,
         {stamp.size, stamp.modified - 1}},
        {"another channel count", [&] { return good; }, PeakFile::State::stale, 1},
        {"cut inside its peaks", changed ([] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 2); }),
         PeakFile::State::stale},
        {"a stamp claiming 2^62 source frames",
         changed ([] (juce::MemoryBlock& b)
                  { putBytes (b, offsetOf (b, "pkst") + 20, (juce::uint64)1 << 62, 8); }),
         PeakFile::State::stale},
        {"a stamp claiming frames its peaks do not hold",
         changed ([] (juce::MemoryBlock& b) { putBytes (b, offsetOf (b, "pkst") + 20, 5000, 8); }),
         PeakFile::State::stale},
        {"a stamp of 0 source frames",
         changed ([] (juce::MemoryBlock& b) { putBytes (b, offsetOf (b, "pkst") + 20, 0, 8); }),
         PeakFile::State::stale},
        {"a stamp of another version",
         changed ([] (juce::MemoryBlock& b) { putBytes (b, offsetOf (b, "pkst"), 2, 4); }),
         PeakFile::State::stale},
        {"a stamp chunk cut short",
         [&] { return insertChunk (encodeAudio (".wav", peaks), "pkst", juce::MemoryBlock (8, true)); },
         PeakFile::State::stale},
        {"a chunk walk that breaks off before the data",
         changed ([] (juce::MemoryBlock& b) { putBytes (b, offsetOf (b, "pkst") - 4, 8, 4); }),
         PeakFile::State::foreign},
        {"a data chunk claiming 4 GB, of which only what the bytes hold is read",
         changed ([] (juce::MemoryBlock& b) { putBytes (b, offsetOf (b, "data") - 4, 0xfffffff0u, 4); }),
         PeakFile::State::reused},
        {"a plain WAV without a stamp (an old peak file)", [&] { return encodeAudio (".wav", peaks); },
         PeakFile::State::stale},
        {"a 24-bit WAV", [&] { return encodeAudio (".wav", peaks, 24); }, PeakFile::State::stale},
        {"text", [] { return juce::MemoryBlock ("somebody's notes", 16); }, PeakFile::State::foreign},
        {"nothing", [] { return juce::MemoryBlock(); }, PeakFile::State::foreign},
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto bytes = testCase.bytes();
        // The counter starts after the bytes have been built, so that it measures the read and not
        // the making of the case.
        AllocationCounter counter;
        const auto read = readPeaks (bytes, testCase.channels, 1 << 20, testCase.source);
        EXPECT_EQ (read.state, testCase.state);
        EXPECT_LT (counter.getLargest(), (size_t)1 << 20);

        if (testCase.state != PeakFile::State::reused)
        {
            EXPECT_EQ (read.peaks.getNumSamples(), 0) << "left as it was";
            EXPECT_EQ (read.sourceFrames, -1);
        }
    }

    juce::AudioBuffer<float> untouched;
    juce::int64 frames = -1;
    // A missing stream is told apart from a bad one: there is nothing that could be stale or
    // foreign.
    EXPECT_EQ (PeakFile::read (nullptr, stamp, 2, 1000, untouched, frames), PeakFile::State::absent);
    EXPECT_EQ (readPeaks (good, 2, 999).state, PeakFile::State::stale) << "more source frames than allowed";
}

TEST (PeakFile, refusesToWriteWhatItCouldNotReadBack)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    const auto peaks = makePeaks (1, 1000);

    EXPECT_FALSE (PeakFile::write (out, stamp, 0, 44100.0, peaks)) << "no source frames";
    // 2025 frames need 8 blocks and so 16 entries per channel, while the buffer has 8.
    EXPECT_FALSE (PeakFile::write (out, stamp, 1001 + 1024, 44100.0, peaks))
        << "more peaks than the buffer has";
    EXPECT_FALSE (PeakFile::write (out, stamp, 1000, 44100.0, juce::AudioBuffer<float> (0, 8)))
        << "no channels";
    // The block is still empty after three refusals, so the arguments are judged before the first
    // byte is written.
    EXPECT_EQ (block.getSize(), 0u);
}
