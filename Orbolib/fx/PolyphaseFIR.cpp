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
    for (int k = 0; k < frames; ++k)
    {
        const __m128d* h = history + k;
        __m128d sum = _mm_setzero_pd();

        for (int p = 0; p <= phaseTaps; ++p)
            sum = _mm_add_pd (sum, _mm_mul_pd (h[p], phaseZero[p]));

        *target++ = _mm_mul_pd (sum, gain);

        const __m128d* c = phaseZero + phaseTaps + 1;

        for (int r = 1; r < factor; ++r, c += phaseTaps)
        {
            sum = _mm_setzero_pd();

            for (int p = 0; p < phaseTaps; ++p)
                sum = _mm_add_pd (sum, _mm_mul_pd (h[p + 1], c[p]));

            *target++ = _mm_mul_pd (sum, gain);
        }
    }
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
    __m128d* target = out.getData();

    for (int k = 0; k < frames; ++k)
    {
        const __m128d* h = history + k * factor;
        __m128d sum = _mm_setzero_pd();

        for (int t = 0; t < numTaps; ++t)
            sum = _mm_add_pd (sum, _mm_mul_pd (h[t], c[t]));

        target[k] = sum;
    }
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
