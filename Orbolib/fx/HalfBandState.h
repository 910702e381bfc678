#pragma once

#include "Orbolib/core/SSE2Buffer.h"

/**
    The state of one 2x half-band stage: two cascades (A and B) of five first-order allpass
    sections; per cascade its last input and the last output of each section. Zero when made.
*/
struct HalfBandState
{
    /** Zeroes both cascades. */
    void reset() noexcept;

    __m128d a[6] = {};
    __m128d b[6] = {};
};

/**
    Doubles the rate: out[2n] = A (in[n]), out[2n + 1] = B (in[n]). out's frame count must already
    be twice in's. Audio thread.
*/
void halfBandUpsample (const SSE2Buffer& in, SSE2Buffer& out, HalfBandState& state) noexcept;

/**
    Halves the rate: out[n] = (A (in[2n]) + B (in[2n - 1])) / 2, B's output being 0 before the
    first frame. out's frame count must already be in's halved (rounded down); an odd last input
    frame is dropped. Audio thread.
*/
void halfBandDownsample (const SSE2Buffer& in, SSE2Buffer& out, HalfBandState& state) noexcept;

/**
    The group delay in base-rate frames of a cascade of this many 2x stages, upsampling and then
    downsampling, at the frequency (Hz) for a base rate; a base rate of 0 gives the delay at DC.
    Exact: each direction's stage is 0.5 (A (z^2) + z^-1 B (z^2)), whose phase in the passband is
    the mean of its two allpass branches' phases.
*/
double halfBandRoundTripDelay (int stages, double frequency, double baseRate) noexcept;
