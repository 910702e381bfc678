#include "Orbolib/audiodata/AudioFormatManagerEx.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
juce::File writeWav (const juce::File& file, int channels, int bits, int frames)
{
    std::mt19937 random ((unsigned) (channels * 100 + bits));
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, i == 7 ? (c % 2 == 0 ? 1.0f : -1.0f) : value (random));

    juce::WavAudioFormat wav;
    auto* out = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, 44100.0, (unsigned) channels,
                                                                          bits, {}, 0));
    if (writer == nullptr)
        delete out;
    else
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}
} // namespace

// The checked reader unpacks some WAV sample formats itself: every read, at any offset, into
// more or fewer channels than the file has, must give what JUCE's own reader gives.
TEST (CheckedAudioFormatReader, readsWavLikeJucesReader)
{
    struct Case
    {
        int channels, bits;
    };

    const Case cases[] = {{1, 24}, {2, 24}, {3, 24}, {2, 16}, {2, 32}};
    const int frames = 9001;

    struct Read
    {
        int start, length, destChannels;
    };

    const Read reads[] = {{0, frames, 2}, {0, 5000, 1}, {4321, 100, 4}, {frames - 10, 50, 2}, {frames + 5, 8, 3}};

    for (const auto& c : cases)
    {
        const juce::TemporaryFile temporary (".wav");
        const auto file = writeWav (temporary.getFile(), c.channels, c.bits, frames);

        auto checked = AudioFormatManagerEx::getInstance()->createReaderFor (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> plain (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (checked, nullptr);
        ASSERT_NE (plain, nullptr);
        ASSERT_EQ (checked->lengthInSamples, plain->lengthInSamples);

        for (const auto& r : reads)
        {
            juce::AudioBuffer<float> ours (r.destChannels, r.length + 3), theirs (r.destChannels, r.length + 3);
            ours.clear();
            theirs.clear();
            std::vector<float*> oursAt, theirsAt;
            for (int ch = 0; ch < r.destChannels; ++ch)
            {
                oursAt.push_back (ours.getWritePointer (ch, 3));
                theirsAt.push_back (theirs.getWritePointer (ch, 3));
            }

            ASSERT_TRUE (checked->read (oursAt.data(), r.destChannels, r.start, r.length));
            ASSERT_TRUE (plain->read (theirsAt.data(), r.destChannels, r.start, r.length));

            for (int ch = 0; ch < r.destChannels; ++ch)
                for (int i = 0; i < r.length + 3; ++i)
                    ASSERT_EQ (ours.getSample (ch, i), theirs.getSample (ch, i))
                        << c.channels << " channels, " << c.bits << " bits, read from " << r.start << ", channel "
                        << ch << ", frame " << i;
        }
    }
}
