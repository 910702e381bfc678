/*
 * Compresses stereo blocks in place with a detector that also hears its own previous output. In
 * each frame the signal takes noise, optional saturation and mid/side encoding; that signal or an
 * external side chain then passes high-pass, voicing band, channel link, knee and smoothing to
 * become a gain, which the next frame's detector reuses. Most settings are read at the start of a
 * block, while recalculate() and processingRateChanged() keep the attack and release coefficients
 * ready. The caller's state array holds the feedback, the high-pass and the noise seed; smoothers,
 * voicing and saturation cells keep theirs in the strip.
 */
#include "LumoStrip.h"
#include "LumoSaturation.h"
#include "LumoVoicing.h"
#include "MultiFXChainElemtentManager.h"
#include "NoiseGenerator.h"

#include "Orbolib/core/ParameterOption.h"
#include "Orbolib/gui/ParameterPropertyComp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A restored value is kept as read; the DSP only sees it inside the range it is made for.
double limited (const Parameter& p, double low, double high)
{
    return p.getValueWithin (low, high, p.getDefault());
}

// The linear gain of a decibel parameter, held inside the linear image of its range.
double limitedGain (const DBParameter& p)
{
    // A threshold range of -50 to 0 dB becomes about 0.00316 to 1, which bounds the later 1 / thr
    // to about 316.
    const double low = std::pow (10.0, p.getMinimum() * 0.05);
    const double high = std::pow (10.0, p.getMaximum() * 0.05);
    return juce::jlimit (low, high, p.getGain());
}

// Gives scalar access to the two lanes, for the steps that need log10 or exp; the unaligned load
// and store put no alignment demand on d.
struct Lanes
{
    Lanes() = default;
    explicit Lanes (__m128d v) noexcept { _mm_storeu_pd (d, v); }
    __m128d get() const noexcept { return _mm_loadu_pd (d); }
    double d[2] = {0.0, 0.0};
};

// Lane 0 gets the difference and lane 1 the sum, unscaled: (3, 1) becomes (2, 4). The halving is
// left to msDecode(), which turns (2, 4) back into (3, 1).
inline __m128d msEncode (__m128d v) noexcept
{
    Lanes l (v);
    return _mm_set_pd (l.d[0] + l.d[1], l.d[0] - l.d[1]);
}

inline __m128d msDecode (__m128d v) noexcept
{
    Lanes l (v);
    return _mm_set_pd ((l.d[1] - l.d[0]) * 0.5, (l.d[1] + l.d[0]) * 0.5);
}

// The mask must be all ones or all zeros per lane, as the SSE comparisons deliver it; both inputs
// are computed either way, so an invalid value in the unselected one is dropped here.
inline __m128d blend (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
}

inline __m128d absolute (__m128d v) noexcept
{
    return _mm_andnot_pd (_mm_set1_pd (-0.0), v);
}
} // namespace

//==============================================================================

LumoStrip::Factory* LumoStrip::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("dynamic");
}

//==============================================================================
LumoStrip::LumoStrip()
    : MultiFXChainElement (9)
{
    classicBand.setName ("classic");
    darkBand.setName ("dark");
    softBand.setName ("soft");

    // The gain of "dark" and "soft" is asked for as 3.5; the clamped range keeps 1 (15 dB).
    classicBand.setFrequencyRange (6000.0, 6000.0);
    classicBand.setWidth (-0.3333);
    classicBand.setBandType (4);

    softBand.setFrequencyRange (6000.0, 6000.0);
    softBand.setWidth (0.0);
    softBand.setBandType (0);
    softBand.setGain (3.5);

    darkBand.setFrequencyRange (5000.0, 5000.0);
    darkBand.setWidth (-0.3333);
    darkBand.setBandType (2);
    darkBand.setGain (3.5);

    // The detector reads the bands inside the strip's block, under the strip's locks.
    for (auto* band : {&classicBand, &darkBand, &softBand})
        band->setCoefficientLock (realtimeOverSampler.getLock());

    // Has to come before the channel configuration, because channelConfigurationChanged()
    // dereferences externalSC.
    createParameters();
    // -80 dB is a linear factor of 0.0001 on the generator's output.
    noise.getGain().setValue (-80.0, nullptr);

    // Empty, so that the factory names a new instance after itself.
    setName ({});

    setChannelConfiguration (4, 2);

    // Defined coefficients before the first prepare, at the rate the other strips start from.
    processingRateChanged (44100.0);
}

