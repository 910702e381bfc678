#pragma once

#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/SteppedParameter.h"

#include <atomic>

/**
    The settings of the compressor's saturation stage and its one-pole smoothing coefficients.
    The derived values follow every parameter change on the message thread; the compressor's
    audio processing reads them.
*/
class TanH : public ParamaterRecalculator
{
public:
    TanH();
    ~TanH() override;

    /** Derives softnessIndex (3 - Softness), flavor and saturationSquared from the parameters. */
    void recalculate (Parameter& parameter) override;

    /** a = 0.99900001 x; b0 = 1 - a, a1 = a, gain = 1 / (1 - a). */
    void setSmoothing (double x);

    int getSoftnessIndex() const noexcept { return softnessIndex.load (std::memory_order_relaxed); }
    int getFlavor() const noexcept { return flavor.load (std::memory_order_relaxed); }
    double getSaturationSquared() const noexcept
    {
        return saturationSquared.load (std::memory_order_relaxed);
    }
    double getB0() const noexcept { return b0.load (std::memory_order_relaxed); }
    double getA1() const noexcept { return a1.load (std::memory_order_relaxed); }
    double getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    SteppedParameter& getSoftness() { return softness; }
    PercentageParameter& getSaturation() { return saturation; }
    SteppedParameter& getFlavorParameter() { return flavorParameter; }

private:
    SteppedParameter softness{"Softness", 1, 3, 2, true};
    PercentageParameter saturation{"Saturation", 0.0, 0.0, 1.0};
    SteppedParameter flavorParameter{"Flavor", 1, 5, 3, true};

    std::atomic<int> softnessIndex{1};
    std::atomic<int> flavor{3};
    std::atomic<double> saturationSquared{0.0};
    std::atomic<double> b0{1.0};
    std::atomic<double> a1{0.0};
    std::atomic<double> gain{1.0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TanH)
};
