/*
 * Tests the filters behind oversampling from the bottom up: the Kaiser-windowed low-pass design,
 * the PolyphaseFIR that runs those taps in both directions, and the half-band pair for factor 2.
 * Most signals carry different content in the two lanes, so that mixed-up lanes show. The filters
 * keep history between calls, so several tests feed one signal in blocks of uneven length and
 * compare it with a single pass or with a plain convolution. Measurements on sines start only
 * after the filter has settled.
 */
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "Orbolib/fx/HalfBandState.h"
#include "Orbolib/fx/KaiserLowPass.h"
#include "Orbolib/fx/PolyphaseFIR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
// Delay in base-rate frames of interpolation and decimation together; each direction contributes
// 24.
constexpr int latency = 48;

// The lanes are interleaved, so a frame f occupies doubles 2f and 2f + 1.
void set (SSE2Buffer& b, int frame, double firstLane, double secondLane)
{
    b.getDoubles()[2 * frame] = firstLane;
    b.getDoubles()[2 * frame + 1] = secondLane;
}

// Frequencies are in cycles per frame of this buffer, so a caller has to scale them to the rate
// the buffer stands for.
SSE2Buffer sines (int n, double cyclesFirst, double cyclesSecond)
{
    SSE2Buffer b (n);
    for (int i = 0; i < n; ++i)
        set (b, i, std::sin (2.0 * M_PI * cyclesFirst * i), std::sin (2.0 * M_PI * cyclesSecond * i));
    return b;
}

/** sqrt 2 x RMS of one lane over frames [from, to): the amplitude of a sine. */
double amplitude (const SSE2Buffer& b, int l, int from, int to)
{
    // A sine of amplitude A has a mean square of A * A / 2, hence the factor 2. Whatever else is
    // in the lane counts too, so leftover aliases raise the result.
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += lane (b, i, l) * lane (b, i, l);
    return std::sqrt (2.0 * sum / (to - from));
}

/** The amplitude of one frequency in one lane over a window of whole periods. */
double amplitudeAt (const SSE2Buffer& b, int l, double cycles, int from, int to)
{
    // Correlating with cosine and sine makes the result independent of the phase, so the filter's
    // delay does not matter. Other tones that also complete whole periods in the window cancel
    // out.
    double re = 0.0, im = 0.0;
    for (int i = from; i < to; ++i)
    {
        re += lane (b, i, l) * std::cos (2.0 * M_PI * cycles * i);
        im += lane (b, i, l) * std::sin (2.0 * M_PI * cycles * i);
    }
    return 2.0 * std::hypot (re, im) / (to - from);
}

/** The taps an oversampler designs for a factor and a base rate. */
std::vector<double> designFor (int factor, double baseRate)
{
    // A symmetric filter of 48 x factor + 1 taps delays by 24 x factor high-rate frames, which is
    // 24 base frames at any factor. Factor 2 gives 97 taps, factor 4 gives 193.
    std::vector<double> taps ((size_t)(latency * factor + 1));
    designKaiserLowPass (taps.data(), (int)taps.size(), 43000.0, factor * baseRate, 10.0);
    return taps;
}

PolyphaseFIR makeFIR (int factor, double baseRate)
{
    const auto taps = designFor (factor, baseRate);
    return PolyphaseFIR ((int)taps.size(), factor, taps.data(), 1.0);
}
} // namespace

TEST (KaiserLowPass, designsTheOversamplersFilters)
{
    struct Case
    {
        int factor;
        double baseRate;
        size_t taps;
        double centre;
    };

    for (const auto& c :
         {Case{2, 44100.0, 97, 0.4875283446712018}, Case{4, 48000.0, 193, 0.22395833333333334}})
    {
        // The centre tap is 43000 divided by the high rate, and the window leaves it unchanged:
        // 43000 / 88200 = 0.48753 and 43000 / 192000 = 0.22396.
        const auto taps = designFor (c.factor, c.baseRate);
        ASSERT_EQ (taps.size(), c.taps);
        EXPECT_DOUBLE_EQ (taps[c.taps / 2], c.centre) << "x" << c.factor;

        for (size_t j = 0; j < c.taps / 2; ++j)
            EXPECT_EQ (taps[j], taps[c.taps - 1 - j]) << "symmetric, tap " << j;

        // The sum of the taps is the gain at DC. The tolerance is tighter than the distance from
        // 1, so taps normalised to a sum of exactly 1 would fail.
        if (c.factor == 2)
            EXPECT_NEAR (std::accumulate (taps.begin(), taps.end(), 0.0), 1.0000006, 5e-8);
    }
}

