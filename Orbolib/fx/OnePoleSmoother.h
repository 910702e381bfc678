#pragma once

#include "Orbolib/frame/EnvelopeTimebase.h"

#include <emmintrin.h>

/**
    The weights and states of a rise/fall smoother that embedding units run on a detector signal.
    The owner configures it from its processing rate; configuring clears the slow state only.
*/
class OnePoleSmoother : public EnvelopeTimebase
{
public:
    OnePoleSmoother() = default;

    /** Sets the weights of both lanes and clears the slow state; the fast state is kept. */
    void configure (double stateWeight, double inputWeight, double newRiseWeight,
                    double newFallWeight) noexcept
    {
        riseWeight = newRiseWeight;
        fallWeight = newFallWeight;
        weights[0] = _mm_set1_pd (stateWeight);
        weights[1] = _mm_set1_pd (inputWeight);
        slowState = _mm_setzero_pd();
    }

    double getRiseWeight() const noexcept { return riseWeight; }
    double getFallWeight() const noexcept { return fallWeight; }
    __m128d& getStateWeight() noexcept { return weights[0]; }
    __m128d& getInputWeight() noexcept { return weights[1]; }
    __m128d& getFastState() noexcept { return weights[2]; }
    __m128d& getSlowState() noexcept { return slowState; }

private:
    double riseWeight = 0.0;
    double fallWeight = 0.0;
    __m128d weights[3]{_mm_set1_pd (0.5), _mm_set1_pd (0.5), _mm_setzero_pd()};
    __m128d slowState = _mm_setzero_pd();
};
