#include "HalfBandState.h"

#include <algorithm>
#include <cmath>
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

/** The group delay in samples of one cascade of (a + z^-1) / (1 + a z^-1) sections at w radians. */
double cascadeDelay (const double (&c)[5], double w) noexcept
{
    double sum = 0.0;
    for (const double a : c)
        sum += (1.0 - a * a) / (1.0 + 2.0 * a * std::cos (w) + a * a);
    return sum;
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

double halfBandRoundTripDelay (int stages, double frequency, double baseRate) noexcept
{
    double delay = 0.0;

    for (int i = 0; i < stages; ++i)
    {
        // Stage i runs its high side at 2^(i + 1) x the base rate; its branches at half of that.
        const double scale = std::ldexp (1.0, i + 1);
        const double w = baseRate > 0.0 ? 2.0 * M_PI * frequency / (baseRate * scale) : 0.0;
        const double highRateFrames =
            cascadeDelay (coefficientsA, 2.0 * w) + cascadeDelay (coefficientsB, 2.0 * w) + 0.5;
        delay += 2.0 * highRateFrames / scale;
    }

    return delay;
}
