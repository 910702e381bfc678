#include "DeZipper.h"

#include <cmath>

DeZipper::DeZipper()
{
    speed.setRecalculator (this);
    speed.setValue (0.0);
    speed.setIconName ("clock");
}

DeZipper::~DeZipper() = default;

void DeZipper::setSampleRate (double newSampleRate)
{
    if (!(std::isfinite (newSampleRate) && newSampleRate > 0.0))
        return;

    sampleRate = newSampleRate;
    recompute();
}

void DeZipper::recalculate (Parameter&)
{
    recompute();
}

void DeZipper::recompute()
{
    // Beyond 1 the recursion overshoots (2 rings forever, more diverges); a restored speed can be
    // anything, as restores run without clamping.
    const auto a = 44100.0 / sampleRate * speed.getValue();
    approach = std::isfinite (a) ? juce::jlimit (0.0, 1.0, a) : 0.0;
    keep = 1.0 - approach;
}
