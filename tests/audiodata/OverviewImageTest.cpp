/*
 * Tests the minimum and maximum peaks that an overview keeps of an audio file, and the peak file
 * it stores beside that file. Typically a test writes a generated signal into a temporary folder,
 * hands the file to an overview with setSource, waits for the overview's thread and compares the
 * peaks with values worked out straight from the signal. Peaks are held in an audio buffer with
 * two entries per block of 256 frames, the minimum at the even index and the maximum after it. The
 * wait has to come before the peaks are read, because the computation may still be running when
 * setSource returns. The stored peak file is read back as a plain WAV and goes through the same
 * comparison.
 */
#include "SampleFixtures.h"

#include "AllocationCounter.h"
#include "Orbolib/audiodata/AudioDataOverviewImage.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/audiodata/PeakFile.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
// 16-bit peak files keep the peaks to within one step of 1/32768 (plus rounding).
constexpr float peakFileTolerance = 2.0f / 32768.0f;

struct Peak
{
    float lo, hi;
};

// The minimum and maximum of block b of a channel, worked out here independently of the overview.
Peak expectedPeak (const juce::AudioBuffer<float>& signal, int channel, int block)
{
    // Block b covers the frames from b * 256 up to, but not including, (b + 1) * 256, and the last
    // block ends with the signal. With 1025 frames, block 4 starts at 1024 and holds a single
    // frame. The block must hold at least one frame, since its first sample is read below.
    const auto first = block * 256;
    const auto last = juce::jmin (first + 256, signal.getNumSamples());
    // Starting from the block's first sample and not from 0 matters for a block that lies on one
    // side of zero: samples from -0.5 to -0.4 must give a maximum of -0.4, not 0.
    Peak p{signal.getSample (channel, first), signal.getSample (channel, first)};

    for (int i = first; i < last; ++i)
    {
        p.lo = juce::jmin (p.lo, signal.getSample (channel, i));
        p.hi = juce::jmax (p.hi, signal.getSample (channel, i));
    }

    return p;
}

// Compares each block of each channel with expectedPeak. The sizes are checked first with ASSERT,
// because the loops index both buffers by the signal's channels and the peaks' blocks. A failed
// ASSERT leaves this helper but not the test that called it, so the text in what names the case in
// the messages.
void expectPeaksOf (const juce::AudioBuffer<float>& peaks, const juce::AudioBuffer<float>& signal,
                    float tolerance, const juce::String& what)
{
    ASSERT_EQ (peaks.getNumChannels(), signal.getNumChannels()) << what;
    // One pair per block: 1000 frames make 4 blocks and so 8 entries.
    ASSERT_EQ (peaks.getNumSamples(), 2 * (int)AudioDataOverviewImage::getNumBlocks (signal.getNumSamples()))
        << what;

    for (int c = 0; c < signal.getNumChannels(); ++c)
    {
        for (int b = 0; b < peaks.getNumSamples() / 2; ++b)
        {
            const auto p = expectedPeak (signal, c, b);
            EXPECT_NEAR (peaks.getSample (c, 2 * b), p.lo, tolerance)
                << what << " channel " << c << " block " << b;
            EXPECT_NEAR (peaks.getSample (c, 2 * b + 1), p.hi, tolerance)
                << what << " channel " << c << " block " << b;
        }
    }
}

// The peak file read back as plain WAV, or an empty buffer.
juce::AudioBuffer<float> readPeakFile (const juce::File& wpk, int* bits = nullptr)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true makes JUCE delete the stream as well when the
    // data turns out not to be a WAV, so the released pointer does not leak.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (wpk.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    // The depth is handed out separately because the samples are returned as floats, which no
    // longer show how they were stored.
    if (bits != nullptr)
        *bits = (int)reader->bitsPerSample;

    juce::AudioBuffer<float> data ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&data, 0, data.getNumSamples(), 0, true, true);
    return data;
}

// Waits up to 20 seconds for the overview's thread and then demands a complete result, so a
// computation that ended early fails here and not in a later comparison.
void computeFully (AudioDataOverviewImage& overview)
{
    ASSERT_TRUE (overview.waitForThreadToExit (20000));
    ASSERT_TRUE (overview.isComplete());
}

