/*
 * Compresses, clips and scales stereo frames. A block passes the optional high-pass, is scaled by
 * input gain over threshold, runs through the follower and the clipper, is scaled back and gets
 * the output gain. Parameter changes enter through recalculate(), which updates the filter
 * sections, clip smoothing, meter range and follower; the audio side reads the filter settings as
 * copies published under a lock. processingRateChanged() sizes the follower's ring and the dry
 * ring by the same look-ahead length, which keeps the metered dry signal in step with the delayed
 * one.
 */
#include "TOLMA.h"
#include "Orbolib/core/XmlElementFunctions.h"
#include "MultiFXChainElemtentManager.h"

#include "Orbolib/core/ParameterOption.h"
#include "Orbolib/gui/ParameterPropertyComp.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each curve passes through 0 at t = 0. An unlisted flavor returns t unchanged, which makes the
// knee a straight line.
double clipCurve (int flavor, double t) noexcept
{
    const double t2 = t * t;
    switch (flavor)
    {
        case 1:
            return t / (1.0 + t2 / (3.0 + t2 / (5.0 + t2 / (7.0 + t2 / (9.0 + t2 / (11.0 + t2 / 13.0))))));
        case 2:
        {
            const double u = 1.25 * t, u2 = u * u, u3 = u2 * u, u4 = u2 * u2;
            return (855256.9655536284 * u4 * u + 5811399.507588519 * u3 + 115881111.8491515 * u) /
                   (93222.2102883756 * u4 * u2 + 2689255.605286394 * u4 + 31489415.115185 * u2 +
                    145235435.72843);
        }
        case 3:
            // Reaches 1 at t = 3, as 3 * 36 / 108, and would climb on beyond it, hence the cap.
            return std::min (t * (27.0 + t2) / (27.0 + 9.0 * t2), 1.0);
        case 4:
        {
            const double P = ((t + 3.0) * t + 6.0) * t + 6.0;
            return (P - 6.0) / (P + 6.0);
        }
        case 5:
            return std::tanh (t);
        default:
            return t;
    }
}

// Above a, the excess is scaled by invKnee, bent by the curve and mapped back onto the span that
// starts at a, with the sign restored. Squaring t K times before the curve and taking as many
// roots after it keeps small t closer to a straight line: with tanh and t = 0.5, K = 0 gives about
// 0.462 and K = 1 gives sqrt (tanh (0.25)), about 0.495.
double clipLane (double x, double a, double invKnee, int K, int flavor) noexcept
{
    const double s = x < 0.0 ? -1.0 : 1.0;
    const double m = std::abs (x);
    double t = (m - a) * invKnee;
    for (int k = 0; k < K; ++k)
        t *= t;
    double c = clipCurve (flavor, t);
    for (int k = 0; k < K; ++k)
        c = std::sqrt (c);
    const double clipped = s * (a + (1.0 - a) * c);
    // Below a the distance was negative and squaring loses that sign, so the curve's result must
    // not be used there.
    return m > a ? clipped : x;
}
} // namespace

TOLMA::Factory* TOLMA::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("dynamic");
}

