#include "SampleFixtures.h"

#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/AudioDataOverviewImage.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/audiodata/PeakFile.h"
#include "Orbolib/audiodata/ResourceManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace sampleFixtures;

namespace
{
constexpr int frames = 6 * 44100;

// What an overview of the samples must hold: per block of 256 frames and channel, minimum then maximum.
juce::AudioBuffer<float> expectedPeaks (const juce::AudioBuffer<float>& samples)
{
    const auto blocks = (int)AudioDataOverviewImage::getNumBlocks (samples.getNumSamples());
    juce::AudioBuffer<float> peaks (samples.getNumChannels(), 2 * blocks);

    for (int c = 0; c < samples.getNumChannels(); ++c)
        for (int b = 0; b < blocks; ++b)
        {
            const auto start = b * AudioDataOverviewImage::framesPerBlock;
            const auto n =
                juce::jmin (AudioDataOverviewImage::framesPerBlock, samples.getNumSamples() - start);
            const auto range =
                juce::FloatVectorOperations::findMinAndMax (samples.getReadPointer (c, start), n);
            peaks.setSample (c, 2 * b, range.getStart());
            peaks.setSample (c, 2 * b + 1, range.getEnd());
        }

    return peaks;
}

// The file's samples as its reader gives them (16 bits: every value a step of 1 / 32768).
juce::AudioBuffer<float> readBack (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> samples ((int)reader->numChannels, (int)reader->lengthInSamples);
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

// Paints the part's overview on the message thread until the condition holds or the time is up,
// so that painting meets the overview's thread.
template <typename Condition> bool paintUntil (AudioDataPart& part, Condition condition, int timeoutMs)
{
    juce::Image image (juce::Image::ARGB, 160, 40, true);
    juce::Graphics g (image);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        part.paintPreview (g, image.getBounds());
    }

    return true;
}

// The first peak that differs from the expected ones, as text; empty when all match.
juce::String firstWrongPeak (const juce::AudioBuffer<float>& peaks, const juce::AudioBuffer<float>& expected)
{
    if (peaks.getNumChannels() != expected.getNumChannels() ||
        peaks.getNumSamples() != expected.getNumSamples())
        return "size " + juce::String (peaks.getNumChannels()) + " x " +
               juce::String (peaks.getNumSamples()) + " instead of " +
               juce::String (expected.getNumChannels()) + " x " + juce::String (expected.getNumSamples());

    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            if (std::abs (peaks.getSample (c, i) - expected.getSample (c, i)) > 1.0f / 32767.0f)
                return "channel " + juce::String (c) + ", peak " + juce::String (i) + ": " +
                       juce::String (peaks.getSample (c, i)) + " instead of " +
                       juce::String (expected.getSample (c, i));

    return {};
}

// Waits until the part's overview is complete, then checks its peaks.
void expectWholeOverview (AudioDataPart& part, const juce::AudioBuffer<float>& expected,
                          const juce::String& what)
{
    auto* overview = part.getOverviewImage();
    ASSERT_NE (overview, nullptr) << what;
    ASSERT_TRUE (paintUntil (
        part, [overview] { return overview->isComplete(); }, 20000))
        << what << ": the overview never completed";
    ASSERT_NE (overview->getPeaks(), nullptr) << what;
    EXPECT_EQ (firstWrongPeak (*overview->getPeaks(), expected), juce::String()) << what;
    EXPECT_EQ (overview->getKnownLength(), frames) << what;
}
} // namespace

// The overview's thread reads the file (a client of the overview only) or the loaded samples,
// while the message thread paints it; then its client goes away in the middle of the
// computation, and a purge deletes the part at once or leaves it computing (and writing the peak
// file) beside the next client's part of the same file. A later client must still get the whole
// and correct data.
TEST (LoaderStress, aClientLeavingMidLoadLeavesTheNextClientOfTheFileWholeData)
{
    struct Case
    {
        bool overviewOnly;
        double leaveAt; // the fraction of peaks written when the client goes
        bool purge;
        bool freshPeakFile; // else the one a finished computation left may be read
    };

    TempFolder folder;
    ErrorCatcher errors;
    const auto file = folder.audio ("long.wav", makeSignal (2, frames));
    const auto samples = readBack (file);
    const auto peaks = expectedPeaks (samples);
    const auto peakFrames = peaks.getNumSamples();
    ResourceManager::Ptr manager{new ResourceManager()};

    for (const auto& c :
         {Case{true, 0.0, true, true}, Case{true, 0.1, false, true}, Case{true, 0.5, true, true},
          Case{true, 0.0, false, true}, Case{false, 0.0, true, false}, Case{false, 0.1, false, false},
          Case{false, 0.5, true, false}, Case{false, 0.0, false, false}, Case{true, 0.5, false, false}})
    {
        const juce::String what = juce::String (c.overviewOnly ? "overview only" : "samples") +
                                  ", leaving at " + juce::String (c.leaveAt) +
                                  (c.purge ? ", purged" : ", left computing") +
                                  (c.freshPeakFile ? ", no peak file" : "");

        if (c.freshPeakFile)
            PeakFile::fileFor (file).deleteFile();

        auto client = std::make_unique<AudioDataClient> (c.overviewOnly, manager.get());
        client->setFile (file, true, false);
        auto* part = client->getAudioDataPart();
        ASSERT_NE (part, nullptr) << what;
        auto* overview = part->getOverviewImage();
        ASSERT_NE (overview, nullptr) << what;

        const auto target = (int)(c.leaveAt * peakFrames);
        ASSERT_TRUE (paintUntil (
            *part, [&] { return overview->getPeaksWritten() >= target || overview->isComplete(); }, 20000))
            << what;

        client.reset();

        if (c.purge)
            manager->purge();
    }

    for (const auto overviewOnly : {true, false})
    {
        const juce::String what = overviewOnly ? "later overview-only client" : "later sample client";
        AudioDataClient later (overviewOnly, manager.get());
        later.setFile (file, true, true);
        auto* part = later.getAudioDataPart();
        ASSERT_NE (part, nullptr) << what;
        EXPECT_EQ (part->getLength(), (double)frames) << what;

        if (!overviewOnly)
        {
            auto* loaded = part->getBuffer();
            ASSERT_NE (loaded, nullptr) << what;
            ASSERT_EQ (loaded->getNumSamples(), frames) << what;

            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (loaded->getReadPointer (ch), samples.getReadPointer (ch),
                                        sizeof (float) * (size_t)frames),
                           0)
                    << what << ", channel " << ch;
        }

        expectWholeOverview (*part, peaks, what);
    }

    manager->purge();
    EXPECT_EQ (manager->getNumResources(), 0);
    EXPECT_EQ (manager->getNumOrphans(), 0);
    FindelFileList::getInstance()->clear();
    EXPECT_TRUE (errors.snapshot().isEmpty()) << errors.snapshot().joinIntoString ("\n");
}