// A signal whose blocks differ: a slow ramp per channel, steeper for each further channel, and one
// spike per block so that minimum and maximum are not at the block's ends.
juce::AudioBuffer<float> makeBlocky (int channels, int frames)
{
    juce::AudioBuffer<float> signal (channels, frames);

    // Frame 100 of each block carries the spike: 0.9 on channel 0, 0.7 on channel 1 and 0.5 on
    // channel 2. The ramp of channel c climbs from -0.5 towards -0.5 + (c + 1) * 0.3, which is 0.4
    // for channel 2, so with up to three channels the spike stays the maximum of a block that
    // reaches frame 100. A shorter last block has just the ramp.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            signal.setSample (c, i,
                              (i % 256 == 100) ? 0.9f - 0.2f * (float)c
                                               : -0.5f + (float)(c + 1) * 0.3f * (float)i / (float)frames);

    return signal;
}

// Counts a pixel with an alpha above 0 as drawn, so the image has to start out fully transparent.
bool imageHasInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;

    return false;
}

// GoogleTest builds a new fixture object for each test, so a test starts with its own folder
// object and error catcher.
struct OverviewImageTest : ::testing::Test
{
    TempFolder folder;
    ErrorCatcher errors;
};
} // namespace

// The count is frames / 256 rounded up: 1024 gives 4 and 1025 gives 5. A float has 24 bits of
// precision and turns 16777217 into 16777216, so a count worked out in float would give 65536 for
// the last case where 65537 is right.
TEST (OverviewBlockCount, isExactAbove24Bits)
{
    struct Case
    {
        juce::int64 frames, blocks;
    };

    for (const auto& c : {Case{0, 0}, Case{1, 1}, Case{256, 1}, Case{1000, 4}, Case{1024, 4}, Case{1025, 5},
                          Case{16777216, 65536}, Case{16777217, 65537}})
        EXPECT_EQ (AudioDataOverviewImage::getNumBlocks (c.frames), c.blocks) << c.frames << " frames";
}

// The three lengths cover a last block that is partly filled (1000), one that is exactly full
// (1024) and one that holds a single frame (1025).
TEST_F (OverviewImageTest, computesMinimumAndMaximumPerBlockAndWritesA16BitPeakFile)
{
    struct Case
    {
        int frames, blocks;
    };

    for (const auto& c : {Case{1000, 4}, Case{1024, 4}, Case{1025, 5}})
    {
        const auto signal = makeBlocky (2, c.frames);
        // Stored with 24 bits, where one step is about 1.2e-7, so the peaks can be held to 1.0e-6
        // below. With 16 bits one step alone would be about 3.1e-5.
        const auto file = folder.audio ("s" + juce::String (c.frames) + ".wav", signal, 24);
        const juce::String what (juce::String (c.frames) + " frames");

        AudioDataOverviewImage overview;
        overview.setSource (file, nullptr);
        computeFully (overview);

        int frames = 0;
        // The number reported through the argument counts peak entries, two per block, and not
        // source frames: 1000 frames report 8. The source frames come from getProcessed.
        EXPECT_TRUE (overview.isComplete (&frames));
        EXPECT_EQ (frames, 2 * c.blocks) << what;
        EXPECT_EQ (overview.getNumChannels(), 2);
        EXPECT_EQ (overview.getProcessed(), c.frames);
        expectPeaksOf (*overview.getPeaks(), signal, 1.0e-6f, what);

        const auto wpk = PeakFile::fileFor (file);
        EXPECT_EQ (overview.getPeakFile(), wpk);
        int bits = 0;
        const auto stored = readPeakFile (wpk, &bits);
        EXPECT_EQ (bits, 16) << what;
        EXPECT_EQ (stored.getNumSamples(), 2 * c.blocks) << what;
        expectPeaksOf (stored, signal, peakFileTolerance, what + " (peak file)");
    }

    // The three cases share one folder, so a single search at the end finds what any of them left
    // under a temporary name.
    juce::Array<juce::File> leftovers;
    folder.folder.findChildFiles (leftovers, juce::File::findFiles, false, "*temp*");
    EXPECT_TRUE (leftovers.isEmpty()) << "the temporary peak file is renamed into place";
}

