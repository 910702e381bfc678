#pragma once

#include "Orbolib/core/SSE2Buffer.h"

/**
    The noise elements' generator: one chaotic map per lane of a state pair, giving unipolar
    noise in [0, 1), so its mean is half the gain. The same seeds give the same sequence.
*/
class NoiseGenerator
{
public:
    /** Seeds a state pair: 200 / 11 in the first lane, 1900 / 99 in the second. */
    static void initState (__m128d& state) noexcept;

    /** Advances the state by one frame and returns its noise pair. */
    static __m128d next (__m128d& state) noexcept;

    /** Adds gain[k] x the next noise pair to every frame k in place; gain holds one linear value per frame.
     * Audio thread. */
    static void process (SSE2Buffer& frames, __m128d& state, const double* gain) noexcept;
};
