#include "CheckedAudioFormatReader.h"
#include "DecodingReader.h"

#include <cstring>

namespace
{
constexpr int packedFrames = 4096; // frames unpacked at a time

// Works on the bits, so that it runs over integer lanes and cannot trap on a signalling NaN.
void zeroNonFinite (int* samples, int numSamples) noexcept
{
    constexpr juce::uint32 exponentMask = 0x7f800000;

    for (int i = 0; i < numSamples; ++i)
        if (((juce::uint32) samples[i] & exponentMask) == exponentMask)
            samples[i] = 0;
}
} // namespace

CheckedAudioFormatReader::CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> sourceToUse,
                                                    juce::int64 checkedLength, bool boundByFileSize)
    : juce::AudioFormatReader (nullptr, sourceToUse->getFormatName())
    , source (std::move (sourceToUse))
    , decoder (dynamic_cast<const DecodingReader*> (source.get()))
    , lengthBoundByFileSize (boundByFileSize)
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    lengthInSamples = juce::jmax ((juce::int64) 0, juce::jmin (source->lengthInSamples, checkedLength));
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
}

CheckedAudioFormatReader::CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> sourceToUse,
                                                    juce::int64 checkedLength, juce::InputStream& stream,
                                                    juce::int64 dataStart)
    : CheckedAudioFormatReader (std::move (sourceToUse), checkedLength, true)
{
    if (bitsPerSample == 24 && ! usesFloatingPointData && numChannels > 0)
    {
        packed24 = &stream;
        packedDataStart = dataStart;
        packedBytes.calloc ((size_t) packedFrames * numChannels * 3 + 1);
    }
}

CheckedAudioFormatReader::~CheckedAudioFormatReader() = default;

juce::int64 CheckedAudioFormatReader::getEndOfData() const noexcept
{
    if (decoder == nullptr)
        return lengthInSamples;

    const auto end = decoder->getEndOfData();
    return end < 0 ? -1 : juce::jmin (end, lengthInSamples);
}

bool CheckedAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels,
                                            int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                            int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    const bool ok = packed24 != nullptr
                        ? readPacked24 (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                        numSamples)
                        : source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples);

    if (usesFloatingPointData)
        for (int i = 0; i < numDestChannels; ++i)
            if (destChannels[i] != nullptr)
                zeroNonFinite (destChannels[i] + startOffsetInDestBuffer, numSamples);

    return ok;
}

// JUCE's reader goes through a converter that steps over every sample on its own; the same
// values (the 24 bits at the top of an int) come out of one pass per channel here.
bool CheckedAudioFormatReader::readPacked24 (int* const* destChannels, int numDestChannels,
                                             int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                             int numSamples)
{
    const int channels = (int) numChannels;
    const int frameBytes = 3 * channels;

    if (! packed24->setPosition (packedDataStart + startSampleInFile * frameBytes))
        return false;

    while (numSamples > 0)
    {
        const int frames = juce::jmin (numSamples, packedFrames);
        const int wanted = frames * frameBytes;
        const int got = packed24->read (packedBytes.get(), wanted);

        // Like JUCE's reader: bytes the stream does not give read as silence.
        if (got < wanted)
            std::memset (packedBytes.get() + juce::jmax (0, got), 0, (size_t) (wanted - juce::jmax (0, got)));

        for (int c = 0; c < numDestChannels; ++c)
        {
            int* dest = destChannels[c];

            if (dest == nullptr)
                continue;

            dest += startOffsetInDestBuffer;

            if (c >= channels)
            {
                std::memset (dest, 0, sizeof (int) * (size_t) frames);
                continue;
            }

            const juce::uint8* b = packedBytes.get() + 3 * c;

            // Four bytes at a time, the fourth shifted out: the block has one spare byte at its end.
            for (int i = 0; i < frames; ++i, b += frameBytes)
            {
                juce::uint32 word;
                std::memcpy (&word, b, sizeof (word));
                dest[i] = (int) (juce::ByteOrder::swapIfBigEndian (word) << 8);
            }
        }

        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }

    return true;
}

juce::AudioChannelSet CheckedAudioFormatReader::getChannelLayout()
{
    return source->getChannelLayout();
}
