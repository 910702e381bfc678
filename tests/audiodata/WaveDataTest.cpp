/*
 * Follows samples from a loaded file through the reader and the writer and back. A fixture file is
 * loaded by a client, its part is written as a wavedata element or as a WAV in memory, and the
 * result is loaded again and compared with the part's buffer. The last test drives the reader by
 * hand to fix what it does past the end and with more channels than the part has. The client has
 * to stay alive while its part is used, since the tests take a plain pointer from it.
 */
#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/AudioDataPart.h"
#include "Orbolib/audiodata/AudioDataReader.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"

#include "SampleFixtures.h"

#include <gtest/gtest.h>

using namespace sampleFixtures;

namespace
{
class WaveDataTest : public ::testing::Test
{
protected:
    // Runs after the test body, so the clients created there are already gone when the manager is
    // purged, while the fixture's members still exist.
    void TearDown() override { manager->purge(); }

    // A client holding the loaded samples of a fixture file.
    std::unique_ptr<AudioDataClient> load (const juce::String& name, const juce::AudioBuffer<float>& signal,
                                           int bits)
    {
        auto client = std::make_unique<AudioDataClient> (false, manager.get());
        client->setFile (folder.audio (name, signal, bits), true, false);
        // A failure is recorded here, but the client is returned all the same, so the callers
        // check the part again before using it.
        EXPECT_NE (client->getAudioDataPart(), nullptr);
        return client;
    }

    ResourceManager::Ptr manager{new ResourceManager()};
    TempFolder folder;
    ErrorCatcher errors;
};

// Notes the size of each requested block before passing the request on, which shows how the writer
// splits the length.
struct RecordingReader : public AudioDataReader
{
    using AudioDataReader::AudioDataReader;

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        blocks.add (info.numSamples);
        AudioDataReader::getNextAudioBlock (info);
    }

    juce::Array<int> blocks;
};
} // namespace

