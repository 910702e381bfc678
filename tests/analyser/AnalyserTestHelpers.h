#pragma once

#include "Orbolib/analyser/StereoAnalyzer.h"
#include "Orbolib/analyser/StereoAnalyzerRenderer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

namespace analyserTest
{
/** A block of n frames: channel 0 (left) and channel 1 (right) from the two functions of the frame index. */
inline juce::AudioBuffer<float> stereoBlock (int n, const std::function<float (int)>& left,
                                             const std::function<float (int)>& right)
{
    juce::AudioBuffer<float> block (2, n);
    for (int i = 0; i < n; ++i)
    {
        block.setSample (0, i, left (i));
        block.setSample (1, i, right (i));
    }
    return block;
}

/** cos (2 pi k i / n) times the amplitude, with a phase in radians. */
inline std::function<float (int)> tone (int k, int n, double amplitude = 1.0, double phase = 0.0)
{
    return [=] (int i) { return (float) (amplitude * std::cos (2.0 * juce::MathConstants<double>::pi * k * i / n + phase)); };
}

inline std::function<float (int)> silence()
{
    return [] (int) { return 0.0f; };
}

/** Pushes a float block straight into the analyser, packed as the taps pack it. */
inline void pushBlock (StereoAnalyzer& analyser, const juce::AudioBuffer<float>& block)
{
    SSE2Buffer frames (block.getNumSamples());
    for (int i = 0; i < block.getNumSamples(); ++i)
        frames[i] = _mm_set_pd (block.getSample (0, i), block.getSample (block.getNumChannels() > 1 ? 1 : 0, i));
    analyser.pushSamples (frames);
}
} // namespace analyserTest