// Three stages build on each other: a first overview writes the peak file, a marked peak file with
// a matching stamp shows that a second overview reads it, and a change of the source must then
// lead to a new computation that also replaces the marked file.
TEST_F (OverviewImageTest, reusesItsPeakFileUntilTheSourceChangesInSizeOrTime)
{
    const auto signal = makeBlocky (1, 1000);
    const auto file = folder.audio ("a.wav", signal);
    const auto wpk = PeakFile::fileFor (file);
    EXPECT_EQ (wpk.getFileName(), "a.wav.wpk");

    {
        // The scope destroys this overview before the test writes over the peak file it made.
        AudioDataOverviewImage first;
        first.setSource (file, nullptr);
        computeFully (first);
    }

    // A peak file that records this source but holds other values shows whether it was read or computed.
    const auto writeMarked = [&]
    {
        // Eight entries are what the 4 blocks of 1000 frames need, so the marked file matches the
        // source in stamp, length and channel count and differs in its values alone.
        juce::AudioBuffer<float> marked (1, 8);
        juce::FloatVectorOperations::fill (marked.getWritePointer (0), 0.25f, 8);
        ASSERT_TRUE (PeakFile::writeFile (wpk, PeakFile::SourceStamp::of (file), 1000, rate, marked));
    };

    writeMarked();
    {
        AudioDataOverviewImage second;
        second.setSource (file, nullptr);
        computeFully (second);
        // Entry 3 is the maximum of block 1. Computed from the signal it would be the spike of
        // 0.9, so 0.25 can only come from the marked file.
        EXPECT_NEAR (second.getPeaks()->getSample (0, 3), 0.25f, peakFileTolerance)
            << "read from the peak file";
        EXPECT_EQ (second.getProcessed(), 1000);
    }

    // Ten seconds is a visible change even on a file system that stores times in steps of two
    // seconds.
    const auto later = file.getLastModificationTime() + juce::RelativeTime::seconds (10);
    // Each change returns the signal the file holds afterwards, so the same checks serve both. The
    // first moves the time and leaves the samples alone; the second writes 1256 frames, which
    // makes 5 blocks in place of 4.
    const struct
    {
        const char* change;
        std::function<juce::AudioBuffer<float>()> apply;
    } changes[] = {
        {"the same size, another time",
         [&]
         {
             file.setLastModificationTime (later);
             return signal;
         }},
        {"grown by a block",
         [&]
         {
             const auto grown = makeBlocky (1, 1000 + 256);
             folder.audio ("a.wav", grown);
             return grown;
         }},
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.change);
        // Marked again in each round, with the stamp the file has at that moment, so that nothing
        // but the change that follows can make the peak file out of date.
        writeMarked();
        const auto now = change.apply();

        AudioDataOverviewImage overview;
        overview.setSource (file, nullptr);
        computeFully (overview);
        expectPeaksOf (*overview.getPeaks(), now, 1.0e-4f, "computed");
        expectPeaksOf (readPeakFile (wpk), now, peakFileTolerance, "rewritten peak file");
    }
}

TEST_F (OverviewImageTest, aThreeChannelSourceGivesAThreeChannelPeakFile)
{
    const auto signal = makeBlocky (3, 700);
    const auto file = folder.audio ("three.wav", signal, 24);

    AudioDataOverviewImage overview;
    overview.setSource (file, nullptr);
    computeFully (overview);
    EXPECT_EQ (overview.getNumChannels(), 3);
    expectPeaksOf (*overview.getPeaks(), signal, 1.0e-6f, "peaks");

    const auto stored = readPeakFile (PeakFile::fileFor (file));
    ASSERT_EQ (stored.getNumChannels(), 3);
    expectPeaksOf (stored, signal, peakFileTolerance, "peak file");
    // Entry 1 is the maximum of block 0. Channel 2 has its spike at 0.9 - 2 * 0.2 = 0.5, while the
    // other two have 0.9 and 0.7, so swapped or repeated channels would show here.
    EXPECT_NEAR (stored.getSample (2, 1), 0.5f, peakFileTolerance) << "the third channel's own spike";
}

