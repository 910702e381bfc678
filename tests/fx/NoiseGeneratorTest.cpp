/*
 * Checks the two-lane sequence of NoiseGenerator: its start values, its first outputs and the way
 * process adds it to a signal. The caller holds the state, so a second state stepped with next
 * predicts what process must have added to each frame. Both states have to start from initState
 * for the sequences to match.
 */
#include "Orbolib/fx/NoiseGenerator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
double lane (const __m128d& v, int l)
{
    // _mm_store_pd needs a target aligned to 16 bytes.
    alignas (16) double d[2];
    _mm_store_pd (d, v);
    return d[l];
}
} // namespace

TEST (NoiseGenerator, firstValuesFromTheSeeds)
{
    __m128d state;
    NoiseGenerator::initState (state);
    EXPECT_DOUBLE_EQ (lane (state, 0), 200.0 / 11.0);
    EXPECT_DOUBLE_EQ (lane (state, 1), 1900.0 / 99.0);

    const double expected[3][2] = {
        {0.334710743802, 0.907305377002}, {0.082875145145, 0.604056375112}, {0.119499475176, 0.461541366837}};

    for (const auto& pair : expected)
    {
        const __m128d noise = NoiseGenerator::next (state);
        EXPECT_NEAR (lane (noise, 0), pair[0], 1e-12);
        EXPECT_NEAR (lane (noise, 1), pair[1], 1e-12);
    }
}

TEST (NoiseGenerator, addsTheGainCurveTimesTheNoiseAndCarriesItsState)
{
    const int n = 64;
    // The gain differs from frame to frame, so reading a wrong entry shows: frame 0 gets 0.001 and
    // frame 32, the first of the second block, gets 0.033.
    std::vector<double> gain ((size_t) n);
    for (int k = 0; k < n; ++k)
        gain[(size_t) k] = 0.001 * (k + 1);

    SSE2Buffer frames (n);
    // _mm_set_pd takes the high lane first, so lane 0 holds 0.25 and lane 1 holds -0.5.
    for (int k = 0; k < n; ++k)
        frames[k] = _mm_set_pd (-0.5, 0.25);

    __m128d state, reference;
    NoiseGenerator::initState (state);
    NoiseGenerator::initState (reference);

    // Two blocks in a row continue the sequence of one.
    SSE2Buffer firstHalf (n / 2), secondHalf (n / 2);
    std::memcpy (firstHalf.getData(), frames.getData(), sizeof (__m128d) * n / 2);
    std::memcpy (secondHalf.getData(), frames.getData() + n / 2, sizeof (__m128d) * n / 2);
    NoiseGenerator::process (firstHalf, state, gain.data());
    NoiseGenerator::process (secondHalf, state, gain.data() + n / 2);

    for (int k = 0; k < n; ++k)
    {
        const __m128d noise = NoiseGenerator::next (reference);
        const __m128d& frame = k < n / 2 ? firstHalf[k] : secondHalf[k - n / 2];

        for (int l = 0; l < 2; ++l)
        {
            ASSERT_GE (lane (noise, l), 0.0);
            ASSERT_LT (lane (noise, l), 1.0);
            EXPECT_DOUBLE_EQ (lane (frame, l), (l == 0 ? 0.25 : -0.5) + gain[(size_t) k] * lane (noise, l))
                << "frame " << k << " lane " << l;
        }
    }

    // Exact equality: process must advance the state by one step per frame, here 64 in total.
    EXPECT_EQ (lane (state, 0), lane (reference, 0));
    EXPECT_EQ (lane (state, 1), lane (reference, 1));
}

TEST (NoiseGenerator, freshStatesGiveEqualSequences)
{
    __m128d a, b;
    NoiseGenerator::initState (a);
    NoiseGenerator::initState (b);

    for (int k = 0; k < 1000; ++k)
    {
        const __m128d x = NoiseGenerator::next (a);
        const __m128d y = NoiseGenerator::next (b);
        ASSERT_EQ (lane (x, 0), lane (y, 0)) << k;
        ASSERT_EQ (lane (x, 1), lane (y, 1)) << k;
    }
}