TOLMA::TOLMA()
    : MultiFXChainElement (0)
{
    // The follower made itself the recalculator of its own parameters. Ratio and Ahead are taken
    // over here, the ratio because it also sets the clip smoothing; recalculate() hands their
    // changes on to the follower.
    follower.getRatio().setRecalculator (this);
    follower.getAhead().setRecalculator (this);
    highPass.setRecalculator (this);

    for (auto* p : {(Parameter*)&highPass, (Parameter*)&follower.getAhead(),
                    (Parameter*)&follower.getAttack(), (Parameter*)&follower.getRelease()})
        p->setTextConverter (this);
    // textToValue() ignores which parameter it is given and inverts the high-pass formula, so
    // other parameters cannot share this reader.
    highPass.setTextReader (this);

    highPass.setIconName ("hp");
    clipper.setIconName ("scissors");
    threshold.setIconName ("threshold");
    makeup.setIconName ("makeup");
    makeup.setDisplayName ("Make Up");
    makeup.setHelpText ("Make Up");
    automakeup.setIconName ("autoMakeup");
    monitor.setIconName ("listen");
    ceiling.setIconName ("ceiling");

    for (auto* s : {&section1, &section2})
    {
        // filterSection() computes high-pass coefficients of its own while a setting glides, so
        // the band type chosen here has to agree with that formula.
        s->setBandType (5, nullptr);
        s->getWidthParameter().setWidthValue (2.0 / 3.0);
    }

    clipper.addOption (new ParameterOption ("off", juce::String(), 0.0));
    clipper.addOption (new ParameterOption ("on", juce::String(), 1.0));

    meter.getGain1().setName ("Reduction", true);
    peakmeter.getMeterMode().setIconName ("gauge");
    peakmeter.getMeterMode().setRecalculator (this);
    // The mode branch of recalculate() runs for this parameter alone and not for null, so the
    // gauge range needs its own call.
    recalculate (&peakmeter.getMeterMode());

    parameters.insertParameter (5, &highPass);
    parameters.insertParameter (7, &clipper);
    parameters.insertParameter (8, &input);
    parameters.insertParameter (0, &threshold);
    parameters.insertParameter (9, &clipSettings.getSaturation());
    parameters.insertParameter (10, &clipSettings.getFlavorParameter());
    parameters.insertParameter (4, &clipSettings.getSoftness());
    parameters.insertParameter (3, &follower.getAhead());
    parameters.insertParameter (11, &follower.getRatio());
    parameters.insertParameter (12, &follower.getWild());
    parameters.insertParameter (1, &follower.getAttack());
    parameters.insertParameter (2, &follower.getRelease());
    parameters.insertParameter (6, &peakmeter.getMeterMode());
    parameters.insertParameter (13, &meter.getGain1());
    for (auto* p : {(Parameter*)&monitor, (Parameter*)&automakeup, (Parameter*)&ceiling, (Parameter*)&makeup})
        parameters.addParameter (p);

    // Copied while the gauge is still in the list: getParameters() therefore includes "Reduction",
    // and the list goes on without it.
    parameterArray = parameters.getParameters();
    parameters.removeParameter (meter.getGain1().getName(), false);

    // Empty, so that the factory names a new instance after itself.
    setName ({});

    recalculate (nullptr);
}

TOLMA::~TOLMA()
{
    // The parameters are members: the list must not delete them.
    parameters.clear();
}

void TOLMA::prepare (int newBlockSize, double newSampleRate)
{
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);
    sizeBlockBuffers();
}

// The buffers hold oversampled frames: a block of 512 at factor 4 needs 2048. A negative block
// size counts as 0, a factor below 1 as 1.
void TOLMA::sizeBlockBuffers()
{
    const int frames = std::max (0, getBlockSize()) * std::max (1, getActiveOverSampler().getFactor());
    work.setSize (frames);
    dryCopy.setSize (frames);
}

// The look-ahead length counts oversampled frames, so 352 frames at factor 4 make 88 samples. The
// "Ahead" setting has no part in it, because the follower's second delay makes up what the first
// one leaves out.
int TOLMA::getLatencySamples()
{
    return follower.getLookAheadLength() / std::max (1, getRealtimeOverSampler().getFactor()) +
           MultiFXChainElement::getLatencySamples();
}

juce::Array<Parameter*> TOLMA::getMainParameters()
{
    return {&threshold, &follower.getAttack(), &follower.getRelease(), &follower.getAhead()};
}

juce::Array<juce::PropertyComponent*> TOLMA::getPropertyComponents()
{
    return {new ParameterPropertyComp (ceiling)};
}

