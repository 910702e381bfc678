/*
 * Turns a stereo signal into smoothed levels or gains, and applies those gains with makeup and
 * mix. computeGain comes first and fills the gain buffer that applyMakeupAndMix then multiplies
 * into the block, while detectLevel is a shorter route that stops at the smoothed level. All of
 * them keep their history in the five state pairs, which setSampleRate clears. The peaks gathered
 * while gains are applied feed the learn gesture, which sets makeup from them.
 */
#include "StripComp.h"

#include "Orbolib/core/ParameterOption.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
double limitTime (double v) noexcept
{
    // Restored values are stored unclamped; outside 0..1 the coefficient turns negative or NaN.
    return Parameter::limitedValue (v, 0.0, 1.0, 0.0);
}
} // namespace

StripComp::StripComp()
{
    attack.setTextConverter (this);
    release.setTextConverter (this);

    ms.setIconName ("ms");
    attack.setIconName ("attack");
    release.setIconName ("release");
    ratio.setIconName ("ratio");
    threshold.setIconName ("threshold");
    hardness.setIconName ("knee");
    makeup.setIconName ("makeup");
    mix.setIconName ("percentage");

    ms.addOption (new ParameterOption ("L/R", juce::String(), 0.0));
    ms.addOption (new ParameterOption ("M/S", juce::String(), 1.0));

    makeup.addInteractionListener (this);
    setSampleRate (rate);
}

StripComp::~StripComp() = default;

juce::Array<Parameter*> StripComp::getParameters()
{
    return {&ms, &attack, &release, &ratio, &threshold, &hardness, &makeup, &mix};
}

void StripComp::setSampleRate (double newRate)
{
    // A zero, negative or non-finite rate falls back to 44100, which keeps every division by the
    // rate finite.
    rate = newRate > 0.0 && std::isfinite (newRate) ? newRate : 44100.0;
    // The time constant is 1/3000 s at any rate: at 48000 Hz that is 16 frames and a coefficient
    // of about 0.939.
    meanSquareCoefficient = std::exp (-3000.0 / rate);
    for (int i = 0; i < 5; ++i)
        state[i] = _mm_setzero_pd();
}

// Blends two curves, with the square root of the time as the weight. At 88200 Hz a value of 0
// gives k = 1, so the envelope reaches the level in one frame, and a value of 1 gives about
// 0.00005. Doubling the rate halves k, which keeps small coefficients at about the same time in
// milliseconds.
double StripComp::attackCoefficient (double a, double sampleRate) noexcept
{
    a = limitTime (a);
    const double root = std::sqrt (a);
    return (88200.0 / sampleRate) *
           (root * (1.0 - std::pow (0.6 * a, 0.0001)) + (1.0 - root) * (1.0 - std::pow (0.99 * a, 0.007)));
}

// The 0.001 matters at r = 0: without it the power would be 0 and k would be 1 at 88200 Hz, an
// instant release, instead of about 0.0007.
double StripComp::releaseCoefficient (double r, double sampleRate) noexcept
{
    r = limitTime (r);
    return (88200.0 / sampleRate) * (1.0 - std::pow (0.95 * r + 0.001, 0.0001));
}

double StripComp::getAttackCoefficient() const noexcept
{
    return attackCoefficient (attack.getValue(), rate);
}

double StripComp::getReleaseCoefficient() const noexcept
{
    return releaseCoefficient (release.getValue(), rate);
}

