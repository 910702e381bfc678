/*
 * Derives a compressor's detector settings from its parameters and applies them to stereo frames.
 * TOLMAFollower turns parameters into coefficients and lengths in recalculate();
 * TOLMAFollowerLegacy::process() reads these and carries its envelope, delays and held peak from
 * block to block in one ring. After prepare() has changed the look-ahead length, resetRing() must
 * run before the next block, as the positions in the ring depend on that length.
 */
#include "TOLMAFollower.h"
#include "Orbolib/core/ParameterOption.h"

#include <algorithm>
#include <cmath>

namespace
{
double limited (double v, double lo, double hi) noexcept
{
    // A NaN restores as the lower end.
    return v >= lo ? std::min (v, hi) : lo;
}

// Guards the shown-time loops; the limited settings end them within 2000 steps.
constexpr int maxSimulationSteps = 1000000;
} // namespace

TOLMAFollower::TOLMAFollower()
{
    attack.setIconName ("attack");
    release.setIconName ("release");
    ratio.setIconName ("ratio");
    wild.setIconName ("knee");
    ahead.setIconName ("clock");
    wild.addOption (new ParameterOption ("off", juce::String(), 0.0));
    wild.addOption (new ParameterOption ("on", juce::String(), 1.0));

    // An owner can take single parameters over afterwards, as TOLMA does with Ratio and Ahead, and
    // must then pass their changes on to recalculate().
    for (auto* p : {(Parameter*)&attack, (Parameter*)&release, (Parameter*)&ratio, (Parameter*)&wild,
                    (Parameter*)&ahead})
        p->setRecalculator (this);

    smoother.getSpeed().setValue (0.01, nullptr);
    recalculate (nullptr);
}

TOLMAFollower::~TOLMAFollower() = default;

double TOLMAFollower::getLimitedAttack() const noexcept
{
    return limited (attack.getValue(), 0.0, 1.0);
}
double TOLMAFollower::getLimitedRelease() const noexcept
{
    return limited (release.getValue(), 0.0, 1.0);
}
double TOLMAFollower::getLimitedRatio() const noexcept
{
    return limited (ratio.getValue(), 0.0, 1.0);
}
double TOLMAFollower::getLimitedAhead() const noexcept
{
    return limited (ahead.getValue(), 0.0, 2.0);
}

void TOLMAFollower::prepare (double newRate)
{
    rate = newRate;
    // A rate of 44100 gives 88; a zero, negative or non-finite rate gives 0 and thus no delay. Set
    // before recalculate(), which derives the hold length from it.
    lookAheadLength = std::isfinite (newRate) && newRate > 0.0 ? (int)(0.002 * newRate) : 0;
    smoother.setSampleRate (newRate);
    recalculate (nullptr);
}

// k is the share of the way to P covered in one step. A release from far above the peak is slowed:
// R is nearly 0 up to D = 1, about 0.88 at D = 2 and tends to 1, so k is divided by at most 1.5.
double TOLMAFollowerLegacy::envelopeStep (double e, double P, double attackK, double releaseK) noexcept
{
    const double D = e - P;
    double R = 0.0;
    if (D > 0.0)
    {
        const double d8 = std::pow (D, 8.0);
        R = std::pow (d8 / (1.0 + d8), 32.0);
    }
    const double k = (P <= e ? releaseK : attackK) / (1.0 + 0.5 * R);
    return (1.0 - k) * e + k * P;
}

void TOLMAFollower::recalculate (Parameter* p)
{
    // Before the first prepare the envelope holds still.
    const bool hasRate = rate > 0.0;

    if (p == nullptr || p == &attack)
    {
        const double ea = std::pow ((getLimitedAttack() + 0.05) * 1.5151515151515151, 0.05);
        attackCoefficient = hasRate ? 6720.000000000001 / rate * (1.0 - 0.94999999 * ea) : 0.0;

        // The shown time uses a coefficient free of the sample rate, so it reads the same before
        // and after prepare(). The loop counts the steps from 0 to 98 percent of a unit peak.
        const double ka = 6.720000000000001 - 6.383999932800001 * ea;
        double e = 0.0;
        int n = 0;
        do
        {
            e = TOLMAFollowerLegacy::envelopeStep (e, 1.0, ka, ka);
            ++n;
        } while (e < 0.98 && n < maxSimulationSteps);
        shownAttackTime = (double)(float)(0.1 * n);
    }

    if (p == nullptr || p == &release)
    {
        // The 1.01 keeps r at about 0.01 or more, so even the longest release moves the envelope
        // and the loop below ends.
        const double r = 1.01 - std::pow (getLimitedRelease(), 0.1);
        releaseCoefficient = hasRate ? r / rate * 200.0 : 0.0;

        const double kr = 0.2 * r;
        double e = 1.0;
        int n = 0;
        do
        {
            e = TOLMAFollowerLegacy::envelopeStep (e, 0.0, kr, kr);
            ++n;
        } while (e > 0.02 && n < maxSimulationSteps);
        shownReleaseTime = (double)(float)(0.1 * n);
    }

    if (p == nullptr || p == &ratio)
        ratioPower = std::pow (getLimitedRatio(), 1.5);

    // Matches the first delay in process(): "Ahead" at 1 with a length of 88 gives 44.
    if (p == nullptr || p == &ahead)
        holdLength = (int)(0.5 * getLimitedAhead() * lookAheadLength);
}