// The writer asks for as many channels as the part has: a mono part's wavedata used to write a
// second channel past the writer's block buffer, and channels 2 and up were left unfilled.
TEST_F (WaveDataTest, wavedataIsTheWavOfThePartInJucesBase64Text)
{
    // Runs mono, stereo and four channels at both bit depths; the file name carries both numbers,
    // so each combination loads a file of its own.
    for (int channels : {1, 2, 4})
    {
        for (int bits : {16, 24})
        {
            SCOPED_TRACE (juce::String (channels) + " channels, " + juce::String (bits) + " bits");
            const auto signal = makeSignal (channels, 3000);
            auto client =
                load ("w" + juce::String (channels) + "_" + juce::String (bits) + ".wav", signal, bits);
            auto* part = client->getAudioDataPart();
            ASSERT_NE (part, nullptr);

            const auto element = part->createXml();
            ASSERT_NE (element, nullptr);
            EXPECT_EQ (element->getTagName(), "wavedata");
            EXPECT_EQ (element->getStringAttribute ("uid"), part->getUid().toString());
            EXPECT_EQ (element->getStringAttribute ("name"), part->getFile().getFullPathName());

            // The text is the byte count in decimal, a dot, and then the encoded data.
            const auto text = element->getAllSubText();
            const auto byteCount = text.upToFirstOccurrenceOf (".", false, false);
            // Splitting at the first dot matters, because the dot is also one of the 64 characters
            // of the encoding and can occur again in the data.
            const auto encoded = text.fromFirstOccurrenceOf (".", false, false);
            ASSERT_TRUE (byteCount.containsOnly ("0123456789"));
            const auto bytes = byteCount.getLargeIntValue();
            // Each character holds 6 bits, rounded up, without padding: 44 bytes are 352 bits, and
            // (352 + 5) / 6 gives 59 characters.
            EXPECT_EQ (encoded.length(), (bytes * 8 + 5) / 6);
            EXPECT_TRUE (
                encoded.containsOnly (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"));

            juce::MemoryBlock wav;
            // Takes the whole text, including the count, since that is what sets the size of the
            // block.
            ASSERT_TRUE (wav.fromBase64Encoding (text));
            ASSERT_EQ ((juce::int64) wav.getSize(), bytes);

            // The bytes go through a real file so that the ordinary loader judges them, not code
            // that shares assumptions with the encoder.
            const auto decoded = folder.file ("decoded.wav");
            ASSERT_TRUE (decoded.replaceWithData (wav.getData(), wav.getSize()));
            const auto loaded = AudioFormatManagerEx::getInstance()->loadFile (decoded);
            ASSERT_TRUE (loaded.wasLoaded()) << loaded.error;
            EXPECT_EQ (loaded.sampleRate, part->getSampleRate());
            EXPECT_EQ (loaded.getNumChannels(), channels);
            EXPECT_EQ (loaded.bitsPerSample, bits);
            ASSERT_EQ (loaded.numFrames, 3000);

            // One step of the integer format, 1/32768 for 16 bits: the samples may be off by the
            // rounding of the format but by no more.
            const auto step = 1.0f / (float) (1 << (bits - 1));

            for (int c = 0; c < channels; ++c)
            {
                const auto* expected = part->getBuffer()->getReadPointer (c);
                const auto* actual = loaded.getReadPointer (c);
                float worst = 0.0f;

                // Keeps just the largest difference, so a bad channel gives one message and not
                // thousands.
                for (int i = 0; i < loaded.numFrames; ++i)
                    worst = juce::jmax (worst, std::abs (expected[i] - actual[i]));

                EXPECT_LE (worst, step) << "channel " << c;
            }
        }
    }
}

TEST_F (WaveDataTest, theReaderDeliversWhatTheWriterAsksForInBlocks)
{
    const auto signal = makeSignal (2, 5000);
    auto client = load ("r.wav", signal, 24);
    auto* part = client->getAudioDataPart();
    ASSERT_NE (part, nullptr);

    RecordingReader reader (*part);
    // The total length is counted in frames, not in samples of all channels: 5000 for two channels
    // of 5000.
    EXPECT_EQ (reader.getTotalLength(), 5000);

    juce::MemoryBlock wav;
    {
        // The scope ends the writer before the block is read. Its destructor completes the WAV
        // header and releases the stream, which then trims the block to the bytes written.
        juce::WavAudioFormat format;
        auto* out = new juce::MemoryOutputStream (wav, false);
        // On success the writer owns the stream. At 32 bits the JUCE WAV format stores floats, so
        // nothing is rounded and the samples can be compared exactly below.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, rate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSource (reader, 5000, 2048);
    }

    // 5000 = 2048 + 2048 + 904: the last block is shortened to what is left and not filled up with
    // silence.
    EXPECT_EQ (reader.blocks, juce::Array<int> ({2048, 2048, 904}));
    EXPECT_EQ (reader.getNextReadPosition(), 5000);

    const auto file = folder.file ("copy.wav");
    file.replaceWithData (wav.getData(), wav.getSize());
    const auto loaded = AudioFormatManagerEx::getInstance()->loadFile (file);
    ASSERT_EQ (loaded.numFrames, 5000);

    // Probes 11 frames per channel, from 0 to 4990. The step of 499 does not divide the block
    // size, so the frames fall at different places within the blocks.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5000; i += 499)
            EXPECT_EQ (loaded.getReadPointer (c)[i], part->getBuffer()->getSample (c, i)) << c << " " << i;
}

TEST_F (WaveDataTest, readsPastTheEndGiveSilenceAndOnlyExistingChannelsAreFilled)
{
    auto mono = load ("m.wav", makeSignal (1, 1000), 16);
    auto* part = mono->getAudioDataPart();
    ASSERT_NE (part, nullptr);

    AudioDataReader reader (*part);
    juce::AudioBuffer<float> out (3, 100);
    out.clear();
    out.applyGain (0.0f);

    // Fills the buffer with a value the reader would not deliver, so a sample it leaves untouched
    // shows up as 9 and is not mistaken for silence.
    for (int c = 0; c < 3; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 9.0f, 100);

    // Starts 50 frames before the end of 1000, so the first half of the block is signal and the
    // second half silence.
    reader.setNextReadPosition (950);
    reader.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, 100));
    // The position moves on by the full block even past the end: 950 + 100 = 1050.
    EXPECT_EQ (reader.getNextReadPosition(), 1050);

    const auto* samples = part->getBuffer()->getReadPointer (0);

    for (int i = 0; i < 100; ++i)
    {
        const auto expected = i < 50 ? samples[950 + i] : 0.0f;
        ASSERT_EQ (out.getSample (0, i), expected) << i;
        ASSERT_EQ (out.getSample (1, i), expected) << "a mono part reads as two equal channels, " << i;
        ASSERT_EQ (out.getSample (2, i), 0.0f) << "no third channel, " << i;
    }

    // Wholly past the end and with a start offset of 10: frames 10 to 29 become silent, and the
    // position advances by the 20 requested, not by the size of the buffer.
    reader.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 10, 20));
    EXPECT_EQ (reader.getNextReadPosition(), 1070);
    EXPECT_EQ (out.findMinMax (0, 10, 20), juce::Range<float>());

    reader.setNextReadPosition (-5);
    // A negative position is raised to 0, so no read can begin before the first sample.
    EXPECT_EQ (reader.getNextReadPosition(), 0);
}
