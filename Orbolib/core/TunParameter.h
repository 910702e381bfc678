#pragma once

#include "SimpleParameter.h"

#include <atomic>

/** Tuning in semitones, −48..48; DSP reads the pitch ratio. */
class TunParameter : public SimpleParameter
{
public:
    TunParameter();

    /** The audio copy is the value; the ratio 2^(value / 12) keeps its previous value when not finite. */
    void computeAudioValue (double v) override;

    /** The pitch ratio; any thread. */
    double getRatio() const noexcept { return ratio.load (std::memory_order_relaxed); }

private:
    std::atomic<double> ratio{1.0};
};
