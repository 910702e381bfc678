#pragma once

#include "BiquadPeakEQCoeffs.h"

#include <emmintrin.h>

struct BandFilterState;

/**
    The detector voicing of the channel-strip compressor: one biquad history, never bound to a
    band, whose band values glide toward the selected band's. While they are on their way the
    coefficients are computed from the gliding values for the frame alone; once they have
    arrived the band's own coefficients serve, so a change of band never jumps.
*/
struct LumoVoicing
{
    /** The approach weight 44.1 / rate and its keep weight 1 - approach; a rate of 0 or less changes nothing.
     */
    static void setRate (BandFilterState& state, double rate) noexcept;

    /**
        Moves the state's band values one frame toward the band's and gives this frame's coefficients:
        the band's own once every value is within 1e-8 (the values then take the band's exactly),
        else those of the band's type at the moved values. Returns whether they were computed.
    */
    static bool glide (BandFilterState& state, const BiquadPeakEQCoeffs& band,
                       BiquadPeakEQCoeffs::Coefficients& coefficients) noexcept;

    /** One direct-form step on d in both lanes; shifts the history and returns the output. */
    static __m128d filter (BandFilterState& state, const BiquadPeakEQCoeffs::Coefficients& coefficients,
                           __m128d d) noexcept;

    /** glide, then filter: one frame of the voicing filter with band. */
    static __m128d process (BandFilterState& state, const BiquadPeakEQCoeffs& band, __m128d d) noexcept;
};
