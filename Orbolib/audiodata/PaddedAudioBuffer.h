#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A buffer of channels x samples whose channels lie inside a larger owned block with zeroed padding
    before and after each of them, so that an interpolating reader may look a few frames past
    either end without bounds checks.
*/
class PaddedAudioBuffer : public juce::AudioBuffer<float>
{
public:
    /** A cleared buffer with zeroed padding. */
    PaddedAudioBuffer (int channelCount, int frameCount, int paddingFrames);

    /** Takes over storage laid out as padding, frames, padding per channel; the paddings
        must be zero. */
    PaddedAudioBuffer (juce::AudioBuffer<float>&& loadedStorage, int frameCount, int paddingFrames);

    int getPadding() const noexcept { return padding; }

private:
    void referToStorage();

    juce::AudioBuffer<float> storage;
    int padding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaddedAudioBuffer)
};
