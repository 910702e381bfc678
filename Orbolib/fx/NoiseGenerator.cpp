/*
 * Turns a state pair into a repeatable noise sequence, each frame computed from the state the
 * previous one left, and mixes it into a block.
 */
#include "NoiseGenerator.h"

#include <cmath>

namespace
{
inline double step (double s) noexcept
{
    // From s = 0, b is 361, the halfway value 180.5 and the fraction kept 0.5.
    const double b = (19.0 + s) * (19.0 + s);
    s = (s - b) * 0.5 + b;
    return s - std::trunc (s);
}
} // namespace

void NoiseGenerator::initState (__m128d& state) noexcept
{
    state = _mm_set_pd (1900.0 / 99.0, 200.0 / 11.0);
}

__m128d NoiseGenerator::next (__m128d& state) noexcept
{
    alignas (16) double s[2];
    _mm_store_pd (s, state);
    state = _mm_set_pd (step (s[1]), step (s[0]));
    return state;
}

void NoiseGenerator::process (SSE2Buffer& frames, __m128d& state, const double* gain) noexcept
{
    auto* data = frames.getData();

    for (int k = 0; k < frames.getSize(); ++k)
        data[k] = _mm_add_pd (data[k], _mm_mul_pd (_mm_set1_pd (gain[k]), next (state)));
}
