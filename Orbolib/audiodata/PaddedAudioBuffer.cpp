/*
 * Allocates spare frames before and after the audio and points the base buffer at the middle, so
 * normal use sees only the real frames. With 1000 frames and a pad of 4, storage holds 1008 and
 * sample 0 of the base is storage sample 4.
 */
#include "PaddedAudioBuffer.h"

#include <vector>

PaddedAudioBuffer::PaddedAudioBuffer (int channelCount, int frameCount, int pad)
    : storage (channelCount, frameCount + 2 * pad)
    , padding (pad)
{
    storage.clear();
    referToStorage();
}

PaddedAudioBuffer::PaddedAudioBuffer (juce::AudioBuffer<float>&& loaded, int frameCount, int pad)
    : storage (std::move (loaded))
    , padding (pad)
{
    // The loaded buffer must already include the padding at both ends; nothing is moved or cleared
    // here.
    jassert (storage.getNumSamples() == frameCount + 2 * pad);
    juce::ignoreUnused (frameCount);
    referToStorage();
}

void PaddedAudioBuffer::referToStorage()
{
    const auto channelCount = storage.getNumChannels();

    if (channelCount == 0)
        return;

    std::vector<float*> pointers ((size_t) channelCount);

    for (int c = 0; c < channelCount; ++c)
        pointers[(size_t) c] = storage.getWritePointer (c) + padding;

    // The base copies the pointer table; the samples stay in the storage.
    setDataToReferTo (pointers.data(), channelCount, juce::jmax (0, storage.getNumSamples() - 2 * padding));
}