LumoStrip::~LumoStrip()
{
    // Detached first, so that a late change of these parameters cannot call recalculate() on a
    // strip that is being destroyed.
    for (auto* p : std::initializer_list<Parameter*>{attack.get(), release.get(), externalSC.get()})
        p->setRecalculator (nullptr);

    // The parameters are owned here and go first (declared last): the list must not delete them.
    parameters.clear();
}

void LumoStrip::createParameters()
{
    threshold = std::make_unique<DBParameter> ("threshold", -50.0, 0.0, 0.0);
    ratio = std::make_unique<RatioParameter> ("ratio", 0.0);
    attack = std::make_unique<PercentageParameter> ("attack", 0.0, 0.0, 1.0);
    release = std::make_unique<PercentageParameter> ("release", 0.0, 0.0, 1.0);
    makeup = std::make_unique<DBParameter> ("makeup", 0.0, 50.0, 0.0);
    mix = std::make_unique<PercentageParameter> ("mix", 1.0, 0.0, 1.0);
    inputGain = std::make_unique<DBParameter> ("inputGain", -128.0, 128.0, 0.0);
    ms = std::make_unique<OnOffParameter> ("ms", false);
    link = std::make_unique<PercentageParameter> ("link", 0.8, 0.0, 1.0);
    knee = std::make_unique<PercentageParameter> ("knee", 0.1, 0.0, 1.0);
    highpass = std::make_unique<SimpleParameter> ("highpass", 0.0, 500.0, 0.0);
    externalSC = std::make_unique<OnOffParameter> ("externalSC", false);
    ecoMode = std::make_unique<OnOffParameter> ("ecoMode", false);
    revision = std::make_unique<SimpleParameter> ("revision", 0.0, 3.0, 0.0);
    scListen = std::make_unique<OnOffParameter> ("scListen", false);
    saturation = std::make_unique<SimpleParameter> ("saturation", 0.0, 1.0, 1.0);
    headroom = std::make_unique<DBParameter> ("headroom", -100.0, 100.0, 100.0);

    threshold->setIconName ("threshold");
    ratio->setIconName ("ratio");
    attack->setIconName ("attack");
    release->setIconName ("release");
    makeup->setIconName ("makeup");
    mix->setIconName ("percentage");
    ms->setIconName ("ms");
    link->setIconName ("link");
    knee->setIconName ("knee");
    highpass->setIconName ("hp");
    externalSC->setIconName ("sidechain");
    ecoMode->setIconName ("saturationBypass");
    revision->setIconName ("rev");

    // The option values are the constants that processStereoFrames() and getVoicingBand() compare
    // the revision with, so the two must stay in step.
    revision->addOption (new ParameterOption ("classic", juce::String(), (double)classic));
    revision->addOption (new ParameterOption ("flat", juce::String(), (double)flat));
    revision->addOption (new ParameterOption ("dark", juce::String(), (double)dark));
    revision->addOption (new ParameterOption ("soft", juce::String(), (double)soft));

    // These need work beyond storing a value: attack and release a new coefficient, externalSC new
    // channel buffers.
    for (auto* p : std::initializer_list<Parameter*>{attack.get(), release.get(), externalSC.get()})
        p->setRecalculator (this);

    // scListen, saturation and headroom are not in this list, so getParameters() does not return
    // them, although processStereoFrames() reads them.
    for (Parameter* p : std::initializer_list<Parameter*>{
             threshold.get(), ratio.get(), attack.get(), release.get(), makeup.get(), mix.get(),
             inputGain.get(), ms.get(), link.get(), knee.get(), highpass.get(), externalSC.get(),
             ecoMode.get(), revision.get()})
        parameters.addParameter (p, {});
}

//==============================================================================
void LumoStrip::initState (__m128d* state)
{
    if (state == nullptr)
        return;

    std::fill (state, state + getStateSize(), _mm_setzero_pd());
    // After the fill, which would otherwise erase the seed; processStereoFrames() reads it from
    // slot 7.
    noise.initState (state + 7);
}

void LumoStrip::channelConfigurationChanged()
{
    // With as many inputs as outputs there is no extra pair to serve as a side chain, so the
    // switch is locked.
    externalSC->setReadOnly (numInputs == numOutputs);
}

