#pragma once

#include "ParamaterRecalculator.h"
#include "PercentageParameter.h"

/**
    A one-pole smoother. It derives the pair of coefficients of y = keep × y + approach × v from its
    "speed" and the sample rate; its owners run the recursion themselves and keep y here.
*/
class DeZipper : public ParamaterRecalculator
{
public:
    DeZipper();
    ~DeZipper() override;

    /** A rate that is not positive and finite is ignored (items are prepared with 0 before their list). */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const { return sampleRate; }

    void recalculate (Parameter& changedParameter) override;

    PercentageParameter& getSpeed() { return speed; }

    /** The lag is off exactly while keep is 1. */
    bool isOff() const noexcept { return keep == 1.0; }

    PercentageParameter speed{"speed", 0.0, 0.0, 1.0};
    double keep = 1.0;
    double approach = 0.0;
    double y = 0.0;

private:
    void recompute();

    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (DeZipper)
};
