#include "PolyphaseFIR.h"

#include <algorithm>
#include <cstring>

namespace
{
// The standard calls take no null pointers, not even for 0 frames.
void clearFrames (__m128d* frames, int count) noexcept
{
    if (count > 0)
        std::memset (frames, 0, sizeof (__m128d) * (size_t) count);
}

void moveFrames (__m128d* target, const __m128d* source, int count) noexcept
{
    if (count > 0)
        std::memmove (target, source, sizeof (__m128d) * (size_t) count);
}

/**
    N dot products of one coefficient run with N runs of frames, the j-th starting at
    frames + j x frameStep, written to target[j x targetStep]. One load of a coefficient serves
    all N, and the N sums are independent chains, so the adds no longer wait on each other. Each
    sum still adds its products in tap order, so every N gives the same result to the bit.
*/
template <int N>
inline void dotProducts (const __m128d* frames, int frameStep, const __m128d* c, int length,
                         __m128d scale, __m128d* target, int targetStep) noexcept
{
    __m128d sum[(size_t) N];

#pragma GCC unroll 8
    for (int j = 0; j < N; ++j)
        sum[j] = _mm_setzero_pd();

    for (int t = 0; t < length; ++t)
    {
        const __m128d coefficient = c[t];

#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            sum[j] = _mm_add_pd (sum[j], _mm_mul_pd (frames[j * frameStep + t], coefficient));
    }

#pragma GCC unroll 8
    for (int j = 0; j < N; ++j)
        target[j * targetStep] = _mm_mul_pd (sum[j], scale);
}

/** dotProducts over count runs: groups of 8 while they last, then 4, 2 and 1. */
inline void dotProductRuns (const __m128d* frames, int frameStep, const __m128d* c, int length,
                            __m128d scale, __m128d* target, int targetStep, int count) noexcept
{
    int j = 0;

    for (; j + 8 <= count; j += 8)
        dotProducts<8> (frames + j * frameStep, frameStep, c, length, scale, target + j * targetStep, targetStep);

    if (j + 4 <= count)
    {
        dotProducts<4> (frames + j * frameStep, frameStep, c, length, scale, target + j * targetStep, targetStep);
        j += 4;
    }

    if (j + 2 <= count)
    {
        dotProducts<2> (frames + j * frameStep, frameStep, c, length, scale, target + j * targetStep, targetStep);
        j += 2;
    }

    if (j < count)
        dotProducts<1> (frames + j * frameStep, frameStep, c, length, scale, target + j * targetStep, targetStep);
}
} // namespace

PolyphaseFIR::PolyphaseFIR (int taps, int factorToUse, const double* coefficients, double gain)
{
    if (taps != 0)
        setCoefficients (taps, factorToUse, coefficients, gain);
}

void PolyphaseFIR::setCoefficients (int taps, int factorToUse, const double* h, double gain)
{
    if (taps < 1 || factorToUse < 1 || h == nullptr)
    {
        factor = numTaps = phaseTaps = 0;
        interpolatorHistory.reset (0);
        decimatorHistory.reset (0);
        return;
    }

    factor = factorToUse;
    numTaps = taps;
    // (T - 1) / M is L for every M; it keeps every tap index inside T even for other tap counts.
    phaseTaps = (numTaps - 1) / factor;

    interpolatorCoefficients.setSize (phaseTaps * factor + 1);
    decimatorCoefficients.setSize (numTaps);

    int index = 0;

    for (int p = 0; p <= phaseTaps; ++p)
        interpolatorCoefficients[index++] = _mm_set1_pd (h[p * factor] * gain);

    for (int r = 1; r < factor; ++r)
        for (int p = 0; p < phaseTaps; ++p)
            interpolatorCoefficients[index++] = _mm_set1_pd (h[(p + 1) * factor - r] * gain);

    for (int t = 0; t < numTaps; ++t)
        decimatorCoefficients[t] = _mm_set1_pd (h[t] * gain);

    interpolatorHistory.reset (phaseTaps);
    decimatorHistory.reset (numTaps - 1);
}

void PolyphaseFIR::reserve (int baseRateFrames)
{
    interpolatorHistory.reserve (baseRateFrames);
    decimatorHistory.reserve (baseRateFrames * std::max (1, factor));
}

void PolyphaseFIR::interpolate (const SSE2Buffer& in, SSE2Buffer& out)
{
    if (numTaps == 0)
    {
        clearFrames (out.getData(), out.getSize());
        return;
    }

    const int frames = std::min (in.getSize(), out.getSize() / factor);
    const __m128d* history = interpolatorHistory.append (in.getData(), frames);
    const __m128d* phaseZero = interpolatorCoefficients.getData();
    const __m128d gain = _mm_set1_pd ((double) factor);
    __m128d* target = out.getData();

    // Zero-stuffing leaves only every M-th input non-zero: phase 0 meets L + 1 frames, the others L.
    // Each phase's coefficients serve a run of consecutive frames at once (frame k's output for
    // phase r lands at k x M + r); blocks split anywhere still give the same frames to the bit.
    dotProductRuns (history, 1, phaseZero, phaseTaps + 1, gain, target, factor, frames);

    const __m128d* c = phaseZero + phaseTaps + 1;

    for (int r = 1; r < factor; ++r, c += phaseTaps)
        dotProductRuns (history + 1, 1, c, phaseTaps, gain, target + r, factor, frames);
}

void PolyphaseFIR::decimate (const SSE2Buffer& in, SSE2Buffer& out)
{
    if (numTaps == 0)
    {
        clearFrames (out.getData(), out.getSize());
        return;
    }

    const int frames = std::min (out.getSize(), in.getSize() / factor);
    const __m128d* history = decimatorHistory.append (in.getData(), frames * factor);
    const __m128d* c = decimatorCoefficients.getData();

    dotProductRuns (history, factor, c, numTaps, _mm_set1_pd (1.0), out.getData(), 1, frames);
}

void PolyphaseFIR::History::reset (int framesKept)
{
    kept = framesKept;
    lastBlock = 0;

    if (frames.getCapacity() < kept)
        frames = SSE2Buffer (kept);

    frames.setSize (kept);
    clearFrames (frames.getData(), kept);
}

void PolyphaseFIR::History::reserve (int blockFrames)
{
    if (frames.getCapacity() < kept + blockFrames)
        grow (kept + blockFrames);
}

const __m128d* PolyphaseFIR::History::append (const __m128d* block, int numFrames)
{
    // The kept frames are the last ones before the new block, whatever the last block's length.
    moveFrames (frames.getData(), frames.getData() + lastBlock, kept);
    lastBlock = 0;

    if (frames.getCapacity() < kept + numFrames)
        grow (kept + numFrames);

    frames.setSize (kept + numFrames);
    moveFrames (frames.getData() + kept, block, numFrames);
    lastBlock = numFrames;
    return frames.getData();
}

void PolyphaseFIR::History::grow (int capacity)
{
    // Only the kept frames at the front matter once the last block has been moved out.
    SSE2Buffer bigger (capacity);
    const int keep = std::min (kept + lastBlock, frames.getSize());
    moveFrames (bigger.getData(), frames.getData(), keep);
    bigger.setSize (keep);
    frames = std::move (bigger);
}
