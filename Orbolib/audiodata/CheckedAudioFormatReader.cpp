#include "CheckedAudioFormatReader.h"
#include "DecodingReader.h"

namespace
{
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

    const bool ok = source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                         startSampleInFile, numSamples);

    if (usesFloatingPointData)
        for (int i = 0; i < numDestChannels; ++i)
            if (destChannels[i] != nullptr)
                zeroNonFinite (destChannels[i] + startOffsetInDestBuffer, numSamples);

    return ok;
}

juce::AudioChannelSet CheckedAudioFormatReader::getChannelLayout()
{
    return source->getChannelLayout();
}
