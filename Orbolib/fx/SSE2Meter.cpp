/*
 * Each timer tick converts the peak pair to dB, eases the display values toward it and lowers the
 * stored peaks, so the gauge sinks between loud passages.
 */
#include "SSE2Meter.h"

#include <cmath>

SSE2Meter::SSE2Meter()
{
    for (auto* gain : {&gain1, &gain2})
    {
        gain->setReadOnly (true);
        gain->setDisplayOnly (true);
        gain->setIconName ("gauge");
    }

    startTimer (20);
    timerCallback();
}

SSE2Meter::~SSE2Meter() = default;

void SSE2Meter::reset()
{
    peaks.clear();
    display[0] = display[1] = 0.0;
    timerCallback();
}

void SSE2Meter::timerCallback()
{
    for (int lane = 0; lane < 2; ++lane)
    {
        // The 1e-200 floor keeps log10 finite for a zero peak: silence reads as -4000 dB.
        const double dB = 20.0 * std::log10 (juce::jmax (peaks.get (lane), 1e-200));
        double& d = display[lane];
        const double c = dB < d ? 0.0666 : 0.333;
        d = c * dB + (1.0 - c) * d;

        if (dB < d + 0.5)
            peaks.set (lane, std::pow (10.0, (dB - 10.0) / 20.0));
    }

    gain1.setValue (display[0]);
    gain2.setValue (display[1]);
}
