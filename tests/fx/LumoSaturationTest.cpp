/*
 * Checks saturation and voicing arithmetic frame by frame, on __m128d pairs with one signal in
 * each lane. The saturation functions keep their memory in the Saturation or OnePoleSmoother
 * object handed to them, so results depend on what that object has seen before. The voicing
 * functions keep theirs in a BandFilterState, whose three values glide toward those of an EQBand.
 * While they move, coefficients are recomputed for each frame; once they arrive, the band's own
 * take over. The band has to be prepared and the state given its rate before frames are processed.
 */
#include "Orbolib/fx/LumoSaturation.h"
#include "Orbolib/fx/BandFilterState.h"
#include "Orbolib/fx/EQBand.h"
#include "Orbolib/fx/LumoVoicing.h"
#include "Orbolib/fx/Saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
double first (__m128d v)
{
    return _mm_cvtsd_f64 (v);
}
// _mm_cvtsd_f64 reads the lower lane alone, so the upper one is copied down first.
double second (__m128d v)
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
}
} // namespace

TEST (LumoSaturationTest, PadeFollowsTanhAndIsUnclamped)
{
    EXPECT_EQ (LumoSaturation::pade (0.0), 0.0);
    // The result may exceed 1, which tanh never does.
    EXPECT_NEAR (LumoSaturation::pade (10.0), 1.0092, 1e-4);
    EXPECT_EQ (LumoSaturation::pade (-10.0), -LumoSaturation::pade (10.0));
    for (double y : {0.1, 0.5, 1.0, 2.0})
        EXPECT_NEAR (LumoSaturation::pade (y), std::tanh (y), 1e-4) << y;
    // Far out the curve rises as a straight line of slope 1/28: an input of 10000 gives about 357,
    // where tanh would stay at 1.
    EXPECT_NEAR (LumoSaturation::pade (1.0e4) / 1.0e4, 1.0 / 28.0, 1e-4);
}

TEST (LumoSaturationTest, SilentCrestFollowerPassesTheInput)
{
    // Before any rate change the smoother's rise weight is 0, so its slow state stays 0: crest 0.
    Saturation member;
    // _mm_set_pd takes the upper lane first, so 0.3 is the first lane and -0.2 the second.
    const auto v = _mm_set_pd (-0.2, 0.3);
    const auto out = LumoSaturation::cell (member, v);
    EXPECT_EQ (first (out), 0.3);
    EXPECT_EQ (second (out), -0.2);

    // Zero input on zero smoother state is where a ratio could become 0 / 0, hence the explicit
    // NaN check.
    const auto staged = LumoSaturation::stage (member, member, 100000.0, _mm_set_pd (0.0, 0.0));
    EXPECT_EQ (first (staged), 0.0);
    EXPECT_FALSE (std::isnan (second (staged)));
}

TEST (LumoSaturationTest, CrestStepRatio)
{
    OnePoleSmoother s;
    s.configure (0.0, 1.0, 1.0, 0.5); // fast follows at once, slow jumps up and halves back
    EXPECT_EQ (first (LumoSaturation::crestStep (s, _mm_set1_pd (0.0))), 0.0);
    // Both followers jump to 4, so the ratio is sqrt (4 / 4) = 1.
    EXPECT_NEAR (first (LumoSaturation::crestStep (s, _mm_set1_pd (4.0))), 1.0, 1e-12);
    // p falls to 1: slow = 0.5 x 1 + 0.5 x 4 = 2.5, ratio sqrt(1 / 2.5).
    EXPECT_NEAR (first (LumoSaturation::crestStep (s, _mm_set1_pd (1.0))), std::sqrt (1.0 / 2.5), 1e-12);
}

TEST (LumoSaturationTest, StageIsNearlyLinearAtOrdinaryLevelsAndSilenceGivesZero)
{
    Saturation m1, m2;
    // The rate change gives the smoothers a rise weight. Without it this would be the pass-through
    // case tested above.
    for (auto* m : {&m1, &m2})
        m->processingRateChanged (44100.0);

    __m128d out = _mm_setzero_pd();
    // 20000 frames are about 0.45 s at 44.1 kHz, time for the smoothers to settle on the constant.
    // Only the last output is judged.
    for (int k = 0; k < 20000; ++k)
        out = LumoSaturation::stage (m1, m2, 100000.0, _mm_set_pd (-0.5, 0.5));
    EXPECT_NEAR (first (out), 0.5, 5e-3);
    EXPECT_NEAR (second (out), -0.5, 5e-3);

    // Zero input with non-zero smoother states gives zero.
    out = LumoSaturation::cell (m1, _mm_setzero_pd());
    EXPECT_EQ (first (out), 0.0);
    EXPECT_EQ (second (out), 0.0);
}