TEST (KaiserLowPass, windowFollowsTheBesselFunction)
{
    const double beta = 10.0;
    // Starting from 2.0 rather than 1.0 shows that the window multiplies the values already there.
    std::vector<double> values (5, 2.0);
    applyKaiserWindow (values.data(), 5, beta);

    // At offset x from the centre the window is I0(beta * sqrt(1 - x * x)) / I0(beta). The five
    // points lie at x = -1, -0.5, 0, 0.5 and 1, so index 1 uses sqrt(0.75), and index 0 uses I0(0)
    // = 1.
    const double norm = std::cyl_bessel_i (0.0, beta);
    EXPECT_NEAR (values[0] / 2.0, 1.0 / norm, 1e-5 / norm);
    EXPECT_NEAR (values[1] / 2.0, std::cyl_bessel_i (0.0, beta * std::sqrt (0.75)) / norm, 1e-5);
    EXPECT_DOUBLE_EQ (values[2], 2.0);
    EXPECT_DOUBLE_EQ (values[3], values[1]);
    EXPECT_DOUBLE_EQ (values[4], values[0]);
}

TEST (KaiserLowPass, mirrorPutsTheCentreInTheMiddle)
{
    // The first three entries are the half filter, centre first. The result is written in place,
    // so the array needs room for 2 * 3 - 1 = 5 values.
    std::vector<double> filter{3.0, 2.0, 1.0, 0.0, 0.0};
    mirrorHalfFilter (filter.data(), 3);
    EXPECT_EQ (filter, (std::vector<double>{1.0, 2.0, 3.0, 2.0, 1.0}));
}

TEST (PolyphaseFIR, impulseComesBackAfterTheLatencyAtEveryFactor)
{
    for (int factor : {2, 3, 4, 8})
    {
        auto fir = makeFIR (factor, 44100.0);
        // The two passes together spread the impulse over base frames 0 to 96, so 160 frames hold
        // the whole response and the sum below is complete.
        const int n = 160;
        SSE2Buffer in (n), up (n * factor), down (n);
        for (int i = 0; i < n; ++i)
            set (in, i, i == 0 ? 1.0 : 0.0, i == 0 ? -0.5 : 0.0);

        fir.interpolate (in, up);
        fir.decimate (up, down);

        for (int l = 0; l < 2; ++l)
        {
            int peak = 0;
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
            {
                sum += lane (down, i, l);
                // Magnitudes are compared because the peak in lane 1 is negative.
                if (std::abs (lane (down, i, l)) > std::abs (lane (down, peak, l)))
                    peak = i;
            }

            EXPECT_EQ (peak, latency) << "x" << factor << " lane " << l;
            EXPECT_NEAR (sum, l == 0 ? 1.0 : -0.5, 1e-5) << "x" << factor << " lane " << l;
        }
    }
}

