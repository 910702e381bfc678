#pragma once

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_core/juce_core.h>

class BiquadPeakEQCoeffs;

/**
    The filter memory of a unit that runs its own biquad loop, optionally bound to a band whose
    angular frequency, amplitude factor and width value it starts from. Its user moves those
    values toward the band's (new = keep x old + approach x target).
*/
struct BandFilterState
{
    /** Eight zeroed pairs, unbound. */
    BandFilterState();

    /** As above; a given band is bound and its values copied. */
    explicit BandFilterState (BiquadPeakEQCoeffs* band);

    ~BandFilterState();

    /** A bound record zeroes its pairs and copies the band's values again; an unbound one does nothing. */
    void reset();

    __m128d* x0 = nullptr;
    __m128d* x1 = nullptr;
    __m128d* x2 = nullptr;
    __m128d* y0 = nullptr;
    __m128d* y1 = nullptr;
    __m128d* y2 = nullptr;
    double amplitudeFactor = 0.0;
    double angularFrequency = 0.0;
    double widthValue = 0.0;
    SSE2Buffer pairs;
    double approach = 0.0;
    double keep = 0.0;
    BiquadPeakEQCoeffs* band = nullptr;

private:
    void zeroPairs() noexcept;
    void copyBandValues() noexcept;

    JUCE_DECLARE_NON_COPYABLE (BandFilterState)
};
