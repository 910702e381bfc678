#pragma once

#include "ParamaterRecalculator.h"
#include "PercentageParameter.h"

#include <atomic>

/**
    A one-pole smoother. It derives the pair of coefficients of y = keep × y + approach × v from its
    "speed" and the sample rate; its owners run the recursion themselves and keep y here.

    The pair is published as one value (keep is always 1 − approach), so a reader on the audio
    thread never pairs a new approach with an old keep while the speed or the rate changes.
*/
class DeZipper : public ParamaterRecalculator
{
public:
    /** Both coefficients of one computation. */
    struct Coefficients
    {
        double keep = 1.0;
        double approach = 0.0;

        /** The lag is off exactly while keep is 1. */
        bool isOff() const noexcept { return keep == 1.0; }
    };

    /** One coefficient read on its own: for owners whose speed and rate change only on the thread
        that runs the recursion. A reader on another thread takes getCoefficients() once. */
    class SingleCoefficient
    {
    public:
        operator double() const noexcept;

    private:
        friend class DeZipper;
        SingleCoefficient (const DeZipper& z, bool isKeep) noexcept
            : owner (z)
            , keepHalf (isKeep)
        {
        }

        const DeZipper& owner;
        const bool keepHalf;
    };

    DeZipper();
    ~DeZipper() override;

    /** A rate that is not positive and finite is ignored (items are prepared with 0 before their list). */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    void recalculate (Parameter& changedParameter) override;

    PercentageParameter& getSpeed() { return speed; }

    /** Any thread: the pair as last published. */
    Coefficients getCoefficients() const noexcept
    {
        const auto a = published.load (std::memory_order_relaxed);
        return {1.0 - a, a};
    }

    /** The lag is off exactly while keep is 1. */
    bool isOff() const noexcept { return getCoefficients().isOff(); }

    PercentageParameter speed{"speed", 0.0, 0.0, 1.0};
    const SingleCoefficient keep{*this, true};
    const SingleCoefficient approach{*this, false};
    double y = 0.0;

private:
    void recompute();

    // The approach. Readers load it relaxed (a plain load); recompute stores in order, as its check needs.
    std::atomic<double> published{0.0};
    std::atomic<double> sampleRate{44100.0};
    static_assert (std::atomic<double>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (DeZipper)
};
