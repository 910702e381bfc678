/*
 * Saturates a stereo pair softly: stage() scales by the headroom and runs two cells in series, and
 * each cell drives a tanh-like curve with a factor made from crestStep() and a level follower. The
 * states advance by one frame per call and sit in the caller's members, so calls must follow the
 * order of the frames.
 */
#include "LumoSaturation.h"

#include "Saturation.h"

#include <cmath>

__m128d LumoSaturation::crestStep (OnePoleSmoother& smoother, __m128d p) noexcept
{
    // Both lanes at once: the same operations per lane as a scalar loop, so the same results.
    __m128d& fast = smoother.getFastState();
    __m128d& slow = smoother.getSlowState();
    fast =
        _mm_add_pd (_mm_mul_pd (smoother.getStateWeight(), fast), _mm_mul_pd (smoother.getInputWeight(), p));

    // An equal p counts as falling, which makes no difference, because slow then stays at p with
    // either weight.
    const __m128d falling = _mm_cmple_pd (p, slow);
    const __m128d k = _mm_or_pd (_mm_and_pd (falling, _mm_set1_pd (smoother.getFallWeight())),
                                 _mm_andnot_pd (falling, _mm_set1_pd (smoother.getRiseWeight())));
    slow = _mm_add_pd (_mm_mul_pd (k, p), _mm_mul_pd (_mm_sub_pd (_mm_set1_pd (1.0), k), slow));

    const __m128d root = _mm_sqrt_pd (slow);
    // At a zero root the division gives infinity or NaN; the mask turns that lane into 0, which
    // cell() tests for.
    const __m128d silent = _mm_cmpeq_pd (root, _mm_setzero_pd());
    return _mm_andnot_pd (silent, _mm_div_pd (_mm_sqrt_pd (fast), root));
}

double LumoSaturation::pade (double y) noexcept
{
    const double y2 = y * y;
    const double y4 = y2 * y2;
    const double y6 = y4 * y2;
    // At y = 1 this is 152839 / 200683, about 0.7616, as tanh gives.
    return y * (135135.0 + 17325.0 * y2 + 378.0 * y4 + y6) /
           (135135.0 + 62370.0 * y2 + 3150.0 * y4 + 28.0 * y6);
}

__m128d LumoSaturation::cell (Saturation& member, __m128d v) noexcept
{
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d swapped = _mm_shuffle_pd (v, v, 1);
    // The level comes mostly from the other lane: v = (1, 0) gives u = (0.2, 0.8).
    const __m128d u = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (0.2), v), _mm_mul_pd (_mm_set1_pd (0.8), swapped));
    const __m128d a = _mm_andnot_pd (_mm_set1_pd (-0.0), u);

    __m128d& s1 = member.getFilterState (0);
    s1 = _mm_add_pd (_mm_mul_pd (member.getStateWeight(), s1),
                     _mm_mul_pd (_mm_mul_pd (member.getInputWeight(), _mm_set1_pd (10.0)), a));

    // Only the positive half-wave gets the level-dependent factor.
    const __m128d positive = _mm_cmpgt_pd (v, _mm_setzero_pd());
    // s1 = 0 gives 250 and s1 = 1 about 0.996, so the drive of positive half-waves falls as the
    // level rises.
    const __m128d level =
        _mm_div_pd (_mm_set1_pd (250.0), _mm_add_pd (_mm_mul_pd (_mm_set1_pd (250.0), s1), one));
    const __m128d m = _mm_or_pd (_mm_and_pd (positive, level), _mm_andnot_pd (positive, one));

    const __m128d floor = _mm_add_pd (a, _mm_set1_pd (1e-200));
    const __m128d r = crestStep (member.getSmoother(), _mm_mul_pd (floor, floor));

    const __m128d k = _mm_div_pd (m, r);
    const __m128d y = _mm_mul_pd (v, k);
    const __m128d y2 = _mm_mul_pd (y, y);
    const __m128d y4 = _mm_mul_pd (y2, y2);
    const __m128d y6 = _mm_mul_pd (y4, y2);
    const __m128d numerator =
        _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_set1_pd (135135.0), _mm_mul_pd (_mm_set1_pd (17325.0), y2)),
                                _mm_mul_pd (_mm_set1_pd (378.0), y4)),
                    y6);
    const __m128d denominator =
        _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_set1_pd (135135.0), _mm_mul_pd (_mm_set1_pd (62370.0), y2)),
                                _mm_mul_pd (_mm_set1_pd (3150.0), y4)),
                    _mm_mul_pd (_mm_set1_pd (28.0), y6));
    // Dividing by k undoes the drive, so a small v comes out nearly unchanged and k sets where the
    // curve bends.
    const __m128d out = _mm_div_pd (_mm_mul_pd (y, numerator), _mm_mul_pd (denominator, k));

    // A silent crest follower gives no factor: the lane passes unchanged. k - k is 0 only for a finite k.
    const __m128d usable =
        _mm_and_pd (_mm_cmpneq_pd (r, _mm_setzero_pd()), _mm_cmpeq_pd (_mm_sub_pd (k, k), _mm_setzero_pd()));
    return _mm_or_pd (_mm_and_pd (usable, out), _mm_andnot_pd (usable, v));
}

__m128d LumoSaturation::stage (Saturation& first, Saturation& second, double headroom, __m128d x) noexcept
{
    const __m128d h = _mm_set1_pd (headroom);
    // A larger headroom moves the bend of the curve to higher levels; it must not be 0.
    __m128d v = _mm_div_pd (x, h);
    v = cell (first, v);
    v = cell (second, v);
    return _mm_mul_pd (v, h);
}
