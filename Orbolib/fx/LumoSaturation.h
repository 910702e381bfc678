#pragma once

#include "OnePoleSmoother.h"

#include <emmintrin.h>

class Saturation;

/**
    The saturation pieces of the channel-strip compressor: the crest step of a smoother and the
    asymmetric, level-dependent saturation cell, two of which sit between a division and a
    multiplication by the headroom. The state lives in the caller's Saturation members.
*/
struct LumoSaturation
{
    /** Advances the smoother's fast and slow states by p (per lane, p >= 0); the crest ratio, 0 on a silent
     * slow state. */
    static __m128d crestStep (OnePoleSmoother& smoother, __m128d p) noexcept;

    /** The [7/6] Pade form of tanh, unclamped (it grows like y / 28 for large |y|). */
    static double pade (double y) noexcept;

    /** One cell on v, with the state of member; a lane whose crest ratio is 0 or whose factor is not finite
     * passes v. */
    static __m128d cell (Saturation& member, __m128d v) noexcept;

    /** x / headroom through both cells, times headroom. */
    static __m128d stage (Saturation& first, Saturation& second, double headroom, __m128d x) noexcept;
};