TEST (PolyphaseFIR, passbandSineComesThroughEachDirectionDelayed)
{
    const double baseRate = 44100.0;
    const double cycles = 1000.0 / baseRate;

    for (int factor : {2, 4})
    {
        auto fir = makeFIR (factor, baseRate);
        const int n = 1000;
        const auto in = sines (n, cycles, 2.0 * cycles);
        SSE2Buffer up (n * factor), down (n);

        fir.interpolate (in, up);
        fir.decimate (up, down);

        // One direction delays by 48 high-rate frames at factor 2 and by 96 at factor 4. The check
        // starts at twice that, where the taps no longer reach back before the first input frame.
        const int upDelay = latency / 2 * factor;
        double upError = 0.0, downError = 0.0;

        for (int i = 2 * upDelay; i < n * factor; ++i)
        {
            // The time in base frames that high-rate frame i shows: at factor 4, frame 192 gives
            // (192 - 96) / 4 = 24.
            const double t = (double)(i - upDelay) / factor;
            upError = std::max (upError, std::abs (lane (up, i, 0) - std::sin (2.0 * M_PI * cycles * t)));
            upError = std::max (upError, std::abs (lane (up, i, 1) - std::sin (4.0 * M_PI * cycles * t)));
        }

        // Both directions together reach back 96 base frames, so earlier output still contains the
        // start from silence.
        for (int i = 2 * latency; i < n; ++i)
        {
            downError = std::max (downError, std::abs (lane (down, i, 0) - lane (in, i - latency, 0)));
            downError = std::max (downError, std::abs (lane (down, i, 1) - lane (in, i - latency, 1)));
        }

        EXPECT_LT (upError, 1e-4) << "x" << factor << " interpolation";
        EXPECT_LT (downError, 1e-4) << "x" << factor << " interpolation and decimation";
    }
}

// The kept frames must come from behind the previous block, whatever its length.
TEST (PolyphaseFIR, blocksOfChangingLengthGiveTheSameResultAsOneBlock)
{
    const int factor = 4;
    // The lengths must add up to n. Blocks of 1, 5 and 37 are shorter than the 48 base frames the
    // taps reach back, so the history has to span several blocks.
    const int blocks[] = {1, 37, 128, 5, 200, 129};
    const int n = 500;
    const auto in = noiseBlock (n, 5u);

    auto whole = makeFIR (factor, 48000.0);
    SSE2Buffer wholeUp (n * factor), wholeDown (n);
    whole.interpolate (in, wholeUp);
    whole.decimate (wholeUp, wholeDown);

    auto pieces = makeFIR (factor, 48000.0);
    int start = 0;

    for (int length : blocks)
    {
        SSE2Buffer block (length), up (length * factor), down (length);
        std::memcpy (block.getData(), in.getData() + start, sizeof (__m128d) * (size_t)length);

        pieces.interpolate (block, up);
        pieces.decimate (up, down);

        // Exact equality, not a tolerance: where a block ends may not change even the rounding of
        // a frame.
        for (int i = 0; i < length * factor; ++i)
            for (int l = 0; l < 2; ++l)
                ASSERT_EQ (lane (up, i, l), lane (wholeUp, start * factor + i, l))
                    << "interpolated frame " << start * factor + i;

        for (int i = 0; i < length; ++i)
            for (int l = 0; l < 2; ++l)
                ASSERT_EQ (lane (down, i, l), lane (wholeDown, start + i, l))
                    << "decimated frame " << start + i;

        start += length;
    }
}

namespace
{
/** Both lanes of in through a plain causal convolution with taps x gain, in zero history. */
std::vector<std::vector<double>> convolve (const std::vector<std::vector<double>>& in, const std::vector<double>& taps,
                                           double gain)
{
    std::vector<std::vector<double>> out (2, std::vector<double> (in[0].size(), 0.0));
    // Input before the first frame counts as zero, so t stops at n. This also keeps n - t from
    // wrapping around, since both are unsigned.
    for (int l = 0; l < 2; ++l)
        for (size_t n = 0; n < in[l].size(); ++n)
            for (size_t t = 0; t < taps.size() && t <= n; ++t)
                out[(size_t)l][n] += gain * taps[t] * in[(size_t)l][n - t];
    return out;
}
} // namespace

