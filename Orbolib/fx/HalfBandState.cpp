#include "HalfBandState.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr double coefficientsA[5] = {0.0514576, 0.359787, 0.672548, 0.859088, 0.954021};
constexpr double coefficientsB[5] = {0.186219, 0.529951, 0.781026, 0.914182, 0.985475};

/**
    One step of a cascade of y = a (x - y_prev) + x_prev sections; s[0] is the cascade's last
    input and s[k] the last output of section k, which is also the last input of section k + 1.
*/
inline __m128d runCascade (const double (&c)[5], __m128d* s, __m128d x) noexcept
{
    for (int k = 0; k < 5; ++k)
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (c[k]), _mm_sub_pd (x, s[k + 1])), s[k]);
        s[k] = x;
        x = y;
    }

    s[5] = x;
    return x;
}
} // namespace

void HalfBandState::reset() noexcept
{
    std::fill (std::begin (a), std::end (a), _mm_setzero_pd());
    std::fill (std::begin (b), std::end (b), _mm_setzero_pd());
}

void halfBandUpsample (const SSE2Buffer& in, SSE2Buffer& out, HalfBandState& state) noexcept
{
    const int frames = std::min (in.getSize(), out.getSize() / 2);
    const __m128d* source = in.getData();
    __m128d* target = out.getData();

    for (int n = 0; n < frames; ++n)
    {
        const __m128d x = source[n];
        target[2 * n] = runCascade (coefficientsA, state.a, x);
        target[2 * n + 1] = runCascade (coefficientsB, state.b, x);
    }
}

void halfBandDownsample (const SSE2Buffer& in, SSE2Buffer& out, HalfBandState& state) noexcept
{
    // Each cascade runs at the low rate on its own phase (A the even frames, B the odd ones);
    // advancing both on every frame would leave the signal unfiltered and aliased.
    const int frames = std::min (out.getSize(), in.getSize() / 2);
    const __m128d* source = in.getData();
    __m128d* target = out.getData();
    const __m128d half = _mm_set1_pd (0.5);

    for (int n = 0; n < frames; ++n)
    {
        const __m128d yA = runCascade (coefficientsA, state.a, source[2 * n]);
        target[n] = _mm_mul_pd (half, _mm_add_pd (yA, state.b[5]));
        runCascade (coefficientsB, state.b, source[2 * n + 1]);
    }
}