TEST_F (OverviewImageTest, aPeakFileThatIsNotAWavIsLeftUntouched)
{
    const auto signal = makeBlocky (1, 1000);
    const auto file = folder.audio ("x.wav", signal);
    const auto wpk = PeakFile::fileFor (file);
    // The text takes the peak file's name before the overview starts. The overview must still
    // complete from the source, with its peaks in memory alone.
    ASSERT_TRUE (wpk.replaceWithText ("somebody's notes"));

    AudioDataOverviewImage overview;
    overview.setSource (file, nullptr);
    computeFully (overview);

    expectPeaksOf (*overview.getPeaks(), signal, 1.0e-4f, "peaks in memory");
    EXPECT_EQ (wpk.loadFileAsString(), "somebody's notes");
}

TEST_F (OverviewImageTest, aSecondSourceDuringAComputationGivesItsOwnCompletePeaks)
{
    // Long enough that the first computation still runs when the second source comes.
    const auto big = makeBlocky (2, 1 << 20);
    // A remnant of the first source would show in the channels (2 against 1), in the entries (8192
    // against 24) or in the values.
    const auto small = makeBlocky (1, 3000);
    const auto bigFile = folder.audio ("big.wav", big);
    const auto smallFile = folder.audio ("small.wav", small);

    // The pauses of 0, 3 and 6 milliseconds let the second source arrive at different points of
    // the first computation.
    for (int round = 0; round < 3; ++round)
    {
        // Without the deletion, the small file's peaks from the round before would be read back,
        // and no second computation would take place.
        PeakFile::fileFor (bigFile).deleteFile();
        PeakFile::fileFor (smallFile).deleteFile();

        AudioDataOverviewImage overview;
        overview.setSource (bigFile, nullptr);
        juce::Thread::sleep (round * 3);
        overview.setSource (smallFile, nullptr);
        computeFully (overview);

        EXPECT_EQ (overview.getPeaksWritten(), overview.getPeaks()->getNumSamples());
        expectPeaksOf (*overview.getPeaks(), small, 1.0e-4f, "round " + juce::String (round));
    }

    EXPECT_FALSE (PeakFile::fileFor (bigFile).exists()) << "a stopped computation leaves no peak file";
}

TEST_F (OverviewImageTest, damagedHeadersGiveNoPeaksAndAllocateNothingByTheirClaim)
{
    // A RIFF chunk starts with 4 bytes of id and 4 of length, so + 8 is the body of the format
    // chunk. The channel count lies 2 bytes into it and the sample rate 4. The patched headers
    // claim 65535 channels and a rate of 2147483647.
    auto manyChannels = encodeAudio (".wav", makeSignal (2, 500));
    putBytes (manyChannels, findChunk (manyChannels, "fmt ") + 8 + 2, 0xffff, 2);
    auto hugeRate = encodeAudio (".wav", makeSignal (2, 500));
    putBytes (hugeRate, findChunk (hugeRate, "fmt ") + 8 + 4, 0x7fffffffu, 4);

    for (const auto& [name, bytes] :
         {std::pair{"channels.wav", manyChannels}, std::pair{"rate.wav", hugeRate}})
    {
        const auto file = folder.bytes (name, bytes);
        AudioDataOverviewImage overview;
        {
            // The counter lives just around setSource. Its bound is 1 MiB, while the files hold
            // 500 frames.
            AllocationCounter counter;
            overview.setSource (file, nullptr);
            EXPECT_LT (counter.getLargest(), (size_t)1 << 20) << name;
        }

        // computeFully would not do here, since it demands a complete overview and these files are
        // expected to give no peaks.
        overview.waitForThreadToExit (20000);
        EXPECT_EQ (overview.getPeaks(), nullptr) << name;
        EXPECT_EQ (overview.getNumChannels(), 0) << name;
        EXPECT_FALSE (PeakFile::fileFor (file).exists()) << name;
    }
}

TEST_F (OverviewImageTest, aDecoderClaimingMoreFramesGrowsThePeaksByWhatItDecodes)
{
    const auto signal = makeBlocky (2, 3000);
    auto flac = encodeAudio (".flac", signal, 24);
    setFlacTotal (flac, 0xffffffffu);
    const auto file = folder.bytes ("claims.flac", flac);

    AudioDataOverviewImage overview;
    {
        // The header now claims 4294967295 frames. Peaks sized by that claim would need 16777216
        // blocks, or 33554432 floats and 128 MiB per channel, far beyond the bound of 1 MiB.
        AllocationCounter counter;
        overview.setSource (file, nullptr);
        EXPECT_LT (counter.getLargest(), (size_t)1 << 20);
    }
    computeFully (overview);

    EXPECT_EQ (overview.getProcessed(), 3000);
    expectPeaksOf (*overview.getPeaks(), signal, 1.0e-4f, "decoded frames");
    // 3000 / 256 is 11.7, so there are 12 blocks: the peak file, too, follows the decoded frames
    // and not the claim.
    EXPECT_EQ (readPeakFile (PeakFile::fileFor (file)).getNumSamples(), 2 * 12);
}