// The polyphase sums in any order must agree with zero-stuffing, filtering and dropping frames
// done the plain way, over blocks of odd and changing lengths.
TEST (PolyphaseFIR, matchesPlainConvolutionAtEveryFactor)
{
    struct Case
    {
        int factor;
        double gain;
    };

    // The last case shows how the gain enters each direction: with gain 0.5 at factor 4,
    // interpolation scales by 2 and decimation by 0.5.
    const Case cases[] = {{2, 1.0}, {3, 1.0}, {4, 1.0}, {8, 1.0}, {16, 1.0}, {4, 0.5}};
    const int blocks[] = {203, 1, 77, 16};
    const int n = std::accumulate (std::begin (blocks), std::end (blocks), 0);

    for (const auto& c : cases)
    {
        const auto taps = designFor (c.factor, 44100.0);
        PolyphaseFIR fir ((int)taps.size(), c.factor, taps.data(), c.gain);
        const auto in = noiseBlock (n, (unsigned)c.factor);

        std::vector<std::vector<double>> stuffed (2, std::vector<double> ((size_t)(n * c.factor), 0.0));
        for (int i = 0; i < n; ++i)
            for (int l = 0; l < 2; ++l)
                stuffed[(size_t)l][(size_t)(i * c.factor)] = lane (in, i, l);

        // Zero-stuffing leaves one frame in every c.factor filled, which divides the passband
        // level by the factor; the extra gain restores it.
        const auto expectedUp = convolve (stuffed, taps, c.gain * c.factor);

        SSE2Buffer up (n * c.factor), down (n);
        int start = 0;
        for (int length : blocks)
        {
            SSE2Buffer block (length), blockUp (length * c.factor), blockDown (length);
            std::memcpy (block.getData(), in.getData() + start, sizeof (__m128d) * (size_t)length);
            fir.interpolate (block, blockUp);
            fir.decimate (blockUp, blockDown);
            std::memcpy (up.getData() + start * c.factor, blockUp.getData(),
                         sizeof (__m128d) * (size_t)(length * c.factor));
            std::memcpy (down.getData() + start, blockDown.getData(), sizeof (__m128d) * (size_t)length);
            start += length;
        }

        // The reference decimation takes the output of fir, not expectedUp, so an interpolation
        // error is not reported again as a decimation error.
        std::vector<std::vector<double>> upLanes (2, std::vector<double> ((size_t)(n * c.factor)));
        for (int i = 0; i < n * c.factor; ++i)
            for (int l = 0; l < 2; ++l)
                upLanes[(size_t)l][(size_t)i] = lane (up, i, l);

        const auto filteredDown = convolve (upLanes, taps, c.gain);

        for (int l = 0; l < 2; ++l)
        {
            // The products may be added in a different order than in convolve, so rounding can
            // differ and a tolerance is needed.
            for (int i = 0; i < n * c.factor; ++i)
                ASSERT_NEAR (lane (up, i, l), expectedUp[(size_t)l][(size_t)i], 1e-12)
                    << "x" << c.factor << " gain " << c.gain << " lane " << l << " interpolated frame " << i;

            // Decimation keeps high-rate frames 0, factor, 2 x factor and so on; a different phase
            // would fail here.
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (lane (down, i, l), filteredDown[(size_t)l][(size_t)(i * c.factor)], 1e-12)
                    << "x" << c.factor << " gain " << c.gain << " lane " << l << " decimated frame " << i;
        }
    }
}