void TOLMA::recalculate (Parameter* p)
{
    auto& mode = peakmeter.getMeterMode();
    if (p == &mode)
    {
        // The modes measure different quantities, so the meter starts afresh. Modes 1 and 3 show
        // levels, mode 2 the ratio of dry to processed signal; other modes keep the previous range
        // and are not measured.
        meter.reset();
        const int m = (int)mode.getValue();
        auto& gauge = meter.getGain1();
        if (m == 1 || m == 3)
        {
            gauge.setMinimum (-24.0);
            gauge.setMaximum (6.0);
        }
        else if (m == 2)
        {
            gauge.setMinimum (0.0);
            gauge.setMaximum (24.0);
        }
    }

    if (p == nullptr || p == &highPass)
    {
        // The sections compute outside the lock; only the copy a block reads is taken under it.
        section1.getFrequency().setValue (0.2 * highPass.getValue(), nullptr);
        section2.getFrequency().setValue (0.1 * highPass.getValue(), nullptr);
        publishSections();
    }

    // The limited ratio keeps a restored value outside 0 to 1 away from the power. The exponent
    // lifts middle settings: a ratio of 0.5 gives a smoothing of about 0.81.
    if (p == nullptr || p == &follower.getRatio())
        clipSettings.setSmoothing (std::pow (follower.getLimitedRatio(), 0.3010299956639812));

    // Without this call the ratio power and the hold length would go stale, as their parameters
    // report to this class.
    follower.recalculate (p);
}

// Both sections are replaced in one locked step, so a block cannot run one at the new setting and
// the other at the old.
void TOLMA::publishSections()
{
    SectionTarget made[2];
    const BiquadPeakEQCoeffs* sections[] = {&section1, &section2};
    for (int k = 0; k < 2; ++k)
        made[k] = {sections[k]->getAngularFrequency(), sections[k]->getAmplitudeFactor(),
                   sections[k]->getWidthValue(), sections[k]->getCoefficients()};

    const juce::ScopedLock sl (realtimeOverSampler.getLock());
    target1 = made[0];
    target2 = made[1];
}

// Starts both records at the sections' present values, so nothing glides until a setting changes.
// The step shrinks as the rate grows, which keeps the glide time equal: 0.001 per frame at 44100,
// 0.00025 at 176400. Without a positive rate the step is 1 and settings jump.
void TOLMA::resetFilterRecords()
{
    const double g = rate > 0.0 ? juce::jlimit (0.0, 1.0, 44.1 / rate) : 1.0;
    BiquadPeakEQCoeffs* sections[] = {&section1, &section2};
    BandFilterState* records[] = {&record1, &record2};
    for (int k = 0; k < 2; ++k)
    {
        auto& r = *records[k];
        r.approach = g;
        r.keep = 1.0 - g;
        for (int i = 0; i < r.pairs.getSize(); ++i)
            r.pairs[i] = _mm_setzero_pd();
        r.amplitudeFactor = sections[k]->getAmplitudeFactor();
        r.angularFrequency = sections[k]->getAngularFrequency();
        r.widthValue = sections[k]->getWidthValue();
    }
}

// The order matters: the sections get the rate before the records copy their angular frequency,
// and follower.prepare() sets the look-ahead length by which resetRing() and the dry ring are
// sized.
void TOLMA::processingRateChanged (double newRate)
{
    rate = newRate;
    section1.setSampleRate (newRate);
    section2.setSampleRate (newRate);
    resetFilterRecords();
    recalculate (nullptr);
    follower.prepare (newRate);
    follower.resetRing();
    meter.reset();

    const int L = follower.getLookAheadLength();
    // An unchanged length keeps the ring's content. After a change the index returns to 0, as the
    // old one could lie past the end of a shorter ring.
    if (dryRing.getSize() != L)
    {
        dryRing.setSize (L);
        for (int i = 0; i < L; ++i)
            dryRing[i] = _mm_setzero_pd();
        dryRingIndex = 0;
    }

    sizeBlockBuffers();
}