//==============================================================================
namespace
{
// The classic voicing band of the channel-strip compressor, prepared at 44.1 kHz.
void makeClassic (EQBand& band)
{
    // Equal limits pin the frequency at 6 kHz, whatever the parameter's own position is.
    band.setFrequencyRange (6000.0, 6000.0);
    band.setWidth (-0.3333);
    band.setBandType (4);
    band.prepare (0, 44100.0);
}

bool sameCoefficients (const BiquadPeakEQCoeffs::Coefficients& a, const BiquadPeakEQCoeffs::Coefficients& b)
{
    // Exact comparison on purpose: a second formula that agrees only within rounding would not
    // count as the same function.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

__m128d testSignal (int k)
{
    // Depends on k alone, so the same frame can be computed again for a second path. The lanes
    // differ, which would expose a mix-up between them.
    return _mm_set_pd (0.7 * std::sin (0.37 * k) - 0.2 * std::cos (1.9 * k),
                       std::sin (0.11 * k) * std::cos (2.3 * k));
}
} // namespace

TEST (LumoVoicingTest, TheBandsOwnRecalculationUsesTheSharedCoefficientFunction)
{
    for (int type = 0; type <= 7; ++type)
    {
        SCOPED_TRACE (type);
        EQBand band;
        band.setBandType (type);
        band.setGain (0.4);
        band.setWidth (0.2);
        band.setFrequency (0.6);
        band.prepare (0, 48000.0);
        const auto k = BiquadPeakEQCoeffs::coefficientsFor (band.getBandType(), band.getAngularFrequency(),
                                                            band.getAmplitudeFactor(), band.getWidthValue());
        EXPECT_TRUE (sameCoefficients (k, band.getCoefficients()));
        // A b0 other than 1 shows that a filter was computed, so the equality above does not
        // merely compare two pass-through sets.
        EXPECT_NE (band.getCoefficients().b0, 1.0);
    }
    // Type 9 lies outside the tested types 0 to 7 and yields the default coefficients.
    const auto none = BiquadPeakEQCoeffs::coefficientsFor (9, 0.5, 1.0, 1.0);
    EXPECT_TRUE (sameCoefficients (none, BiquadPeakEQCoeffs::Coefficients()));
}

TEST (LumoVoicingTest, FromZeroTheCoefficientsAreRecomputedUntilArrivalThenTheBandsOwnServe)
{
    EQBand band;
    makeClassic (band);
    BandFilterState state;
    EXPECT_EQ (state.band, nullptr);
    EXPECT_EQ (state.angularFrequency, 0.0);
    EXPECT_EQ (state.amplitudeFactor, 0.0);
    EXPECT_EQ (state.widthValue, 0.0);
    LumoVoicing::setRate (state, 44100.0);
    EXPECT_DOUBLE_EQ (state.approach, 0.001);
    EXPECT_DOUBLE_EQ (state.keep, 0.999);

    // The glide the filter must follow, computed here on its own.
    double w = 0.0, a = 0.0, b = 0.0;
    int recomputed = 0;
    bool arrived = false;
    for (int k = 0; k < 40000; ++k)
    {
        BiquadPeakEQCoeffs::Coefficients used;
        // The result is true while the values still move and the coefficients were computed from
        // them, false once the band's own were handed out.
        const bool computed = LumoVoicing::glide (state, band, used);
        if (!computed)
        {
            arrived = true;
            ASSERT_TRUE (sameCoefficients (used, band.getCoefficients())) << k;
            // Arrival is a snap: the last small distance is closed at once, so the values equal
            // the band's exactly.
            ASSERT_EQ (state.angularFrequency, band.getAngularFrequency());
            ASSERT_EQ (state.amplitudeFactor, band.getAmplitudeFactor());
            ASSERT_EQ (state.widthValue, band.getWidthValue());
            continue;
        }
        // Once arrived the band's own coefficients serve for good.
        ASSERT_FALSE (arrived) << k;
        ++recomputed;
        // One step of a one-pole glide. Starting from 0 it covers about 63 % of the way in 1000
        // frames.
        a = 0.001 * band.getAmplitudeFactor() + 0.999 * a;
        w = 0.001 * band.getAngularFrequency() + 0.999 * w;
        b = 0.001 * band.getWidthValue() + 0.999 * b;
        ASSERT_NEAR (state.angularFrequency, w, 1e-12);
        // Uses the state's own values instead of w, a and b, which match within 1e-12 and would
        // not give bit-equal coefficients.
        const auto expected = BiquadPeakEQCoeffs::coefficientsFor (4, state.angularFrequency,
                                                                   state.amplitudeFactor, state.widthValue);
        ASSERT_TRUE (sameCoefficients (used, expected)) << k;
    }
    // The estimate below comes to about 19179 frames, so the 40000 of the loop leave ample room.
    EXPECT_TRUE (arrived);
    // The widest value, Q about 2.154, needs ln (1e-8 / 2.154) / ln (0.999) frames to come within 1e-8.
    const int needed = (int)std::ceil (std::log (1e-8 / band.getWidthValue()) / std::log (0.999));
    EXPECT_NEAR (recomputed, needed, 2);
}

TEST (LumoVoicingTest, ArrivedValuesGiveTheBandsOwnBiquadOnTheSameHistory)
{
    EQBand band;
    makeClassic (band);
    BandFilterState state;
    LumoVoicing::setRate (state, 44100.0);

    // Glide in with a signal, so the history is not empty when the comparison starts.
    int k = 0;
    // k lives outside the loop because the comparison continues the signal where the glide-in
    // stops.
    for (; k < 25000; ++k)
        LumoVoicing::process (state, band, testSignal (k));
    BiquadPeakEQCoeffs::Coefficients used;
    ASSERT_FALSE (LumoVoicing::glide (state, band, used));

    // Copying the history gives both paths the same past while each goes on to advance its own.
    __m128d bandState[5];
    bandState[0] = *state.x1;
    bandState[1] = *state.x2;
    bandState[2] = *state.y1;
    bandState[3] = *state.y2;
    bandState[4] = _mm_setzero_pd();

    SSE2Buffer block (512);
    for (int i = 0; i < 512; ++i)
        block[i] = testSignal (k + i);
    // Works in place: the block now holds the band's output, so the loop below computes the input
    // again.
    band.processStereoFrames (block, bandState);

    for (int i = 0; i < 512; ++i)
    {
        const auto y = LumoVoicing::process (state, band, testSignal (k + i));
        ASSERT_EQ (first (y), first (block[i])) << i;
        ASSERT_EQ (second (y), second (block[i])) << i;
        ASSERT_EQ (first (*state.y0), first (y));
        ASSERT_EQ (second (*state.x0), second (testSignal (k + i)));
    }
}

TEST (LumoVoicingTest, AnotherBandGlidesOnFromTheSameHistoryWithoutAJump)
{
    EQBand classic, soft;
    makeClassic (classic);
    soft.setFrequencyRange (6000.0, 6000.0);
    soft.setWidth (0.0);
    soft.setBandType (0);
    // Asks for more than the parameter accepts; it keeps its maximum of 1, as checked below.
    soft.setGain (3.5);
    soft.prepare (0, 44100.0);
    EXPECT_EQ (soft.getGain().getValue(), 1.0);

    BandFilterState state;
    LumoVoicing::setRate (state, 44100.0);
    // A slow sine well below both corners: classic passes it, soft too, so the output is continuous.
    auto in = [] (int k) { return _mm_set1_pd (std::sin (0.01 * k)); };
    int k = 0;
    __m128d last = _mm_setzero_pd();
    for (; k < 25000; ++k)
        last = LumoVoicing::process (state, classic, in (k));

    BiquadPeakEQCoeffs::Coefficients used;
    double largestStep = 0.0;
    // last still holds the final output under the classic band, so the first step measured is the
    // one across the switch.
    for (int i = 0; i < 2000; ++i, ++k)
    {
        const auto y = LumoVoicing::process (state, soft, in (k));
        largestStep = std::max (largestStep, std::abs (first (y) - first (last)));
        last = y;
    }
    // The input moves by at most 0.01 per frame, so the limit allows twice its steepest slope and
    // no audible jump.
    EXPECT_LT (largestStep, 0.02);
    // 2000 frames are too few to arrive: of the width difference of about 1.154 some 13.5 % is
    // still left.
    EXPECT_TRUE (LumoVoicing::glide (state, soft, used));
}