juce::Array<juce::PropertyComponent*> LumoStrip::getPropertyComponents()
{
    auto rows = MultiFXChainElement::getPropertyComponents();
    rows.add (new ParameterPropertyComp (*revision));
    rows.add (new ParameterPropertyComp (*ecoMode));
    return rows;
}

int LumoStrip::getNumInputs()
{
    // With 4 inputs and 2 outputs this gives 4, or 2 in mono; without surplus inputs the count is
    // halved once more.
    return numInputs / (mono.isOn() ? 2 : 1) / (numInputs <= numOutputs ? 2 : 1);
}

juce::Array<Parameter*> LumoStrip::getParameters()
{
    struct Gauge
    {
        DBParameter& parameter;
        const char* name;
        double minimum, maximum;
    };
    const Gauge gauges[] = {
        {inputMeter.getGain1(), "input1", -50.0, 0.0},
        {inputMeter.getGain2(), "input2", -50.0, 0.0},
        {reductionMeter.getGain1(), "reduction1", 0.0, 24.0},
        {reductionMeter.getGain2(), "reduction2", 0.0, 24.0},
    };

    // A copy: the meter gains are appended to the result, while the strip's own list stays without
    // them. Their names and ranges are set again on every call.
    auto all = parameters.getParameters();
    for (const auto& g : gauges)
    {
        g.parameter.setName (g.name, true);
        g.parameter.setMinimum (g.minimum);
        g.parameter.setMaximum (g.maximum);
        all.add (&g.parameter);
    }
    return all;
}

juce::Array<Parameter*> LumoStrip::getToolbarParameters()
{
    return {revision.get(), ecoMode.get()};
}

EQBand& LumoStrip::getVoicingBand (int revisionValue)
{
    if (revisionValue == dark)
        return darkBand;
    if (revisionValue == soft)
        return softBand;
    // Flat lands here too and gets the classic band, whereas processStereoFrames() runs flat with
    // no band.
    return classicBand;
}

//==============================================================================
double LumoStrip::attackCoefficient (double a, double rate) noexcept
{
    const double v = Parameter::limitedValue (a, 0.0, 1.0, 0.0);
    // The time constant runs from 0.033 s to 0.533 s. At a = 0 and 44100 Hz that is 1455.3 frames,
    // a coefficient of about 0.000687. The tiny addend keeps the divisor above 0 at a rate of 0.
    return 1.0 - std::exp (-1.0 / ((0.5 * v + 0.033) * rate + 1e-20));
}

double LumoStrip::releaseCoefficient (double r, double rate) noexcept
{
    // Here the time constant spans 0.033 s to 10.033 s, so at 0 attack and release are equal.
    const double v = Parameter::limitedValue (r, 0.0, 1.0, 0.0);
    return 1.0 - std::exp (-1.0 / ((10.0 * v + 0.033) * rate + 1e-20));
}

void LumoStrip::processingRateChanged (double rate)
{
    // Written as a negation so that NaN is refused too; the earlier coefficients then stay in
    // force.
    if (!(rate > 0.0) || !std::isfinite (rate))
        return;

    reductionMeter.reset();
    inputMeter.reset();

    processingRate = rate;
    noise.prepare (0, rate);

    // A time constant of 1 ms; at 44100 Hz a is about 0.9776 and b about 0.0224.
    const double a = std::exp (-1.0 / (0.001 * rate + 1e-20));
    const double b = 1.0 - a;
    crestFollower.configure (b, a, 1.0, b);

    auto& s = smoother;
    // recalculate() compares this rate before and after its unlocked computation, so it must
    // change together with the two coefficients below.
    s.rate = rate;
    s.crestEnvelope = _mm_setzero_pd();
    s.previousOvershoot = _mm_setzero_pd();
    s.timebase.setSampleRate (rate);
    // A 50 ms step, about 0.000453 at 44100 Hz, passed through the same smooth minimum with 1 that
    // processStereoFrames() uses for kappa; for so small a value the result is practically eps.
    const double eps = 1.0 - std::exp (-1.0 / (0.05 * rate + 1e-20));
    const double e8 = std::pow (eps, 8.0);
    s.riseCoefficient = std::sqrt (std::sqrt (std::sqrt (e8 / (e8 + 1.0))));
    s.fallCoefficient = 0.9170040432046712;
    // Rebuilt from the stored parameter values, so a rate change keeps the times that were set.
    s.attackCoefficient = _mm_set1_pd (attackCoefficient (s.attackValue, rate));
    s.releaseCoefficient = _mm_set1_pd (releaseCoefficient (s.releaseValue, rate));

    // Main signal and side chain have two cells each, so that neither disturbs the other's
    // followers.
    for (auto* cell : {&mainCell1, &mainCell2, &sideCell1, &sideCell2})
        cell->prepare (0, rate);

    LumoVoicing::setRate (voicing, rate);

    for (auto* band : {&classicBand, &darkBand, &softBand})
        band->prepare (0, rate);
}