juce::String TOLMA::convertToText (Parameter& p)
{
    // A value of 0.5 stands for 65 hz, and textToValue() turns 65 back into 55 / 110 = 0.5.
    // Exactly 0 bypasses the filter in processStereoFrames().
    if (&p == &highPass)
        return p.getValue() == 0.0 ? juce::String ("off") : juce::String (110.0 * p.getValue() + 10.0) + "hz";
    if (&p == &follower.getAhead())
        return juce::String (p.getValue(), 3) + "ms";
    if (&p == &follower.getAttack())
        return p.valueToText (p) + " (" + juce::String (follower.getShownAttackTime(), 1) + "ms)";
    if (&p == &follower.getRelease())
        return p.valueToText (p) + " (" + juce::String (follower.getShownReleaseTime(), 1) + "ms)";
    return {};
}

double TOLMA::textToValue (Parameter&, const juce::String& text)
{
    return (readStoredNumber (text) - 10.0) / 110.0;
}

double TOLMA::getOutputGain() const
{
    // Monitoring wins over automatic makeup, which wins over the manual knob. Automatic makeup
    // lifts a signal at the threshold to the ceiling: -12 dB and -0.5 dB give a gain of +11.5 dB.
    if (monitor.getValue() != 0.0)
        return 1.0;
    if (automakeup.getValue() != 0.0)
        return ceiling.getGain() / threshold.getGain();
    return makeup.getGain();
}

// Filters one stereo frame in place. While the record differs from the target, each frame moves it
// by a fixed share of the remaining distance and computes coefficients from the moved values, so a
// turned knob makes no sudden step. Once within 1e-8 the record snaps to the target, and the
// ready-made coefficients save the sine and cosine.
void TOLMA::filterSection (const SectionTarget& s, BandFilterState& r, double* x) noexcept
{
    const double w = s.angularFrequency, A = s.amplitudeFactor, b = s.widthValue;
    double b0, b1, b2, a1, a2;

    if (std::abs (r.angularFrequency - w) <= 1e-8 && std::abs (r.amplitudeFactor - A) <= 1e-8 &&
        std::abs (r.widthValue - b) <= 1e-8)
    {
        r.angularFrequency = w;
        r.amplitudeFactor = A;
        r.widthValue = b;
        const auto& c = s.coefficients;
        b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    }
    else
    {
        r.amplitudeFactor = r.approach * A + r.keep * r.amplitudeFactor;
        r.angularFrequency = r.approach * w + r.keep * r.angularFrequency;
        r.widthValue = r.approach * b + r.keep * r.widthValue;
        const double cw = std::cos (r.angularFrequency);
        const double alpha = std::sin (r.angularFrequency) / (2.0 * r.widthValue);
        const double norm = 1.0 / (1.0 + alpha);
        // b0 + b1 + b2 is 0, which is what removes a constant offset. The amplitude factor glides
        // along but does not enter the formula.
        b0 = b2 = (1.0 + cw) * 0.5 * norm;
        b1 = -(1.0 + cw) * norm;
        a1 = -2.0 * cw * norm;
        a2 = (1.0 - alpha) * norm;
    }

    double* x1 = reinterpret_cast<double*> (r.x1);
    double* x2 = reinterpret_cast<double*> (r.x2);
    double* y1 = reinterpret_cast<double*> (r.y1);
    double* y2 = reinterpret_cast<double*> (r.y2);
    for (int lane = 0; lane < 2; ++lane)
    {
        const double in = x[lane];
        // Computed before the history shifts, since the shift overwrites the older values it
        // needs.
        const double y = b0 * in + b1 * x1[lane] + b2 * x2[lane] - (a1 * y1[lane] + a2 * y2[lane]);
        x2[lane] = x1[lane];
        x1[lane] = in;
        y2[lane] = y1[lane];
        y1[lane] = y;
        x[lane] = y;
    }
}