//==============================================================================
TOLMAFollowerLegacy::TOLMAFollowerLegacy()
{
    resetRing();
}

TOLMAFollowerLegacy::~TOLMAFollowerLegacy() = default;

void TOLMAFollowerLegacy::resetRing()
{
    ring.setSize (2 * lookAheadLength + 5);
    for (int i = 0; i < ring.getSize(); ++i)
        ring[i] = _mm_setzero_pd();
}

void TOLMAFollowerLegacy::process (SSE2Buffer& block) noexcept
{
    const int n = block.getSize();
    const int L = lookAheadLength;
    // A ring too small for L leaves the block unchanged, as the offsets below would run past its
    // end.
    if (n <= 0 || ring.getSize() < 2 * L + 5)
        return;

    double* r = ring.getDoubles();
    double* R1 = r + 2;
    double* R2 = r + 2 * (L + 2);
    double e = r[0];
    int i1 = (int)r[2 * (L + 1)];
    int i2 = (int)r[2 * (2 * L + 2)];
    double P = r[2 * (2 * L + 3)];
    double c = r[2 * (2 * L + 4)];

    const bool soft = wild.getValue() != 0.0;
    const double m = attackCoefficient, o = releaseCoefficient, h = ratioPower;
    const double H = holdLength;
    double* d = block.getDoubles();

    for (int f = 0; f < n; ++f)
    {
        const double x0 = d[2 * f], x1 = d[2 * f + 1];

        // Read per frame, so that a change of "Ahead" glides within the block.
        const double target = 0.5 * getLimitedAhead();
        // Limiting y to 0 to 1 keeps both delays within L, so one wrap is enough for each read
        // position.
        smoother.y = juce::jlimit (0.0, 1.0, smoother.keep * smoother.y + smoother.approach * target);
        const double v = smoother.y;

        double w0 = x0, w1 = x1;
        const int d1 = (int)std::nearbyint (L * v);
        if (d1 != 0)
        {
            if (++i1 >= L)
                i1 = 0;
            int k = i1 - d1;
            if (k < 0)
                k += L;
            // Read before the write: at a delay of L, k equals i1 and the slot still holds the
            // oldest frame.
            w0 = R1[2 * k];
            w1 = R1[2 * k + 1];
            R1[2 * i1] = x0;
            R1[2 * i1 + 1] = x1;
        }

        const double q = std::max (std::abs (x0), std::abs (x1));
        // A higher peak replaces the held one at once, a lower one only after the hold. With H =
        // 44, a peak from frame 0 still holds at frame 44, when a delay of 44 brings out its own
        // frame, and is replaced at frame 45. A zeroed ring has c = 0 and takes its first peak
        // here.
        if (c > H || q > P || c == 0.0)
        {
            P = q;
            c = 0.0;
        }

        e = envelopeStep (e, P, m, o);

        double E;
        if (soft)
        {
            const double e2 = e * e, e4 = e2 * e2, e8 = e4 * e4;
            // Blends from E = e, which means no reduction, to a curve just below 1 as e nears 1.
            // At e = 0.9, g is about 0.185 and E about 0.916; that exceeds e, so the gain formula
            // needs its floor at 0.
            const double g = std::min (e8 * e8, 1.0);
            const double u = 10.0 * e;
            const double F = ((u + 3.0) * u + 6.0) * u;
            E = g * F / (F + 12.0) + (1.0 - g) * e;
        }
        else
        {
            E = std::min (1.0, e);
        }

        // With a power of 0 the gain stays 1. With the hard knee and a power of 1 it is 1 / e
        // above the threshold, so e = 2 gives 0.5; a ratio of 0.5 has a power of about 0.354 and
        // gives about 0.74.
        const double G = 1.0 / (1.0 + h * std::max (e - E, 0.0));
        double y0 = G * w0, y1 = G * w1;

        // Adds the part of L that the first delay left out, up to rounding, so the total holds
        // while "Ahead" moves: L = 88 and v = 0.25 give 22 and 66.
        const int d2 = (int)std::nearbyint (L * (1.0 - v));
        if (d2 != 0)
        {
            if (++i2 >= L)
                i2 = 0;
            int k = i2 - d2;
            if (k < 0)
                k += L;
            const double o0 = R2[2 * k], o1 = R2[2 * k + 1];
            R2[2 * i2] = y0;
            R2[2 * i2 + 1] = y1;
            y0 = o0;
            y1 = o1;
        }

        c += 1.0;
        d[2 * f] = y0;
        d[2 * f + 1] = y1;
    }

    // Saved in the layout read at the top of process(), with indexes and counter kept as doubles.
    ring[0] = _mm_set1_pd (e);
    ring[L + 1] = _mm_set1_pd ((double)i1);
    ring[2 * L + 2] = _mm_set1_pd ((double)i2);
    ring[2 * L + 3] = _mm_set1_pd (P);
    ring[2 * L + 4] = _mm_set1_pd (c);
}
