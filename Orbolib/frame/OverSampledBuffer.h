#pragma once

#include "MultiClientAudioSampleBuffer.h"

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The per-node work buffer for oversampled rendering; nothing sizes or fills it yet. */
class OverSampledBuffer : public MultiClientAudioSampleBuffer<float>
{
public:
    struct WorkBuffer
    {
        SSE2Buffer frames;
    };

    OverSampledBuffer() = default;
    ~OverSampledBuffer() override;

    int getFactor() const noexcept { return factor; }

private:
    int factor = 1;
    juce::AudioBuffer<float> firstWork{1, 0};
    juce::AudioBuffer<float> secondWork{1, 0};
    juce::OwnedArray<WorkBuffer> firstWorkList;
    juce::OwnedArray<WorkBuffer> secondWorkList;
};
