#pragma once

#include "AtomicPair.h"
#include "Orbolib/core/DBParameter.h"

#include <juce_events/juce_events.h>

/**
    A stereo level gauge of an effect unit: the unit raises the peak pair from its audio
    processing, and a 20 ms message-thread timer turns it into two smoothed, display-only dB
    parameters ("gain1", "gain2") that ordinary sliders show.
*/
class SSE2Meter : public juce::Timer
{
public:
    SSE2Meter();
    ~SSE2Meter() override;

    /** Keeps the larger of the stored and the given peak per lane. Audio thread. */
    void raisePeak (__m128d peak) noexcept { peaks.raise (peak); }

    /** Zeroes peaks and display values and updates the parameters at once. */
    void reset();

    /** Smooths the peaks into the display values (falling slowly, rising fast) and lowers each peak
        by 10 dB once its display has come within 0.5 dB of it. */
    void timerCallback() override;

    double getPeak (int lane) const noexcept { return peaks.get (lane); }
    double getDisplayValue (int lane) const noexcept { return display[lane & 1]; }

    DBParameter& getGain1() { return gain1; }
    DBParameter& getGain2() { return gain2; }

private:
    AtomicPair peaks;
    double display[2] = {0.0, 0.0}; // dB, message thread only
    DBParameter gain1{"gain1", -128.0, 128.0, 0.0};
    DBParameter gain2{"gain2", -128.0, 128.0, 0.0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SSE2Meter)
};
