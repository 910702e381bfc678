#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A per-voice renderer of a modulation source, owned by the voice that asked for it. */
class ModulationSourceRenderer
{
public:
    virtual ~ModulationSourceRenderer() = default;

    /** The voice's note starts. Audio thread. */
    virtual void start() {}

    /** A second voice event; the envelope and LFO renderers ignore it. */
    virtual void retrigger() {}

    /** The voice's note is released. Audio thread. */
    virtual void release() {}

    /** Whether the renderer has nothing more to play. */
    virtual bool isFinished() const { return false; }

    /** Writes numSamples values into the source's per-voice buffer from startIndex; returns isFinished.
        The position information (may be null) is the host position of the block. Audio thread. */
    virtual bool render (int numSamples, int startIndex, const juce::AudioPlayHead::PositionInfo* position)
    {
        juce::ignoreUnused (numSamples, startIndex, position);
        return isFinished();
    }
};