TEST_F (OverviewImageTest, withoutASourceFileThePeaksComeFromTheSamplesAndStayInMemory)
{
    auto signal = makeBlocky (2, 1300);
    const auto missing = folder.file ("never-written.wav");

    AudioDataOverviewImage overview;
    // signal is declared before the overview and so outlives it, which keeps this pointer valid
    // for the whole computation.
    overview.setSource (missing, &signal);
    computeFully (overview);

    expectPeaksOf (*overview.getPeaks(), signal, 1.0e-6f, "from memory");
    // The peaks have two channels, yet the count is 0, because it describes the reader of a source
    // file.
    EXPECT_EQ (overview.getNumChannels(), 0) << "no source reader";
    EXPECT_EQ (overview.getPeakFile(), juce::File());
    EXPECT_FALSE (PeakFile::fileFor (missing).exists());
}

TEST_F (OverviewImageTest, paintsNoPeakDataWithoutPeaksAndNothingForAnEmptyStretch)
{
    juce::Image image (juce::Image::ARGB, 100, 40, true);

    {
        // A valid file without a single frame gives no peaks, and paint must cope with that by
        // drawing its notice.
        const auto empty = folder.audio ("empty.wav", juce::AudioBuffer<float> (1, 0));
        AudioDataOverviewImage overview;
        overview.setSource (empty, nullptr);
        overview.waitForThreadToExit (20000);
        EXPECT_EQ (overview.getPeaks(), nullptr);

        juce::Graphics g (image);
        overview.paint (g, 0, 0, 100, 40, 0.0, 1.0, 0);
        EXPECT_TRUE (imageHasInk (image)) << "\"no peak data\"";
    }

    const auto file = folder.audio ("w.wav", makeBlocky (1, 5000));
    AudioDataOverviewImage overview;
    overview.setSource (file, nullptr);
    computeFully (overview);

    struct Case
    {
        int w;
        double start, end;
        bool drawsSomething;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // A width of 0 or less, a limit that is NaN or minus infinity, and an end at or before the
    // start draw nothing. The stretch from -3.0 to 7.0 is finite and in order, so it draws
    // although it reaches far outside 0.0 to 1.0.
    for (const auto& c : {Case{100, 0.0, 1.0, true}, Case{0, 0.0, 1.0, false}, Case{-5, 0.0, 1.0, false},
                          Case{100, nan, 1.0, false}, Case{100, 0.0, nan, false}, Case{100, -inf, 1.0, false},
                          Case{100, 0.5, 0.5, false}, Case{100, 0.8, 0.2, false}, Case{100, -3.0, 7.0, true}})
    {
        // A new transparent canvas per case keeps the ink of one case out of the next.
        juce::Image canvas (juce::Image::ARGB, 100, 40, true);
        {
            juce::Graphics g (canvas);
            overview.paint (g, 0, 0, c.w, 40, c.start, c.end, 0);
        }
        EXPECT_EQ (imageHasInk (canvas), c.drawsSomething) << c.w << " " << c.start << ".." << c.end;
    }
}

TEST_F (OverviewImageTest, aLoadedPartGetsAnOverviewThatItDrawsPerChannel)
{
    ResourceManager::Ptr manager{new ResourceManager()};
    const auto signal = makeBlocky (2, 2000);
    const auto file = folder.audio ("part.wav", signal);

    auto& part = *new AudioDataPart (file, manager.get()); // the manager owns it
    // The overview comes into being with startLoading, not with the part, so callers have to
    // expect null before that.
    EXPECT_EQ (part.getOverviewImage(), nullptr);
    part.startLoading();

    auto* overview = part.getOverviewImage();
    ASSERT_NE (overview, nullptr);
    computeFully (*overview);
    expectPeaksOf (*overview->getPeaks(), signal, 1.0e-4f, "part");

    juce::Image image (juce::Image::ARGB, 64, 32, true);
    {
        juce::Graphics g (image);
        part.paintPreview (g, image.getBounds());
    }
    // The two channels share the 32 rows, 16 for each, so ink in both halves shows that neither
    // channel was left out.
    EXPECT_TRUE (imageHasInk (image.getClippedImage ({0, 0, 64, 16})));
    EXPECT_TRUE (imageHasInk (image.getClippedImage ({0, 16, 64, 16})));
    manager->purge();
    EXPECT_EQ (manager->getNumResources(), 0);
}

TEST_F (OverviewImageTest, filesOfOneNameInOneFolderEachKeepTheirOwnPeakFile)
{
    // An old peak file named after the name without its extension: neither source may use it.
    juce::AudioBuffer<float> old (1, 8);
    // Eight entries are the right number for a 1000-frame source, so the old file could pass by
    // its length. Its constant 0.75 would show in the peaks.
    juce::FloatVectorOperations::fill (old.getWritePointer (0), 0.75f, 8);
    const auto oldName = folder.bytes ("pair.wpk", encodeAudio (".wav", old));
    // JUCE counts months from 0, so this is 1 January 2001. A write during the test would replace
    // it with the current time.
    const auto oldTime = juce::Time (2001, 0, 1, 12, 0);
    ASSERT_TRUE (oldName.setLastModificationTime (oldTime));
    const auto oldBytes = encodeAudio (".wav", old);

    struct Case
    {
        int wavFrames, aiffFrames;
    };

    // With equal lengths both peak files have 8 entries, and a mix-up shows in the values alone.
    // With 1000 and 3000 frames the sizes differ as well, 8 against 24.
    for (const auto lengths : {Case{1000, 1000}, Case{1000, 3000}})
    {
        SCOPED_TRACE (juce::String (lengths.wavFrames) + " and " + juce::String (lengths.aiffFrames) +
                      " frames");
        const auto wavSignal = makeBlocky (1, lengths.wavFrames);
        auto aiffSignal = makeBlocky (1, lengths.aiffFrames);
        // The negative gain turns the signal over and halves it: the spike of 0.9, a maximum in
        // the WAV, becomes a minimum of -0.45 in the AIFF, so the peaks of one cannot pass for
        // those of the other.
        aiffSignal.applyGain (-0.5f);
        const auto wav = folder.audio ("pair.wav", wavSignal);
        const auto aiff = folder.audio ("pair.aiff", aiffSignal);
        // Both names are used again for the second pair of lengths, and without their peak files
        // round 0 has to compute.
        PeakFile::fileFor (wav).deleteFile();
        PeakFile::fileFor (aiff).deleteFile();

        const std::pair<juce::File, const juce::AudioBuffer<float>*> sources[] = {{wav, &wavSignal},
                                                                                  {aiff, &aiffSignal}};

        // Computed once each, then read back each: a rewrite would move its time from the mark.
        const auto mark = juce::Time (2002, 0, 1, 12, 0);

        for (int round = 0; round < 2; ++round)
        {
            for (const auto& [source, signal] : sources)
            {
                SCOPED_TRACE (source.getFileName() + (round == 0 ? " computed" : " reused"));
                AudioDataOverviewImage overview;
                overview.setSource (source, nullptr);
                computeFully (overview);
                const auto tolerance = round == 0 ? 1.0e-4f : peakFileTolerance;
                expectPeaksOf (*overview.getPeaks(), *signal, tolerance, "peaks");
                EXPECT_EQ (overview.getPeakFile().getFileName(), source.getFileName() + ".wpk");

                // The mark is set after the overview has completed. A write that came later would
                // replace the time and look like a rewrite in round 1.
                if (round == 0)
                    ASSERT_TRUE (overview.getPeakFile().setLastModificationTime (mark));
                else
                    EXPECT_EQ (overview.getPeakFile().getLastModificationTime(), mark)
                        << "read, not rewritten";
            }
        }
    }

    EXPECT_EQ (oldName.getLastModificationTime(), oldTime) << "the old peak file is left alone";
    juce::MemoryBlock now;
    ASSERT_TRUE (oldName.loadFileAsData (now));
    EXPECT_EQ (now, oldBytes);
}
