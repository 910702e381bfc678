/*
 * Keeps biquad memory in one buffer of eight pairs, with six named pointers into it, and copies
 * starting values from a bound band.
 */
#include "BandFilterState.h"
#include "BiquadPeakEQCoeffs.h"

BandFilterState::BandFilterState()
    : pairs (8)
{
    auto* p = pairs.getData();
    x0 = p;
    x1 = p + 1;
    x2 = p + 2;
    y0 = p + 3;
    y1 = p + 4;
    y2 = p + 5;
    zeroPairs();
}

BandFilterState::BandFilterState (BiquadPeakEQCoeffs* b)
    : BandFilterState()
{
    if (b == nullptr)
        return;

    // Has to be set before copyBandValues, which reads through the pointer without a null check.
    band = b;
    zeroPairs();
    copyBandValues();
}

BandFilterState::~BandFilterState() = default;

void BandFilterState::reset()
{
    if (band == nullptr)
        return;

    zeroPairs();
    copyBandValues();
}

void BandFilterState::zeroPairs() noexcept
{
    for (int i = 0; i < pairs.getSize(); ++i)
        pairs[i] = _mm_setzero_pd();
}

void BandFilterState::copyBandValues() noexcept
{
    // Copies, not links: later changes of the band arrive only through another reset or the user's
    // own smoothing.
    angularFrequency = band->getAngularFrequency();
    amplitudeFactor = band->getAmplitudeFactor();
    widthValue = band->getWidthValue();
}
