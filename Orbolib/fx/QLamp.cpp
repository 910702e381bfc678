/*
 * Clips stereo frames with one of five curves that share a threshold and a knee. Each sample is
 * divided by the threshold, so that 1 stands for the clip level, shaped by clipLane, and scaled
 * back by an output gain. Four of the curves adapt to the signal through a follower per lane,
 * which lives in members from block to block and is cleared when the processing rate changes. The
 * largest ratio of input to output in a block goes to the reduction meter.
 */
#include "QLamp.h"
#include "MultiFXChainElemtentManager.h"
#include "NoiseGenerator.h"

#include "Orbolib/core/ParameterOption.h"

#include <algorithm>
#include <cmath>

namespace
{
// Where the continued fraction peaks; past it the fraction falls like 22 / y.
constexpr double tanhCFPeak = 4.528295057702936;

// Passes a unchanged up to level and squeezes the excess into the span left below 1. With level
// 0.5, a = 1 gives 0.5 + 0.5 x tanhCF (1), about 0.88. The level must stay below 1, or the span is
// 0.
inline double softClip (double a, double level) noexcept
{
    if (a <= level)
        return a;
    const double span = 1.0 - level;
    return level + span * QLamp::tanhCF ((a - level) / span);
}

// tanhCF (a^e)^(1/e) through exp and log; 0 stays 0.
inline double powerClip (double a, double e) noexcept
{
    // The log needs a positive value. The exponent sets the hardness of the knee: a = 1 gives
    // about 0.76 for e = 1 and about 0.96 for e = 6.
    if (a <= 0.0)
        return 0.0;
    const double y = QLamp::tanhCF (std::exp (e * std::log (a)));
    return std::exp (std::log (y) / e);
}
} // namespace

QLamp::Factory* QLamp::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("distortion");
}

QLamp::QLamp()
    : MultiFXChainElement (0)
{
    ceiling = std::make_unique<DBParameter> ("ceiling", -6.0, 0.0, -0.5);
    ceiling->setValue (ceiling->getDefault());

    type = std::make_unique<SimpleParameter> ("type", 0.0, 4.0, 2.0);
    type->setIntegerMode (true);
    type->setValue (type->getDefault());
    type->setLabel ("ClipType");
    type->addOption (new ParameterOption ("classic", juce::String(), 0.0));
    type->addOption (new ParameterOption ("noisy", juce::String(), 1.0));
    type->addOption (new ParameterOption ("clean", juce::String(), 2.0));
    type->addOption (new ParameterOption ("cleanII", juce::String(), 3.0));
    type->addOption (new ParameterOption ("glassy", juce::String(), 4.0));

    auto& reduction = meter.getGain1();
    reduction.setName ("reduction", true);
    for (auto* g : {&meter.getGain1(), &meter.getGain2()})
    {
        g->setMinimum (0.0);
        g->setMaximum (24.0);
        g->setDefault (0.0);
        g->setIconName ("gauge");
    }

    threshold.setIconName ("threshold");
    knee.setIconName ("knee");
    makeup.setIconName ("makeup");
    autoGain.setIconName ("autoMakeup");
    bypass.setIconName ("power");
    monitor.setIconName ("listen");
    ceiling->setIconName ("ceiling");
    type->setIconName ("saturation");

    for (Parameter* p : std::initializer_list<Parameter*>{&threshold, &knee, &makeup, &autoGain, &bypass,
                                                          &monitor, &reduction, ceiling.get(), type.get()})
        parameters.addParameter (p, {});
}

QLamp::~QLamp()
{
    // The parameters are members or owned here: the list must not delete them.
    parameters.clear();
}

juce::Array<Parameter*> QLamp::getMainParameters()
{
    return {&threshold, &knee, &makeup};
}

juce::Array<Parameter*> QLamp::getToolbarParameters()
{
    return {type.get(), ceiling.get()};
}

// Starts the adaptive curves from rest, as their weights are mostly derived from the rate.
// Reseeding makes the noise repeat its sequence from here.
void QLamp::processingRateChanged (double rate)
{
    MultiFXChainElement::processingRateChanged (rate);
    NoiseGenerator::initState (noiseState);
    followerA[0] = followerA[1] = 0.0;
    noiseB[0] = noiseB[1] = 0.0;
}

double QLamp::tanhCF (double y) noexcept
{
    // Holding the peak keeps every curve rising toward 1 instead of falling for loud input.
    const double s = y < 0.0 ? -1.0 : 1.0;
    const double x = std::min (s * y, tanhCFPeak);
    const double x2 = x * x;
    const double t =
        x / (1.0 + x2 / (3.0 + x2 / (5.0 + x2 / (7.0 + x2 / (9.0 + x2 / (11.0 + x2 / (13.0 + x2)))))));
    return s * t;
}

