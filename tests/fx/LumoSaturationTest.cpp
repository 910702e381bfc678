#include "Orbolib/fx/LumoSaturation.h"
#include "Orbolib/fx/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double first (__m128d v)
{
    return _mm_cvtsd_f64 (v);
}
double second (__m128d v)
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
}
} // namespace

TEST (LumoSaturationTest, PadeFollowsTanhAndIsUnclamped)
{
    EXPECT_EQ (LumoSaturation::pade (0.0), 0.0);
    EXPECT_NEAR (LumoSaturation::pade (10.0), 1.0092, 1e-4);
    EXPECT_EQ (LumoSaturation::pade (-10.0), -LumoSaturation::pade (10.0));
    for (double y : {0.1, 0.5, 1.0, 2.0})
        EXPECT_NEAR (LumoSaturation::pade (y), std::tanh (y), 1e-4) << y;
    EXPECT_NEAR (LumoSaturation::pade (1.0e4) / 1.0e4, 1.0 / 28.0, 1e-4);
}

TEST (LumoSaturationTest, SilentCrestFollowerPassesTheInput)
{
    // Before any rate change the smoother's rise weight is 0, so its slow state stays 0: crest 0.
    Saturation member;
    const auto v = _mm_set_pd (-0.2, 0.3);
    const auto out = LumoSaturation::cell (member, v);
    EXPECT_EQ (first (out), 0.3);
    EXPECT_EQ (second (out), -0.2);

    const auto staged = LumoSaturation::stage (member, member, 100000.0, _mm_set_pd (0.0, 0.0));
    EXPECT_EQ (first (staged), 0.0);
    EXPECT_FALSE (std::isnan (second (staged)));
}

TEST (LumoSaturationTest, CrestStepRatio)
{
    OnePoleSmoother s;
    s.configure (0.0, 1.0, 1.0, 0.5); // fast follows at once, slow jumps up and halves back
    EXPECT_EQ (first (LumoSaturation::crestStep (s, _mm_set1_pd (0.0))), 0.0);
    EXPECT_NEAR (first (LumoSaturation::crestStep (s, _mm_set1_pd (4.0))), 1.0, 1e-12);
    // p falls to 1: slow = 0.5 x 1 + 0.5 x 4 = 2.5, ratio sqrt(1 / 2.5).
    EXPECT_NEAR (first (LumoSaturation::crestStep (s, _mm_set1_pd (1.0))), std::sqrt (1.0 / 2.5), 1e-12);
}

TEST (LumoSaturationTest, StageIsNearlyLinearAtOrdinaryLevelsAndSilenceGivesZero)
{
    Saturation m1, m2;
    for (auto* m : {&m1, &m2})
        m->processingRateChanged (44100.0);

    __m128d out = _mm_setzero_pd();
    for (int k = 0; k < 20000; ++k)
        out = LumoSaturation::stage (m1, m2, 100000.0, _mm_set_pd (-0.5, 0.5));
    EXPECT_NEAR (first (out), 0.5, 5e-3);
    EXPECT_NEAR (second (out), -0.5, 5e-3);

    // Zero input with non-zero smoother states gives zero.
    out = LumoSaturation::cell (m1, _mm_setzero_pd());
    EXPECT_EQ (first (out), 0.0);
    EXPECT_EQ (second (out), 0.0);
}
