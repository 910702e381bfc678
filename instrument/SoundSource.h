#pragma once

#include <juce_core/juce_core.h>

#include <emmintrin.h>

class VoiceParameterSet;

/**
    The per-voice renderer of a layer's sound: started with every note of its voice, then asked
    for every slice until it reports that it has ended.
*/
class SoundSource
{
public:
    SoundSource() = default;
    virtual ~SoundSource();

    /** Writes exactly numFrames stereo pairs; true when the voice has ended. Here: silence, ended.
        Audio thread. */
    virtual bool render (__m128d* output, int numFrames) noexcept;

    /** Begins a note with the pad's voice parameters (may be null). Audio thread. */
    virtual void start (const VoiceParameterSet* parameters) noexcept { juce::ignoreUnused (parameters); }

    /** Lets go of everything held for the note; the voice calls it when it is reset. */
    virtual void reset() noexcept {}

    /** Sizes the per-frame buffers for slices of up to maxFrames frames. Message thread. */
    virtual void prepare (int maxFrames) { juce::ignoreUnused (maxFrames); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSource)
    JUCE_DECLARE_NON_COPYABLE (SoundSource)
};