void StripComp::computeGain (const SSE2Buffer& input, SSE2Buffer& gains) noexcept
{
    const int n = input.getSize();
    jassert (gains.getSize() >= n);

    // At 0 both lanes follow the louder one, so they get the same drive; otherwise each lane is
    // detected alone. No mid/side conversion happens here.
    const bool linked = ms.getValue() == 0.0;
    const double kA = getAttackCoefficient();
    const double kR = getReleaseCoefficient();
    const double c = meanSquareCoefficient;
    const double thr = threshold.getGain();
    // Hardness 0 gives P = 1, the default 0.75 about 269 and 1 gives 1024; a larger P narrows the
    // knee.
    const double P = std::pow (1.0 + hardness.getValue(), 10.0);
    const double invP = 1.0 / P;
    const double amount = ratio.getValue();

    // Lane l of pair p sits at index 2 * p + l, so st[4] is the first lane of pair 2.
    double* st = state.getDoubles();
    double m[2] = {st[0], st[1]};
    double e[2] = {st[2], st[3]};
    double h[2] = {st[4], st[5]};

    const double* in = input.getDoubles();
    double* out = gains.getDoubles();

    for (int f = 0; f < n; ++f)
    {
        double v[2] = {std::abs (in[2 * f]), std::abs (in[2 * f + 1])};
        if (linked)
            v[0] = v[1] = juce::jmax (v[0], v[1]);

        for (int l = 0; l < 2; ++l)
        {
            const double v2 = v[l] * v[l];
            m[l] = (m[l] - v2) * c + v2;
            const double q = std::sqrt (juce::jmax (m[l], 0.0)) / thr;
            // Soft knee around q = 1, the threshold. With P = 1, q = 0.1 leaves over near 1 (0 dB)
            // and q = 1 gives about 1.24 (1.9 dB). Far above the threshold tanh reaches 1 and over
            // becomes q itself.
            const double over = 1.0 + q - std::pow (std::tanh (std::pow (q, P)), invP);
            const double level = 20.0 * std::log10 (over);
            // The smoothing runs on decibels: a level above the envelope uses the attack
            // coefficient, one at or below it the release.
            const double k = level <= e[l] ? kR : kA;
            e[l] = k * level + (1.0 - k) * e[l];
            // A settled envelope of 6 dB with an amount of 0.5 gives -3 dB, a linear gain of about
            // 0.71. Amount 0 leaves the gain at 1.
            const double g = -e[l] * amount;
            h[l] = juce::jmin (h[l], g);
            out[2 * f + l] = std::pow (10.0, g / 20.0);
        }
    }

    st[0] = m[0];
    st[1] = m[1];
    st[2] = e[0];
    st[3] = e[1];
    st[4] = h[0];
    st[5] = h[1];
}

void StripComp::applyMakeupAndMix (SSE2Buffer& block, const SSE2Buffer& gains) noexcept
{
    const int n = block.getSize();
    jassert (gains.getSize() >= n);

    const double wet = mix.getValue();
    const double dry = 1.0 - wet;
    // Makeup reaches only the wet part. With x = 0.8, a gain of 0.5, a makeup gain of 2 and mix
    // 0.5, the result is 0.4 + 0.4 = 0.8.
    const double wetGain = makeup.getGain() * wet;

    double* st = state.getDoubles();
    double inPeak[2] = {st[6], st[7]};
    double outPeak[2] = {st[8], st[9]};

    double* x = block.getDoubles();
    const double* g = gains.getDoubles();

    for (int i = 0; i < 2 * n; ++i)
    {
        const int l = i & 1;
        const double c = g[i] * x[i];
        inPeak[l] = juce::jmax (inPeak[l], std::abs (x[i]));
        // Taken before makeup and mix, so the learned value measures the compression alone and not
        // the makeup already set.
        outPeak[l] = juce::jmax (outPeak[l], std::abs (c));
        x[i] = x[i] * dry + wetGain * c;
    }

    st[6] = inPeak[0];
    st[7] = inPeak[1];
    st[8] = outPeak[0];
    st[9] = outPeak[1];
}