void LumoStrip::recalculate (Parameter& parameter)
{
    if (&parameter == externalSC.get())
    {
        // The channel buffers are the block's structure: rebuilt while no block runs.
        const juce::ScopedLock sl (realtimeOverSampler.getLock());
        allocateChannelBuffers();
        return;
    }

    const bool isAttack = &parameter == attack.get();
    if (!isAttack && &parameter != release.get())
        return;

    const double value = parameter.getValue();
    const auto coefficientAt = [&] (double r)
    { return _mm_set1_pd (isAttack ? attackCoefficient (value, r) : releaseCoefficient (value, r)); };

    double rateUsed;
    {
        const juce::ScopedLock sl (realtimeOverSampler.getLock());
        rateUsed = smoother.rate;
    }

    // Computed outside the lock; a block waits only for the swap.
    auto coefficient = coefficientAt (rateUsed);

    const juce::ScopedLock sl (realtimeOverSampler.getLock());

    // A rate change in between computed from the old value: this one follows the new rate.
    if (smoother.rate != rateUsed)
        coefficient = coefficientAt (smoother.rate);

    if (isAttack)
    {
        // The value is kept beside its coefficient, because processingRateChanged() needs it to
        // compute the coefficient for another rate.
        smoother.attackValue = value;
        smoother.attackCoefficient = coefficient;
    }
    else
    {
        smoother.releaseValue = value;
        smoother.releaseCoefficient = coefficient;
    }
}

