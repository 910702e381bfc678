#include "DeZipper.h"

#include <cmath>

DeZipper::SingleCoefficient::operator double() const noexcept
{
    const auto pair = owner.getCoefficients();
    return keepHalf ? pair.keep : pair.approach;
}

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

    sampleRate.store (newSampleRate);
    recompute();
}

void DeZipper::recalculate (Parameter&)
{
    recompute();
}

void DeZipper::recompute()
{
    // Host automation may change the speed on its thread while the message thread changes the
    // rate: whoever stores last checks that its inputs still hold, so the pair settles on both.
    for (;;)
    {
        const auto rate = sampleRate.load();
        const auto s = speed.getValue();

        // Beyond 1 the recursion overshoots (2 rings forever, more diverges); a restored speed can
        // be anything, as restores run without clamping.
        const auto a = 44100.0 / rate * s;
        published.store (std::isfinite (a) ? juce::jlimit (0.0, 1.0, a) : 0.0);

        if (rate == sampleRate.load() && (s == speed.getValue() || std::isnan (s)))
            return;
    }
}
