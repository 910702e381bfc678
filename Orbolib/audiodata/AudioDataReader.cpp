/*
 * Copies what lies between a clamped int position and the end of the part's data into each block
 * and fills the rest with silence. The part's buffer is looked up anew for each block, so a part
 * that is not loaded yet simply yields silence.
 */
#include "AudioDataReader.h"
#include "AudioDataPart.h"

#include <limits>

AudioDataReader::AudioDataReader (AudioDataPart& p)
    : part (p)
{
}

juce::int64 AudioDataReader::getTotalLength() const
{
    return (juce::int64) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), part.getLength());
}

void AudioDataReader::setNextReadPosition (juce::int64 newPosition)
{
    position =
        (int) juce::jlimit ((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), newPosition);
}

void AudioDataReader::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer == nullptr || info.numSamples <= 0)
        return;

    auto& out = *info.buffer;
    const auto outputs = out.getNumChannels();
    int copied = 0;

    {
        // Held from the pointer lookup to the last copy, since the buffer may change as soon as
        // the lock is free.
        const juce::ScopedLock sl (part.getBufferLock());

        if (auto* data = part.getBuffer(); data != nullptr && data->getNumChannels() > 0)
        {
            // Only what lies inside the data is copied, whatever the position says.
            const auto available = data->getNumSamples();
            const auto start = juce::jmin (position, available);
            // With 1000 frames, position 900 and a block of 512, 100 frames are copied and the
            // other 412 cleared below. A position past the end makes start equal available, so
            // nothing is copied.
            copied = juce::jmin (available - start, info.numSamples);

            if (copied > 0)
            {
                for (int c = 0; c < outputs; ++c)
                {
                    const auto source = c == 1 && data->getNumChannels() == 1 ? 0 : c;

                    if (source < data->getNumChannels())
                        out.copyFrom (c, info.startSample, *data, source, start, copied);
                    else
                        out.clear (c, info.startSample, copied);
                }
            }
            else
            {
                copied = 0;
            }
        }
    }

    // Without a buffer copied is still 0, and the whole block is cleared.
    if (copied < info.numSamples)
        for (int c = 0; c < outputs; ++c)
            out.clear (c, info.startSample + copied, info.numSamples - copied);

    // Every block advances by its full length; past the int range the position stays at its end.
    position = (int) juce::jmin ((juce::int64) position + info.numSamples,
                                 (juce::int64) std::numeric_limits<int>::max());
}