//==============================================================================
void LumoStrip::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    const int n = frames.getSize();
    if (state == nullptr || n <= 0)
        return;

    // Only a side chain that this very block's routing path filled, with all n frames, is read;
    // the double-block path and a shorter routing block leave frames of an earlier block there.
    const double* side = nullptr;
    if (externalSC->getValue() != 0.0 && numInputs > numOutputs && channelPairBuffers.size() >= 2 &&
        getNumFilledPairBuffers() >= 2 && &frames == channelPairBuffers.getUnchecked (0) &&
        channelPairBuffers.getUnchecked (1)->getSize() >= n)
        side = channelPairBuffers.getUnchecked (1)->getDoubles();

    const bool saturate = saturation->getValue() > 0.0 && ecoMode->getValue() == 0.0;
    const double rate = processingRate > 0.0 ? processingRate : 44100.0;

    const double thr = limitedGain (*threshold);
    const double mixValue = limited (*mix, 0.0, 1.0);
    // Makeup applies to the compressed part alone: 6 dB at a mix of 0.5 gives about 0.998 here and
    // 0.5 for the dry part.
    const __m128d makeupMix = _mm_set1_pd (limitedGain (*makeup) * mixValue);
    const __m128d dryMix = _mm_set1_pd (1.0 - mixValue);
    const double linkValue = limited (*link, 0.0, 1.0);
    const double ratioValue = limited (*ratio, 0.0, 1.0);
    // A knee of 0.1 gives T = 0.891 and W = 0.109. Even at knee 0, W is 0.01, so the division by W
    // below is defined.
    const double T = 0.99 - 0.99 * limited (*knee, 0.0, 1.0);
    const double W = 1.0 - T;
    // The step of a one-pole low-pass that is subtracted from the detector signal: 500 Hz at 44100
    // Hz gives about 0.0356, and 0 Hz stops L from moving.
    const double k = juce::MathConstants<double>::pi * limited (*highpass, 0.0, 500.0) / rate;
    const __m128d kPair = _mm_set1_pd (k), keepPair = _mm_set1_pd (1.0 - k);
    const __m128d noiseGain = _mm_set1_pd (noise.getGain().getGain());
    const double h = limitedGain (*headroom);
    const bool midSide = ms->getValue() > 0.0;
    const bool listen = scListen->getValue() > 0.0;

    const double revisionValue = revision->getValue();
    // The cast drops a fraction, so 2.7 selects 2. Flat leaves the band null, which skips the
    // voicing.
    const int rev = (int)Parameter::limitedValue (revisionValue, 0.0, 3.0, (double)flat);
    const BiquadPeakEQCoeffs* band = rev == classic ? &classicBand
                                     : rev == dark  ? &darkBand
                                     : rev == soft  ? &softBand
                                                    : nullptr;

    const __m128d inverseThr = _mm_set1_pd (1.0 / thr), thrPair = _mm_set1_pd (thr);
    const __m128d half = _mm_set1_pd (0.5), tiny = _mm_set1_pd (1e-200);

    __m128d P0 = state[0], P1 = state[1], L = state[5], seed = state[7];
    // Starts below every finite value, so the first frame sets it even when it is negative.
    __m128d inputPeak = _mm_set1_pd (-std::numeric_limits<double>::infinity());
    __m128d reductionPeak = _mm_setzero_pd();

    auto& sm = smoother;
    // These live in the strip and not in the state array, so initState() does not touch them.
    __m128d C = sm.overshoot, D = sm.crestEnvelope, H = sm.previousOvershoot;
    const __m128d risePair = _mm_set1_pd (sm.riseCoefficient), fallPair = _mm_set1_pd (sm.fallCoefficient);
    const __m128d linkPair = _mm_set1_pd (linkValue), unlinkPair = _mm_set1_pd (1.0 - linkValue);
    const __m128d TPair = _mm_set1_pd (T), WPair = _mm_set1_pd (W), ratioPair = _mm_set1_pd (ratioValue);
    const __m128d one = _mm_set1_pd (1.0), zero = _mm_setzero_pd();
    // 10^(dB / 20) as exp (dB x ln 10 / 20).
    const __m128d exponentPair = _mm_set1_pd (0.11512925464970229);

    auto* data = frames.getData();
    for (int i = 0; i < n; ++i)
    {
        __m128d x = data[i];
        // Measured before noise, saturation and mid/side encoding.
        inputPeak = _mm_max_pd (inputPeak, x);

        const __m128d nz = _mm_mul_pd (NoiseGenerator::next (seed), noiseGain);
        x = _mm_add_pd (x, nz);
        if (saturate)
            x = LumoSaturation::stage (mainCell1, mainCell2, h, x);
        if (midSide)
            x = msEncode (x);

        __m128d s = x;
        if (side != nullptr)
        {
            // The side chain holds interleaved pairs, hence 2 * i, and gets the same noise value
            // and the same treatment as the main signal, so the detector sees both in the same
            // form.
            s = _mm_add_pd (_mm_loadu_pd (side + 2 * i), nz);
            if (saturate)
                s = LumoSaturation::stage (sideCell1, sideCell2, h, s);
            if (midSide)
                s = msEncode (s);
        }

        // The detector hears the input mixed with the previous gain and frame.
        const __m128d y = _mm_mul_pd (s, inverseThr);
        // At threshold 1 with y = 1, a previous output and gain of 1 give z = 1; when both are
        // 0.5, z falls to 0.75. After a reset both are 0 and z is half of y.
        const __m128d z =
            _mm_mul_pd (half, _mm_add_pd (y, _mm_mul_pd (half, _mm_add_pd (P0, _mm_mul_pd (P1, y)))));

        L = _mm_add_pd (_mm_mul_pd (keepPair, L), _mm_mul_pd (kPair, z));
        __m128d d = _mm_sub_pd (z, L);
        if (band != nullptr)
            d = LumoVoicing::process (voicing, *band, d);

        // Without tiny, silence would make e and q 0, and log10 of 0 is minus infinity; with it q
        // is 1 and G is 0 dB.
        const __m128d m = _mm_add_pd (absolute (d), tiny);
        const __m128d loudest = _mm_max_pd (m, _mm_shuffle_pd (m, m, 1));
        // A link of 0.8 with m = (1, 0.5) gives e = (1, 0.9): the quieter lane is pulled toward
        // the louder one.
        const __m128d e = _mm_add_pd (_mm_mul_pd (linkPair, loudest), _mm_mul_pd (unlinkPair, m));

        const __m128d r = LumoSaturation::crestStep (crestFollower, _mm_mul_pd (e, e));

        // The knee: c rises smoothly toward 1 above T and never reaches it.
        const __m128d u = _mm_div_pd (_mm_sub_pd (e, TPair), WPair);
        // Below T, u can hit -1 and make this infinite; blend() then takes e instead. With T =
        // 0.891 and e = 1, u is 1, c is 0.9455 and G about 0.49 dB.
        const __m128d bent = _mm_add_pd (TPair, _mm_div_pd (_mm_mul_pd (WPair, u), _mm_add_pd (one, u)));
        const __m128d above = _mm_cmpgt_pd (e, TPair);
        const __m128d c = blend (above, bent, e);
        const __m128d q = _mm_andnot_pd (_mm_cmpeq_pd (c, zero), _mm_div_pd (e, c));
        const Lanes qLanes (q);
        const __m128d G = _mm_set_pd (20.0 * std::log10 (qLanes.d[1]), 20.0 * std::log10 (qLanes.d[0]));

        // Program-dependent smoothing: after a fast drop r and D fall, den shrinks, times shorten.
        const __m128d r2 = _mm_mul_pd (r, r);
        const __m128d r4 = _mm_mul_pd (r2, r2);
        // D creeps up when the crest rises but covers about 92 percent of the distance in one
        // frame when it falls.
        const __m128d K = blend (_mm_cmple_pd (r4, D), fallPair, risePair);
        D = _mm_add_pd (_mm_mul_pd (K, r4), _mm_mul_pd (_mm_sub_pd (one, K), D));

        const __m128d den = _mm_add_pd (_mm_mul_pd (r, D), sm.bias);
        // H is the previous smoothed value, so a target above it uses attack and one at or below
        // it release, decided per lane.
        const __m128d coef = blend (_mm_cmple_pd (G, H), sm.releaseCoefficient, sm.attackCoefficient);
        // A zero divisor gives f = 0, hence kappa = 0, and C holds its value.
        const __m128d f = _mm_andnot_pd (_mm_cmpeq_pd (den, zero), _mm_div_pd (coef, den));
        const __m128d f2 = _mm_mul_pd (f, f), f4 = _mm_mul_pd (f2, f2), f8 = _mm_mul_pd (f4, f4);
        // A smooth min (f, 1).
        const __m128d kappa = _mm_sqrt_pd (_mm_sqrt_pd (_mm_sqrt_pd (_mm_div_pd (f8, _mm_add_pd (one, f8)))));

        // kappa follows a small f closely, is about 0.917 at f = 1 and levels off at 1, so C does
        // not jump past G however large f gets.
        C = _mm_add_pd (_mm_mul_pd (kappa, G), _mm_mul_pd (_mm_sub_pd (one, kappa), C));
        H = C;

        // The ratio is the share of the overshoot that is removed: 6 dB at 0.5 leaves 3 dB, so p
        // is about 1.41 and g about 0.708. At ratio 0, g is 1.
        const Lanes reduction (_mm_mul_pd (_mm_mul_pd (C, ratioPair), exponentPair));
        const __m128d p = _mm_set_pd (std::exp (reduction.d[1]), std::exp (reduction.d[0]));
        reductionPeak = _mm_max_pd (reductionPeak, p);
        const __m128d g = _mm_andnot_pd (_mm_cmpeq_pd (p, zero), _mm_div_pd (one, p));

        const __m128d comp = _mm_mul_pd (x, g);
        __m128d out = _mm_add_pd (_mm_mul_pd (dryMix, x), _mm_mul_pd (makeupMix, comp));
        // The detector signal is in units of the threshold, so it is scaled back. It replaces the
        // output alone; the feedback and the smoothing go on as before.
        if (listen)
            out = _mm_mul_pd (d, thrPair);
        if (midSide)
            out = msDecode (out);

        data[i] = out;
        // Taken before makeup, dry mix and decoding, so those do not shift the detector, and in
        // the same mid/side form as the next frame's s.
        P0 = comp;
        P1 = g;
    }

    // The loop worked on local copies; without this write-back the next block would restart from
    // the old smoothing, feedback, high-pass and noise values.
    sm.overshoot = C;
    sm.crestEnvelope = D;
    sm.previousOvershoot = H;

    state[0] = P0;
    state[1] = P1;
    state[5] = L;
    state[7] = seed;

    inputMeter.raisePeak (inputPeak);
    reductionMeter.raisePeak (reductionPeak);
}