TEST (PolyphaseFIR, reservedHistoriesAllocateNothing)
{
    auto fir = makeFIR (8, 44100.0);
    fir.reserve (256);
    const auto in = noiseBlock (256, 9u);
    SSE2Buffer up (256 * 8), down (256);

    // The buffers and the noise exist before the counter, so that only the two filter calls are
    // counted. The reserved 256 matches the block length at the base rate.
    AllocationCounter counter;
    fir.interpolate (in, up);
    fir.decimate (up, down);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (PolyphaseFIR, withoutTapsWritesSilence)
{
    PolyphaseFIR fir;
    const auto in = noiseBlock (8, 1u);
    // Filled with noise first, so that a decimate that returned without writing would be noticed.
    SSE2Buffer out = noiseBlock (8, 2u);

    fir.decimate (in, out);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (lane (out, i, 0), 0.0);
}

TEST (HalfBand, upsampledSineHasNoImage)
{
    // 0.2 cycles per base frame is 0.1 per high-rate frame; its image lies at 0.4.
    const int n = 6000;
    const auto in = sines (n, 0.2, 0.05);
    SSE2Buffer out (2 * n);
    HalfBandState state;

    halfBandUpsample (in, out, state);

    // The window skips the settling time and holds whole periods of each measured tone: 800 at
    // 0.1, 3200 at 0.4, 200 at 0.025 and 3800 at 0.475.
    const int from = 4000, to = 2 * n;
    EXPECT_NEAR (amplitudeAt (out, 0, 0.1, from, to), 1.0, 1e-3);
    EXPECT_LT (amplitudeAt (out, 0, 0.4, from, to), 1e-4) << "image above -80 dB";
    EXPECT_NEAR (amplitudeAt (out, 1, 0.025, from, to), 1.0, 1e-3);
    EXPECT_LT (amplitudeAt (out, 1, 0.475, from, to), 1e-4) << "image above -80 dB";
}

TEST (HalfBand, downsamplingKeepsThePassbandAndRemovesWhatWouldAlias)
{
    struct Case
    {
        double cycles; // per high-rate frame
        bool passes;
    };

    // Each lane gets its own frequency, from opposite ends, so a lane mix-up shows too.
    const Case cases[] = {{0.05, true}, {0.2, true}, {0.3, false}, {0.4, false}};
    const int n = 16000;

    // The output can hold tones up to 0.25 cycles per high-rate frame. A tone at 0.2 becomes 0.4
    // per output frame, but one at 0.3 would fold onto 0.4 as well, so it must be filtered out
    // before frames are dropped.
    for (size_t c = 0; c < 4; ++c)
    {
        const Case& first = cases[c];
        const Case& second = cases[3 - c];
        const auto in = sines (n, first.cycles, second.cycles);
        SSE2Buffer out (n / 2);
        HalfBandState state;

        halfBandDownsample (in, out, state);

        const int from = 2000, to = n / 2;
        for (int l = 0; l < 2; ++l)
        {
            const Case& expected = l == 0 ? first : second;
            const double a = amplitude (out, l, from, to);

            if (expected.passes)
                EXPECT_NEAR (a, 1.0, 1e-3) << expected.cycles << " cycles, lane " << l;
            else
                EXPECT_LT (a, 1e-4) << expected.cycles << " cycles, lane " << l << " above -80 dB";
        }
    }
}

TEST (HalfBand, oddFrameCountDropsTheLastFrame)
{
    const auto in = noiseBlock (9, 4u);
    SSE2Buffer even (8);
    std::memcpy (even.getData(), in.getData(), sizeof (__m128d) * 8);

    HalfBandState oddState, evenState;
    SSE2Buffer oddOut (4), evenOut (4);
    halfBandDownsample (in, oddOut, oddState);
    halfBandDownsample (even, evenOut, evenState);

    EXPECT_EQ (std::memcmp (oddOut.getData(), evenOut.getData(), sizeof (__m128d) * 4), 0);

    // The dropped frame must not have reached the state either.
    const auto next = noiseBlock (8, 6u);
    halfBandDownsample (next, oddOut, oddState);
    halfBandDownsample (next, evenOut, evenState);

    EXPECT_EQ (std::memcmp (oddOut.getData(), evenOut.getData(), sizeof (__m128d) * 4), 0);
}

TEST (HalfBand, resetStartsFromSilence)
{
    const auto in = noiseBlock (64, 8u);
    SSE2Buffer used (128), fresh (128);
    HalfBandState state, newState;

    // The first pass gives reset something to clear. The second overwrites used, so the comparison
    // sees only what came after the reset.
    halfBandUpsample (in, used, state);
    state.reset();
    halfBandUpsample (in, used, state);
    halfBandUpsample (in, fresh, newState);

    EXPECT_EQ (std::memcmp (used.getData(), fresh.getData(), sizeof (__m128d) * 128), 0);
}
