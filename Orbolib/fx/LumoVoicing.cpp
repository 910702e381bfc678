/*
 * Runs a peak biquad over a stereo signal one frame at a time while its band values chase those of
 * the chosen band. A frame glides first and filters second, so it is filtered with the
 * coefficients just worked out for it. What lasts between frames sits in the caller's
 * BandFilterState, whose glide weights come from setRate.
 */
#include "LumoVoicing.h"
#include "BandFilterState.h"

#include <cmath>

void LumoVoicing::setRate (BandFilterState& state, double rate) noexcept
{
    // Written as a negation so that a NaN rate is turned away too.
    if (!(rate > 0.0))
        return;

    // The weight shrinks as the rate grows, so the glide takes the same time: 0.001 a frame at
    // 44100 Hz, 0.0005 at 88200 Hz.
    state.approach = 44.1 / rate;
    state.keep = 1.0 - state.approach;
}

bool LumoVoicing::glide (BandFilterState& state, const BiquadPeakEQCoeffs& band,
                         BiquadPeakEQCoeffs::Coefficients& coefficients) noexcept
{
    const double w = band.getAngularFrequency();
    const double a = band.getAmplitudeFactor();
    const double b = band.getWidthValue();

    // The weighted approach only shrinks the distance, so without this snap the coefficients would
    // be recomputed long after any audible change.
    if (std::abs (state.angularFrequency - w) <= 1e-8 && std::abs (state.amplitudeFactor - a) <= 1e-8 &&
        std::abs (state.widthValue - b) <= 1e-8)
    {
        state.angularFrequency = w;
        state.amplitudeFactor = a;
        state.widthValue = b;
        coefficients = band.getCoefficients();
        return false;
    }

    const double g = state.approach, keep = state.keep;
    state.amplitudeFactor = g * a + keep * state.amplitudeFactor;
    state.angularFrequency = g * w + keep * state.angularFrequency;
    state.widthValue = g * b + keep * state.widthValue;
    coefficients = BiquadPeakEQCoeffs::coefficientsFor (band.getBandType(), state.angularFrequency,
                                                        state.amplitudeFactor, state.widthValue);
    return true;
}

__m128d LumoVoicing::filter (BandFilterState& state, const BiquadPeakEQCoeffs::Coefficients& k,
                             __m128d d) noexcept
{
    // The same order of operations as the band's own loop, so arrived values give its output exactly.
    const __m128d ff = _mm_add_pd (
        _mm_add_pd (_mm_mul_pd (_mm_set1_pd (k.b2), *state.x2), _mm_mul_pd (_mm_set1_pd (k.b1), *state.x1)),
        _mm_mul_pd (_mm_set1_pd (k.b0), d));
    const __m128d fb =
        _mm_add_pd (_mm_mul_pd (_mm_set1_pd (k.a2), *state.y2), _mm_mul_pd (_mm_set1_pd (k.a1), *state.y1));
    // Uses the old history; below, x2 and y2 must take x1 and y1 before those are overwritten.
    const __m128d y = _mm_sub_pd (ff, fb);

    *state.x0 = d;
    *state.y0 = y;
    *state.x2 = *state.x1;
    *state.x1 = d;
    *state.y2 = *state.y1;
    *state.y1 = y;
    return y;
}

__m128d LumoVoicing::process (BandFilterState& state, const BiquadPeakEQCoeffs& band, __m128d d) noexcept
{
    BiquadPeakEQCoeffs::Coefficients k;
    glide (state, band, k);
    return filter (state, k, d);
}
