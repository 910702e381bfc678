#include "LumoSaturation.h"

#include "Saturation.h"

#include <cmath>

namespace
{
struct Lanes
{
    explicit Lanes (__m128d v) noexcept { _mm_storeu_pd (d, v); }
    __m128d get() const noexcept { return _mm_loadu_pd (d); }
    double d[2];
};
} // namespace

__m128d LumoSaturation::crestStep (OnePoleSmoother& smoother, __m128d p) noexcept
{
    Lanes in (p), sw (smoother.getStateWeight()), iw (smoother.getInputWeight()),
        fast (smoother.getFastState()), slow (smoother.getSlowState()), r (_mm_setzero_pd());
    for (int l = 0; l < 2; ++l)
    {
        fast.d[l] = sw.d[l] * fast.d[l] + iw.d[l] * in.d[l];
        const double k = in.d[l] <= slow.d[l] ? smoother.getFallWeight() : smoother.getRiseWeight();
        slow.d[l] = k * in.d[l] + (1.0 - k) * slow.d[l];
        const double root = std::sqrt (slow.d[l]);
        r.d[l] = root == 0.0 ? 0.0 : std::sqrt (fast.d[l]) / root;
    }
    smoother.getFastState() = fast.get();
    smoother.getSlowState() = slow.get();
    return r.get();
}

double LumoSaturation::pade (double y) noexcept
{
    const double y2 = y * y;
    const double y4 = y2 * y2;
    const double y6 = y4 * y2;
    return y * (135135.0 + 17325.0 * y2 + 378.0 * y4 + y6) /
           (135135.0 + 62370.0 * y2 + 3150.0 * y4 + 28.0 * y6);
}

__m128d LumoSaturation::cell (Saturation& member, __m128d v) noexcept
{
    Lanes in (v), sw (member.getStateWeight()), iw (member.getInputWeight()), s1 (member.getFilterState (0));
    double a[2];
    double m[2];
    for (int l = 0; l < 2; ++l)
    {
        const double u = 0.2 * in.d[l] + 0.8 * in.d[1 - l];
        a[l] = std::abs (u);
        s1.d[l] = sw.d[l] * s1.d[l] + iw.d[l] * 10.0 * a[l];
        m[l] = in.d[l] > 0.0 ? 250.0 / (250.0 * s1.d[l] + 1.0) : 1.0;
    }
    member.getFilterState (0) = s1.get();

    const double p0 = a[0] + 1e-200, p1 = a[1] + 1e-200;
    Lanes r (crestStep (member.getSmoother(), _mm_set_pd (p1 * p1, p0 * p0)));

    Lanes out (v);
    for (int l = 0; l < 2; ++l)
    {
        const double k = m[l] / r.d[l];
        // A silent crest follower gives no factor: the lane passes unchanged.
        if (r.d[l] == 0.0 || !std::isfinite (k))
            continue;
        const double y = in.d[l] * k;
        const double y2 = y * y;
        const double y4 = y2 * y2;
        const double y6 = y4 * y2;
        out.d[l] = y * (135135.0 + 17325.0 * y2 + 378.0 * y4 + y6) /
                   ((135135.0 + 62370.0 * y2 + 3150.0 * y4 + 28.0 * y6) * k);
    }
    return out.get();
}

__m128d LumoSaturation::stage (Saturation& first, Saturation& second, double headroom, __m128d x) noexcept
{
    const __m128d h = _mm_set1_pd (headroom);
    __m128d v = _mm_div_pd (x, h);
    v = cell (first, v);
    v = cell (second, v);
    return _mm_mul_pd (v, h);
}
