#pragma once

#include "MultiFXChainElement.h"

#include "Orbolib/core/DBParameter.h"

/** Adds a low-level unipolar noise, "gain" x the generator, to its input. State: one pair. */
class Noise : public MultiFXChainElement
{
public:
    Noise();
    ~Noise() override;

    /** Seeds the generator pair. */
    void initState (__m128d* state) override;

    /** Adds the gain curve x the noise to every frame. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    DBParameter& getGain() { return *gain; }

private:
    DBParameter* gain = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Noise)
};