// Shapes one threshold-relative sample and updates that lane's follower, so it must run once per
// lane and frame, in frame order.
double QLamp::clipLane (int lane, double v, int curve, double k, double rate) noexcept
{
    const double sign = v < 0.0 ? -1.0 : 1.0;
    const double a = sign * v;
    double& A = followerA[lane];

    switch (curve)
    {
        case classic:
        {
            // A zero knee would divide by 0 below, so it becomes a plain hard clip.
            if (k == 0.0)
                return juce::jlimit (-1.0, 1.0, v);
            const double T = 1.0 - k;
            return sign * (a <= T ? a : T + k * std::tanh ((a - T) / k));
        }
        case noisy:
        {
            // Dividing by the rate keeps the follower's speed in time about the same: the weight
            // is 0.01 at 44100 and 0.005 at 88200.
            const double D = 441.0 / rate;
            // The floor keeps both softClip spans above 0 when the knee is 0.
            const double h = std::max (k, 0.00001);
            const double v2 = v * v;
            A = (1.0 - D) * A + D * v2 / (v2 + 1.0);
            // A louder recent signal lowers the point where bending starts: A = 0.3 with h = 0.2
            // gives 0.5.
            const double L1 = 1.0 - std::min (std::max (A + h, h), 1.0);
            const double cl = sign * softClip (a, L1);
            const double g = lane == 0 ? _mm_cvtsd_f64 (NoiseGenerator::next (noiseState))
                                       : _mm_cvtsd_f64 (_mm_unpackhi_pd (noiseState, noiseState));
            double& B = noiseB[lane];
            B = (1.0 - D) * B + D * g;
            const double c2 = softClip (a, 1.0 - 0.5 * h);
            // d is 0 until the second clip bends and negative beyond it, so the smoothed noise
            // only pulls clipped peaks inward, by less than k / 2.
            const double d = c2 - a;
            return cl + B * (k * 0.5) * sign * d / (std::abs (d) + 1.0);
        }
        case clean:
        case cleanII:
        {
            // Above 1 the weight would overshoot and drive A, and so the exponent, negative.
            const double Q = std::min (43659.0 / rate, 1.0);
            A = (1.0 - Q) * A + Q * a;
            // The second pass raises the total weight to 1 - (1 - Q)^2, so clean follows the level
            // faster than cleanII wherever Q is below 1.
            if (curve == clean)
                A = (1.0 - Q) * A + Q * a;
            // The exponent runs from 1 for silence or a full knee to just under 6; k = 0 and A = 1
            // give 3.5.
            const double V = 1.0 + 5.0 * (1.0 - k) * A / (A + 1.0);
            return sign * powerClip (a, V);
        }
        case glassy:
        {
            // This follows the signed sample with a fixed weight per frame, so swings around 0
            // largely cancel.
            A = (1.0 - 0.03333) * A + 0.03333 * v;
            const double z = 5.0 * std::abs (A) / (1.0 + 5.0 * std::abs (A));
            // At k = 0 the exponent falls from 6 with A at 0 toward 2.95 as A grows; at k = 1 it
            // is 1.
            const double e = 1.0 + 5.0 * (1.0 - k) * (0.39 + 0.61 * (1.0 - k) * (1.0 - z));
            return sign * powerClip (a, e);
        }
        default:
            return v;
    }
}

void QLamp::processStereoFrames (SSE2Buffer& frames, __m128d*)
{
    if (bypass.getValue() != 0.0)
        return;

    const double typeValue = type->getValue();
    // Written as a negated range test so that NaN is turned away too, leaving the frames
    // untouched.
    if (!(typeValue >= 0.0 && typeValue <= 4.0))
        return;
    const int curve = (int)std::lround (typeValue);

    const double thr = threshold.getGain();
    const double inverse = 1.0 / thr;
    // A restored knee outside 0..1 would turn the exponents negative; the stored value stays.
    const double kneeValue = knee.getValueWithin (0.0, 1.0, 0.0);
    const double rate = getProcessingRate() > 0.0 ? getProcessingRate() : 44100.0;

    // The threshold factor undoes the division above. Monitoring leaves out the makeup and takes
    // precedence over auto gain, which places the clip level 1 at the ceiling instead.
    double M = thr * makeup.getGain();
    if (monitor.getValue() != 0.0)
        M = thr;
    else if (autoGain.getValue() != 0.0)
        M = ceiling->getGain();

    // The noise lanes advance together: the first lane's call steps the pair, the second reads it.
    double level = 0.0;
    auto* d = frames.getDoubles();
    const int n = frames.getSize();
    for (int i = 0; i < n; ++i)
    {
        double* frame = d + 2 * i;
        for (int lane = 0; lane < 2; ++lane)
        {
            const double v = frame[lane] * inverse;
            const double out = clipLane (lane, v, curve, kneeValue, rate);
            // An input of 2 clipped to 1 reads as 2; a zero output counts as no reduction and
            // avoids dividing by 0.
            const double R = out == 0.0 ? 1.0 : v / out;
            level = std::max (level, R);
            frame[lane] = out * M;
        }
    }

    // Both meter lanes get the larger reading of the two channels; an empty block has none to
    // give.
    if (n > 0)
        meter.raisePeak (_mm_set1_pd (level));
}
