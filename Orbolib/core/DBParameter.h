#pragma once

#include "SimpleParameter.h"

#include <atomic>

/** A level in decibels; its audio copy, and the double DSP reads, is the linear gain. */
class DBParameter : public SimpleParameter
{
public:
    DBParameter (const juce::String& parameterName, double minimum, double maximum, double defaultValue);
    ~DBParameter() override;

    /** The value with 2 decimals and "db". */
    juce::String valueToText (Parameter& parameter) override;

    /** 10^(value / 20); a gain that would not be finite keeps the previous one. */
    void computeAudioValue (double v) override;

    /** The linear gain; any thread. */
    double getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

private:
    std::atomic<double> gain{1.0};

    JUCE_DECLARE_WEAK_REFERENCEABLE (DBParameter)
};
