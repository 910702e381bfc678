/*
 * Serves reads at arbitrary positions from a decoder that delivers blocks in order. A read copies
 * what the reservoir holds of the wanted frames; when the next frame lies outside it, the decoder
 * is moved if necessary and decodes another block. The reservoir's range, the decoder's position
 * and the end of the data persist between calls, so consecutive reads continue without a seek.
 */
#include "DecodingReader.h"

#include <cstring>

DecodingReader::DecodingReader (juce::InputStream* in, const juce::String& format)
    : juce::AudioFormatReader (in, format)
{
}

DecodingReader::~DecodingReader() = default;

void DecodingReader::ensureReservoir (int frames)
{
    // A resize drops the old contents, so a decoder calls this before it writes a block.
    if (reservoir.getNumChannels() != (int)numChannels || reservoir.getNumSamples() < frames)
        reservoir.setSize ((int)numChannels, frames, false, true, true);
}

bool DecodingReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    int done = 0;

    while (done < numSamples)
    {
        const auto position = startSampleInFile + done;

        if (position >= reservoirStart && position < reservoirStart + reservoirFrames)
        {
            // With reservoirStart 4096, 1024 frames held and position 5000, from is 904 and at
            // most 120 frames are copied; the loop then goes on at 5120, outside the reservoir.
            const auto from = (int)(position - reservoirStart);
            const auto n = juce::jmin (numSamples - done, reservoirFrames - from);

            for (int c = 0; c < numDestChannels; ++c)
            {
                if (auto* dest = destChannels[c]; dest != nullptr)
                {
                    dest += startOffsetInDestBuffer + done;

                    if (c < reservoir.getNumChannels())
                        std::memcpy (dest, reservoir.getReadPointer (c, from), (size_t)n * sizeof (int));
                    else
                        std::memset (dest, 0, (size_t)n * sizeof (int));
                }
            }

            done += n;
            continue;
        }

        if (endOfData >= 0 && position >= endOfData)
            break;

        if (position != decoderPosition)
        {
            // Seeking may itself decode into the reservoir, as libFLAC's does, so the old range
            // stops counting first.
            reservoirFrames = 0;

            if (!seekDecoder (position))
            {
                decoderPosition = -1;
                break;
            }

            decoderPosition = position;
        }

        const auto n = decodeNext();

        if (n <= 0)
        {
            endOfData = decoderPosition;
            reservoirFrames = 0;
            break;
        }

        reservoirStart = decoderPosition;
        reservoirFrames = n;
        decoderPosition += n;
    }

    if (done < numSamples)
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::memset (destChannels[c] + startOffsetInDestBuffer + done, 0,
                             (size_t)(numSamples - done) * sizeof (int));

    return true;
}
