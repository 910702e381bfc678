#pragma once

#include "MultiFXChainElementFactory.h"
#include "OnePoleSmoother.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/PercentageParameter.h"

/**
    Harmonic colour in four modes: "Off", two that add a soft-clipped, DC-free square of the signal
    ("Soft" smoothed, "Agressive" not; both high-pass the result) and "Full", which adds a
    tanh-shaped, envelope-weighted component. Every filter state lives in the element, so all
    callers of one instance share it; embedding units use the state weights and the smoother.
*/
class Saturation : public MultiFXChainElement
{
public:
    enum Type
    {
        off = 0,
        soft = 1,
        agressive = 2,
        full = 3
    };

    Saturation();
    ~Saturation() override;

    /** The mode by the plain "type" and "mix" values, read once per block. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The rate-dependent weights and coefficients; clears s1 to s4, keeps the DC blockers' history. */
    void processingRateChanged (double rate) override;

    DBParameter& getThreshold() { return threshold; }
    SimpleParameter& getType() { return type; }
    PercentageParameter& getMix() { return mix; }

    double getSaturationRate() const noexcept { return processingRate; }

    /** The one-pole states s1 to s4 (index 0 to 3). */
    __m128d& getFilterState (int index) noexcept { return filterStates[index & 3]; }
    __m128d& getStateWeight() noexcept { return stateWeight; }
    __m128d& getInputWeight() noexcept { return inputWeight; }
    OnePoleSmoother& getSmoother() noexcept { return smoother; }

    /** A DC blocker's previous input, output state and coefficient R. */
    struct DCBlocker
    {
        __m128d previousInput = _mm_setzero_pd();
        __m128d output = _mm_setzero_pd();
        __m128d coefficient = _mm_setzero_pd();
    };

    DCBlocker& getDCBlocker (int index) noexcept { return index == 0 ? d1 : d2; }

private:
    void processFull (SSE2Buffer& frames, double m) noexcept;
    void processSquare (SSE2Buffer& frames, double m, double g) noexcept;

    DBParameter threshold{"threshold", -128.0, 128.0, 0.0};
    SimpleParameter type{"type", 0.0, 3.0, 3.0};
    PercentageParameter mix{"mix", 0.0, 0.0, 1.0};

    double processingRate = 0.0;
    __m128d filterStates[4]{};
    __m128d stateWeight = _mm_set1_pd (0.5);
    __m128d inputWeight = _mm_set1_pd (0.5);
    DCBlocker d1;
    DCBlocker d2;
    OnePoleSmoother smoother;

    JUCE_DECLARE_NON_COPYABLE (Saturation)
};

/** "Saturation", allowed in per-voice chains. */
class SaturationFactory : public MultiFXChainElementFactoryT<Saturation, true>
{
public:
    SaturationFactory()
        : MultiFXChainElementFactoryT (typeName)
    {
    }

    static constexpr const char* typeName = "Saturation";

    /** The factory in the process registry, filed under "distortion"; the first call registers it. */
    static SaturationFactory* registerFactory();
};
