#pragma once

#include "Orbolib/core/DeZipper.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/RatioParameter.h"
#include "Orbolib/core/SSE2Buffer.h"

#include <atomic>

/**
    The detector settings of the compressor-clipper: attack, release, ratio, knee style ("Wild")
    and look-ahead ("Ahead"), and what follows from them (envelope coefficients, ratio power, hold
    length, the times shown next to the knobs). Frames arrive scaled so the threshold is at 1.
*/
class TOLMAFollower : public ParamaterRecalculator
{
public:
    TOLMAFollower();
    ~TOLMAFollower() override;

    void recalculate (Parameter& parameter) override { recalculate (&parameter); }

    /** Null recalculates everything. */
    void recalculate (Parameter* parameter);

    /** Stores the rate, L = (int) (0.002 x rate), then recalculates everything. */
    void prepare (double rate);

    int getLookAheadLength() const noexcept { return lookAheadLength; }
    int getHoldLength() const noexcept { return holdLength; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getRatioPower() const noexcept { return ratioPower; }
    double getShownAttackTime() const noexcept { return shownAttackTime; }
    double getShownReleaseTime() const noexcept { return shownReleaseTime; }

    PercentageParameter& getAttack() { return attack; }
    PercentageParameter& getRelease() { return release; }
    RatioParameter& getRatio() { return ratio; }
    SimpleParameter& getWild() { return wild; }
    SimpleParameter& getAhead() { return ahead; }
    DeZipper& getSmoother() { return smoother; }

    // Restores do not clamp; these are the values the DSP and the shown times may use.
    double getLimitedAttack() const noexcept;
    double getLimitedRelease() const noexcept;
    double getLimitedRatio() const noexcept;
    double getLimitedAhead() const noexcept;

protected:
    // Written by the setting thread, read once per block by the audio thread.
    std::atomic<int> holdLength{0};
    PercentageParameter attack{"Attack", 0.0, 0.0, 1.0};
    PercentageParameter release{"Release", 0.75, 0.0, 1.0};
    RatioParameter ratio{"Ratio", 1.0};
    SimpleParameter wild{"Wild", 0.0, 1.0, 1.0};
    SimpleParameter ahead{"Ahead", 0.0, 2.0, 1.0};
    DeZipper smoother;
    std::atomic<double> attackCoefficient{0.0};
    std::atomic<double> releaseCoefficient{0.0};
    std::atomic<double> ratioPower{0.0};
    double shownReleaseTime = 0.0;
    double shownAttackTime = 0.0;
    double rate = 0.0;
    int lookAheadLength = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (TOLMAFollower)
};

/**
    The follower with its state ring of 2L + 5 pairs: envelope, input delay ring and its index,
    output delay ring and its index, held peak, hold counter. The owner sizes and zeroes the ring.
*/
class TOLMAFollowerLegacy : public TOLMAFollower
{
public:
    TOLMAFollowerLegacy();
    ~TOLMAFollowerLegacy() override;

    /** Replaces each frame by its look-ahead-delayed copy times the gain. Audio thread. */
    void process (SSE2Buffer& block) noexcept;

    /** Sizes the ring to 2L + 5 pairs (growing only when too small) and zeroes it. */
    void resetRing();

    SSE2Buffer& getRing() { return ring; }

    /** One envelope step toward the peak P with the given attack and release coefficients. */
    static double envelopeStep (double e, double P, double attackK, double releaseK) noexcept;

private:
    SSE2Buffer ring;

    JUCE_DECLARE_NON_COPYABLE (TOLMAFollowerLegacy)
};