void TOLMA::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    const int n = frames.getSize();
    if (n <= 0)
        return;

    const double Ig = input.getGain(), T = threshold.getGain();
    // Puts the threshold at 1: at -6 dB T is about 0.5, so with no input gain a sample of 0.8
    // becomes about 1.6.
    const double pre = Ig / T;
    const double E = getOutputGain();

    // Only a block longer than the prepared one grows them, as a fallback.
    work.setSize (n);
    dryCopy.setSize (n);

    // Fetched after the sizing, since a growing buffer can move its storage.
    double* w = work.getDoubles();
    double* D = dryCopy.getDoubles();
    const double* in = frames.getDoubles();

    if (highPass.getValue() == 0.0)
    {
        std::copy (in, in + 2 * n, w);
    }
    else
    {
        for (int f = 0; f < n; ++f)
        {
            double x[2] = {in[2 * f], in[2 * f + 1]};
            filterSection (target1, record1, x);
            filterSection (target2, record2, x);
            w[2 * f] = x[0];
            w[2 * f + 1] = x[1];
        }
    }

    // The meter's reference: after the high-pass, before input gain and compression.
    std::copy (w, w + 2 * n, D);

    for (int i = 0; i < 2 * n; ++i)
        w[i] *= pre;

    // The follower takes its frame count from work, so work must hold exactly n frames even when
    // the block is shorter than prepared.
    follower.process (work);

    if (clipper.getValue() != 0.0)
    {
        const int K = clipSettings.getSoftnessIndex();
        const int F = clipSettings.getFlavor();
        const double S = clipSettings.getSaturationSquared();
        const double a = clipSettings.getA1(), invKnee = clipSettings.getGain();
        for (int i = 0; i < 2 * n; ++i)
        {
            const double x = clipLane (w[i], a, invKnee, K, F);
            // S = 0 leaves the sample alone; S = 1 gives 1.5x - 0.5x^3, which takes 0.5 to 0.6875.
            // Samples at 1 and -1 stay put for every S.
            w[i] = x * ((1.0 - S) + S * (1.5 - 0.5 * x * x));
        }
    }

    for (int i = 0; i < 2 * n; ++i)
        w[i] *= T;

    const int L = dryRing.getSize();
    if (L != 0)
    {
        for (int f = 0; f < n; ++f)
        {
            // The swap stores the current dry frame and takes out the one from L frames ago,
            // matching the follower's delay. D points into dryCopy, so the meter below sees the
            // delayed frames.
            std::swap (dryCopy[f], dryRing[dryRingIndex]);
            if (++dryRingIndex >= L)
                dryRingIndex = 0;
        }
    }

    const int mode = (int)peakmeter.getMeterMode().getValue();
    if (mode >= 1 && mode <= 3)
    {
        double level[2] = {-HUGE_VAL, -HUGE_VAL};
        for (int f = 0; f < n; ++f)
        {
            double v[2];
            for (int lane = 0; lane < 2; ++lane)
            {
                const double wv = w[2 * f + lane], dv = D[2 * f + lane];
                // Mode 3 includes the output gain and so meters what leaves the effect. In mode 2
                // a processed sample of 0 counts as ratio 1, which avoids a division by zero.
                if (mode == 1)
                    v[lane] = dv;
                else if (mode == 3)
                    v[lane] = E * wv;
                else
                    v[lane] = wv == 0.0 ? 1.0 : dv / wv;
            }
            if (mode == 2)
                v[0] = v[1] = std::max (v[0], v[1]);
            level[0] = std::max (level[0], v[0]);
            level[1] = std::max (level[1], v[1]);
        }
        // _mm_set_pd takes the upper lane first.
        meter.raisePeak (_mm_set_pd (level[1], level[0]));
    }

    double* out = frames.getDoubles();
    for (int i = 0; i < 2 * n; ++i)
        out[i] = w[i] * E;
}
