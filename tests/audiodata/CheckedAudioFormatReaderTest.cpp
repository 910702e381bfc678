/*
 * Writes random audio with JUCE's own writers, then opens each file twice, through
 * AudioFormatManagerEx and through the plain JUCE format, and compares what both readers deliver.
 * JUCE's reader is the reference, so no expected samples are stored. Each file goes through the
 * same table of reads twice, once per float read function, and the first difference ends the test
 * with the format, offset, channel and frame.
 */
#include "Orbolib/audiodata/AudioFormatManagerEx.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
juce::File writeFile (juce::AudioFormat& format, const juce::File& file, int channels, int bits, int frames)
{
    // The seed depends only on the layout, for example 224 for 2 channels at 24 bits, so a failing
    // case gives the same samples again on the next run.
    std::mt19937 random ((unsigned) (channels * 100 + bits));
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (channels, frames);
    // Frame 7 is set to full scale, 1 on even channels and -1 on odd ones, because random values
    // would hardly ever reach the ends of the range.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, i == 7 ? (c % 2 == 0 ? 1.0f : -1.0f) : value (random));

    // A writer that is created owns the stream and deletes it; if none is created, the stream
    // still belongs to this function. The writer is destroyed on return, which completes the file
    // before a reader opens it.
    auto* out = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (out, 44100.0, (unsigned) channels, bits, {}, 0));
    if (writer == nullptr)
        delete out;
    else
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}
} // namespace

// The checked reader unpacks some WAV and AIFF sample formats itself (AIFF big-endian): every
// read, at any offset, into more or fewer channels than the file has, through JUCE's float read
// and through the reader's own, must give what JUCE's own reader gives, bit for bit.
TEST (CheckedAudioFormatReader, readsWavAndAiffLikeJucesReader)
{
    struct Case
    {
        const char* extension;
        int channels, bits;
    };

    const Case cases[] = {{".wav", 1, 24}, {".wav", 2, 24}, {".wav", 3, 24}, {".wav", 2, 16}, {".wav", 1, 16},
                          {".wav", 2, 32}, {".aif", 1, 24}, {".aif", 2, 24}, {".aif", 3, 24}, {".aif", 2, 16},
                          {".aif", 3, 16}, {".aif", 2, 8}};
    // An odd count: one channel at 24 bits makes 27003 bytes of samples, an odd size that WAV and
    // AIFF chunks follow with a pad byte.
    const int frames = 9001;

    struct Read
    {
        int start, length, destChannels;
    };

    // The last three reads leave the file: 8991 + 50 has 10 frames left and then silence, 9006
    // starts past the end, and -20 gives 20 silent frames before frames 0 to 39.
    const Read reads[] = {{0, frames, 2},       {0, 5000, 1},     {4321, 100, 4},
                          {frames - 10, 50, 2}, {frames + 5, 8, 3}, {-20, 60, 2}};

    for (const auto& c : cases)
    {
        // Declared before both readers, so they close their streams before the file is deleted.
        const juce::TemporaryFile temporary (c.extension);
        const bool isWav = juce::String (c.extension) == ".wav";
        std::unique_ptr<juce::AudioFormat> format (isWav ? (juce::AudioFormat*) new juce::WavAudioFormat()
                                                         : new juce::AiffAudioFormat());
        const auto file = writeFile (*format, temporary.getFile(), c.channels, c.bits, frames);

        auto checked = AudioFormatManagerEx::getInstance()->createReaderFor (file);
        std::unique_ptr<juce::AudioFormatReader> plain (
            format->createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (checked, nullptr);
        ASSERT_NE (plain, nullptr);
        ASSERT_EQ (checked->lengthInSamples, plain->lengthInSamples);

        for (const bool ownFloatRead : {false, true})
        {
            for (const auto& r : reads)
            {
                // Three spare frames lie ahead of the destination. They stay zero unless a reader
                // writes before its start, and they put the destination 12 bytes into the channel
                // instead of at its beginning.
                juce::AudioBuffer<float> ours (r.destChannels, r.length + 3);
                juce::AudioBuffer<float> theirs (r.destChannels, r.length + 3);
                ours.clear();
                theirs.clear();
                std::vector<float*> oursAt, theirsAt;
                for (int ch = 0; ch < r.destChannels; ++ch)
                {
                    oursAt.push_back (ours.getWritePointer (ch, 3));
                    theirsAt.push_back (theirs.getWritePointer (ch, 3));
                }

                const auto* at = oursAt.data();
                ASSERT_TRUE (ownFloatRead ? checked->readFloats (at, r.destChannels, r.start, r.length)
                                          : checked->read (at, r.destChannels, r.start, r.length));
                ASSERT_TRUE (plain->read (theirsAt.data(), r.destChannels, r.start, r.length));

                // Counts from 0 and not from 3, so the spare frames are compared too. Destination
                // channels beyond the file's must hold whatever JUCE's reader puts there.
                for (int ch = 0; ch < r.destChannels; ++ch)
                    for (int i = 0; i < r.length + 3; ++i)
                        ASSERT_EQ (ours.getSample (ch, i), theirs.getSample (ch, i))
                            << c.extension << ", " << c.channels << " channels, " << c.bits << " bits, "
                            << (ownFloatRead ? "own" : "JUCE's") << " float read from " << r.start
                            << ", channel " << ch << ", frame " << i;
            }
        }
    }
}
