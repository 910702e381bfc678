#pragma once

#include "AtomicPair.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/SimpleColorableObject.h"

#include <atomic>

class MeterGUI;

/**
    The stereo peak meter of a bus or an EQ: the audio thread feeds it blocks, its views show a
    level that falls by full scale per second and a hold that stays until reset. It meters only
    while at least one view is attached; without views level and hold keep their last values.
*/
class Meter : public SimpleColorableObject
{
public:
    Meter();
    ~Meter() override;

    /** The level falls by 1 / rate per frame. */
    void setSampleRate (double rate);

    /** Raises level and hold from the frames; nothing while no view is attached. Audio thread. */
    void process (const SSE2Buffer& frames) noexcept;

    /** Zeroes level and hold; the audio thread drops its running values at its next block. */
    void reset() noexcept;

    /** Milliseconds between redraws of the views. */
    double getRefreshInterval() const { return refreshInterval; }

    /** Lane 0 is the pair's first value (channel 1), lane 1 its second (channel 0). */
    double getLevel (int lane) const noexcept { return level.get (lane); }
    double getHold (int lane) const noexcept { return hold.get (lane); }

    /** The views register themselves; message thread. */
    void addView (MeterGUI* view);
    void removeView (MeterGUI* view);
    int getNumViews() const noexcept { return numViews.load (std::memory_order_relaxed); }

private:
    double refreshInterval = 50.0;
    juce::Array<MeterGUI*> views; // message thread only; the audio thread reads numViews

    std::atomic<int> numViews{0};
    std::atomic<double> decay{1.0 / 44100.0};
    std::atomic<bool> resetRequested{false};
    AtomicPair level;
    AtomicPair hold;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Meter)
    JUCE_DECLARE_NON_COPYABLE (Meter)
};
