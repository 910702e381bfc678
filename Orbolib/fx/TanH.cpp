/*
 * Derives the values the compressor reads from three user parameters and publishes them as relaxed
 * atomics, redoing all three whichever parameter changed. The smoothing coefficients take a
 * separate path through setSmoothing.
 */
#include "TanH.h"

TanH::TanH()
{
    softness.setIconName ("knee");
    saturation.setIconName ("saturation");
    flavorParameter.setIconName ("salt");

    for (auto* p : {(Parameter*) &softness, (Parameter*) &saturation, (Parameter*) &flavorParameter})
        p->setRecalculator (this);

    recalculate (softness);
}

TanH::~TanH() = default;

void TanH::recalculate (Parameter&)
{
    // A restore stores values unclamped, and the compressor indexes tables with these two.
    const auto truncatedWithin = [] (const SimpleParameter& p)
    { return (int) juce::jlimit (p.getMinimum(), p.getMaximum(), p.getValue()); };

    // Softness 1 to 3 becomes index 2 to 0, so the default of 2 gives 1.
    softnessIndex.store (3 - truncatedWithin (softness), std::memory_order_relaxed);
    flavor.store (truncatedWithin (flavorParameter), std::memory_order_relaxed);
    const double s = saturation.getValue();
    saturationSquared.store (s * s, std::memory_order_relaxed);
}

void TanH::setSmoothing (double x)
{
    // The factor just below 1 keeps 1 - a above 0 at x = 1, where the gain is about 1000.
    const double a = 0.99900001 * x;
    b0.store (1.0 - a, std::memory_order_relaxed);
    a1.store (a, std::memory_order_relaxed);
    gain.store (1.0 / (1.0 - a), std::memory_order_relaxed);
}