// Shares the envelope pair with computeGain, so running both on one instance would mix two
// different envelopes. Mean square, knee and ratio play no part here.
void StripComp::detectLevel (const SSE2Buffer& input, SSE2Buffer& levels) noexcept
{
    const int n = input.getSize();
    jassert (levels.getSize() >= n);

    const double kA = getAttackCoefficient();
    const double kR = getReleaseCoefficient();
    // A restored threshold far below its range would divide by 0: its gain is used limited.
    const double thr = juce::jlimit (0.0031622776601683794, 1.0, threshold.getGain());

    double* st = state.getDoubles();
    double e[2] = {st[2], st[3]};

    const double* in = input.getDoubles();
    double* out = levels.getDoubles();

    for (int f = 0; f < n; ++f)
    {
        const double v =
            juce::jmax (juce::jmax (std::abs (in[2 * f]), std::abs (in[2 * f + 1])) / thr, 1e-200);
        // Anything below the threshold counts as 0 dB. A peak of 0.5 over a threshold gain of 0.25
        // gives about 6 dB, and the 1e-200 floor keeps the logarithm finite on silence.
        const double level = juce::jmax (20.0 * std::log10 (v), 0.0);
        for (int l = 0; l < 2; ++l)
        {
            const double k = level <= e[l] ? kR : kA;
            e[l] = k * level + (1.0 - k) * e[l];
        }
        out[2 * f] = e[0];
        out[2 * f + 1] = e[1];
    }

    st[2] = e[0];
    st[3] = e[1];
}

juce::String StripComp::convertToText (Parameter& parameter)
{
    double k;
    if (&parameter == &attack)
        k = getAttackCoefficient();
    else if (&parameter == &release)
        k = getReleaseCoefficient();
    else
        return {};

    // k is positive for every limited time value, so the step response gets there.
    double s = 0.0;
    // Counts the frames a 12 dB step needs to come within 0.1 dB of its target. With k = 0.5 that
    // takes 7 frames, shown as 0.16ms at 44100 Hz.
    juce::int64 n = 0;
    do
    {
        s = s * (1.0 - k) + 12.0 * k;
        ++n;
    } while (s < 11.9);

    // The cast holds because only attack and release get this far. The qualified call picks that
    // class's own text without virtual dispatch.
    auto& percentage = static_cast<PercentageParameter&> (parameter);
    return percentage.PercentageParameter::valueToText (parameter) + " (" +
           juce::String ((double)n / rate * 1000.0, 2) + "ms)";
}

void StripComp::mouseDown (Parameter& parameter, const juce::MouseEvent& event)
{
    if (&parameter == &makeup)
        learnMakeupStart (event.mods.isAltDown());
}

void StripComp::mouseUp (Parameter& parameter, const juce::MouseEvent& event)
{
    if (&parameter == &makeup)
        learnMakeupEnd (event.mods.isAltDown());
}

void StripComp::learnMakeupStart (bool altHeld)
{
    if (!altHeld)
        return;
    // Clears the input and compressed peaks, so the measurement covers only the time between press
    // and release.
    state[3] = _mm_setzero_pd();
    state[4] = _mm_setzero_pd();
}

void StripComp::learnMakeupEnd (bool altHeld)
{
    if (!altHeld)
        return;
    const double* st = state.getDoubles();
    // Without a usable input peak in the first lane the makeup stays as it was.
    if (!(st[6] != 0.0) || std::isnan (st[6]))
        return;

    double d[2];
    double outDb[2];
    for (int l = 0; l < 2; ++l)
    {
        outDb[l] = 20.0 * std::log10 (st[8 + l]);
        d[l] = 20.0 * std::log10 (st[6 + l]) - outDb[l];
    }
    // The lane with the louder compressed peak decides: 0.5 in and 0.25 out asks for about 6 dB. A
    // silent lane gives minus infinity and a NaN difference, but loses this comparison to a lane
    // with signal.
    const double chosen = outDb[0] > outDb[1] ? d[0] : d[1];
    if (std::isnan (chosen))
        return;
    makeup.setValue (juce::jlimit (makeup.getMinimum(), makeup.getMaximum(), chosen));
}
