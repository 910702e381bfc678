/*
 * Compresses stereo blocks in place, with the detector fed by the signal itself or by a side-chain
 * pair. Each processed block turns the parameters into one set of coefficients, then runs every
 * frame through a high pass, channel linking, an envelope follower and a gain curve. Filter and
 * envelope memory lives in the caller's state array, so consecutive blocks must pass the same one.
 * The audio code leaves gain minima and level peaks in meterBuffer, which the timer turns into
 * decibels and lets decay. Changing the side chain reallocates the channel buffers under the lock
 * that processing holds.
 */
#include "CompressorH.h"
#include "FollowComp.h"
#include "TransferComp.h"
#include "MultiFXChainElemtentManager.h"

#include "Orbolib/core/ParameterOption.h"
#include "Orbolib/core/QuickEditorWindow.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <algorithm>
#include <cmath>

namespace
{
// A restored value is kept as read; the DSP only ever sees it inside the range it is made for.
double limited (const Parameter& p, double low, double high)
{
    return p.getValueWithin (low, high, low);
}

// The linear gain of a decibel parameter, held inside the linear image of its range.
double limitedGain (const DBParameter& p)
{
    const double low = std::pow (10.0, p.getMinimum() * 0.05);
    const double high = std::pow (10.0, p.getMaximum() * 0.05);
    return juce::jlimit (low, high, p.getGain());
}

} // namespace

//==============================================================================
CompressorHFactory* CompressorHFactory::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<CompressorHFactory> ("dynamic");
}

//==============================================================================
CompressorH::CompressorH()
    : MultiFXChainElement (8)
{
    gain.setIconName ("makeup");

    // The first pair holds the lowest gain per lane, where 1 means no reduction; the second holds
    // the highest detector level, starting from silence.
    meterBuffer[0] = _mm_set1_pd (1.0);
    meterBuffer[1] = _mm_setzero_pd();
    startTimer (20);

    bypass.setIconName ("power");
    threshold.setIconName ("threshold");
    ratio.setIconName ("ratio");
    attack.setIconName ("attack");
    release.setIconName ("release");
    accel.setIconName ("clock");
    knee.setIconName ("knee");
    range.setIconName ("range");
    steep.setIconName ("knee2");
    highpass.setIconName ("hp");
    ms.setIconName ("ms");
    link.setIconName ("link");
    mix.setIconName ("percentage");
    meter1.setIconName ("gauge");
    meter2.setIconName ("gauge");
    sidechain.setIconName ("sidechain");
    for (auto* p : {&meter1c, &meter1m, &meter2c, &meter2m})
        p->setIconName ("gauge");

    for (Parameter* p : std::initializer_list<Parameter*>{
             &bypass, &threshold, &ratio,   &attack,  &release, &accel,  &knee, &range,
             &steep,  &highpass,  &ms,      &link,    &gain,    &mix,    &out,  &meter1,
             &meter2, &sidechain, &meter1c, &meter1m, &meter2c, &meter2m})
        parameters.addParameter (p, {});

    for (auto* m : {&meter1, &meter2})
    {
        m->setReadOnly (true);
        m->setDisplayOnly (true);
    }

    threshold.setTextConverter (this);
    highpass.setTextConverter (this);
    sidechain.setRecalculator (this);

    ms.addOption (new ParameterOption ("L/R", juce::String(), 0.0));
    ms.addOption (new ParameterOption ("M/S", juce::String(), 1.0));
    for (auto* p : {&meter1c, &meter2c})
    {
        p->addOption (new ParameterOption ("L/M", juce::String(), 1.0));
        p->addOption (new ParameterOption ("R/S", juce::String(), 0.0));
    }
    for (auto* p : {&meter1m, &meter2m})
    {
        p->addOption (new ParameterOption ("in", juce::String(), 1.0));
        p->addOption (new ParameterOption ("GR", juce::String(), 0.0));
    }

    // Empty, so that the factory names a new instance after itself.
    setName ({});

    setChannelConfiguration (4, 2);
}

CompressorH::~CompressorH()
{
    // The curve views hold the unit weakly; their windows go with it.
    QuickEditorWindow::closeAllFor (this);
    stopTimer();
    sidechain.setRecalculator (nullptr);
    threshold.setTextConverter (nullptr);
    highpass.setTextConverter (nullptr);

    // The parameters are members: the list must not delete them.
    parameters.clear();
}

juce::Array<Parameter*> CompressorH::getMainParameters()
{
    return {&threshold, &ratio, &attack, &release, &gain};
}

void CompressorH::initState (__m128d* state)
{
    if (state != nullptr)
        std::fill (state, state + getStateSize(), _mm_setzero_pd());
}

void CompressorH::channelConfigurationChanged()
{
    // With as many inputs as outputs there is no extra pair to detect from, so the switch is
    // locked.
    sidechain.setReadOnly (numInputs == numOutputs);
}

int CompressorH::getNumInputs()
{
    return numInputs / (mono.isOn() ? 2 : 1) / (numInputs <= numOutputs ? 2 : 1);
}

void CompressorH::recalculate (Parameter&)
{
    // processStereoFrames holds the same lock while it reads channelPairBuffers, so the buffers
    // cannot be replaced in the middle of a block.
    const juce::ScopedLock sl (realtimeOverSampler.getLock());
    allocateChannelBuffers();
}

juce::String CompressorH::convertToText (Parameter& parameter)
{
    // The sign is flipped because the value is a gain on the detector: 24 makes the signal reach
    // the curve 24 dB earlier and reads "-24.00db".
    if (&parameter == &threshold)
        return juce::String (-parameter.getValue(), 2) + "db";
    if (&parameter == &highpass)
        return juce::String (parameter.getValue()) + "hz";
    return {};
}

double CompressorH::getEffectiveRate() const noexcept
{
    // Every rate-dependent coefficient divides by this result, so a zero, negative or non-finite
    // rate is replaced by the default.
    const double rate = processingRate.load();
    return std::isfinite (rate) && rate > 0.0 ? rate : defaultRate;
}

CompressorH::Coefficients CompressorH::getCoefficients() const
{
    const double rate = getEffectiveRate();
    const double rel = limited (release, 0.0, 1.0);

    Coefficients c;
    // Step of the one-pole filters: 250 Hz at a rate of 44100 gives 4.41 * 250 / 44100 = 0.025.
    c.hp = 4.41 * limited (highpass, 0.0, 250.0) / rate;
    // A longer attack means a smaller step: at a rate of 96000 it runs from 1 at attack 0 down to
    // about 0.001 at attack 1.
    c.kA = (1.0 - 0.99900001 * std::pow (limited (attack, 0.0, 1.0), 0.0999999998)) * 96000.0 / rate;
    // Falls as release rises; before the rate scaling the bracket is about 0.162 at release 0 and
    // 0.0041 at release 1, so it stays positive.
    c.kR = (1.000099999997 - std::pow ((std::pow (rel, 1.5) + 0.001) * 0.85000002, 0.025)) * 1000.0 / rate;
    // The eighth power keeps the lower half of the control subtle: the first term is about 3.9 /
    // rate at 0.5 but 1000 / rate at 1. The second term keeps 4.41 / rate even at 0.
    c.acc = 10.0 * (std::pow (limited (accel, 0.0, 1.0), 8.0) * 100.0 / rate + 0.441 / rate);
    // Halved so that full link weighs both lanes equally and gives them the same detector level.
    c.link = limited (link, 0.0, 1.0) * 0.5;
    // Knee and steepness stay just below 1, because processing divides by 1 minus each of them.
    c.knee = limited (knee, 0.0, 1.0) * 0.99999;
    c.steep = limited (steep, 0.0, 1.0) * 0.99999;
    c.threshold = limitedGain (threshold);
    c.range = limitedGain (range);
    c.gain = limitedGain (gain);
    c.ratio = limited (ratio, 0.0, 1.0);
    c.mix = limited (mix, 0.0, 1.0);
    return c;
}

void CompressorH::itemClicked (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;

    // The click may land on a child of a slider, so all ancestors are searched; a popup click on a
    // slider opens no curve views.
    for (auto* c = e.originalComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<ToolbarSlider*> (c) != nullptr)
            return;

    // A second click shows the pair already open.
    if (QuickEditorWindow::bringToFrontFor (this))
        return;

    auto transferView = std::make_unique<TransferComp> (*this);
    transferView->setSize (500, 500);
    QuickEditorWindow::showFor (this, std::move (transferView), {}, {}, e.eventComponent);

    auto followView = std::make_unique<FollowComp> (*this);
    followView->setSize (500, 500);
    QuickEditorWindow::showFor (this, std::move (followView), {}, {}, e.eventComponent);
}

void CompressorH::timerCallback()
{
    auto* m = meterBuffer.getDoubles();

    // Index 0 of a pair is the first lane (R/S), index 1 the second (L/M).
    auto show = [m] (DBParameter& meter, const Parameter& lane, const Parameter& quantity)
    {
        const int k = lane.getValue() >= 0.5 ? 1 : 0;
        // A gain of 0.5 shows about 6 dB of reduction; a level of 0.1 shows 10 * -1 + 24 = 14.
        // Silence yields minus infinity, which the limit below turns into 0.
        const double v =
            quantity.getValue() >= 0.5 ? 10.0 * std::log10 (m[2 + k]) + 24.0 : 20.0 * std::log10 (1.0 / m[k]);
        meter.setValue (std::isnan (v) ? 0.0 : juce::jlimit (0.0, 24.0, v));
    };
    show (meter1, meter1c, meter1m);
    show (meter2, meter2c, meter2m);

    // Both steps move their reading by 0.5 dB per 20 ms tick, as reduction uses a factor of 20 and
    // level a factor of 10. Gains climb and levels sink until processing records a new extreme.
    const double gainStep = std::pow (10.0, 0.025);
    const double levelStep = std::pow (10.0, -0.05);
    m[0] *= gainStep;
    m[1] *= gainStep;
    m[2] *= levelStep;
    m[3] *= levelStep;
}

void CompressorH::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    const juce::ScopedLock sl (realtimeOverSampler.getLock());

    const int n = frames.getSize();
    auto* x = frames.getDoubles();
    const double O = limitedGain (out);

    if (bypass.isOn())
    {
        // Bypass still applies the output gain, and leaves the filter and envelope state
        // untouched.
        for (int i = 0; i < 2 * n; ++i)
            x[i] *= O;
        return;
    }

    if (state == nullptr)
        return;

    // Only a side-chain pair this very block filled, and long enough for it, is read.
    const double* detector = x;
    if (sidechain.isOn() && numInputs > numOutputs && channelPairBuffers.size() >= 2 &&
        getNumFilledPairBuffers() >= 2 && channelPairBuffers.getUnchecked (1)->getSize() >= n)
        detector = channelPairBuffers.getUnchecked (1)->getDoubles();

    const auto co = getCoefficients();
    const double hp = co.hp;
    const double nl = co.link;
    const double Q = co.knee;
    const double P = co.steep;
    const double T = co.threshold;
    const double R = co.range;
    const double invR = 1.0 / R;
    const double kneeScale = 2.0 / (1.0 - Q);
    const double steepScale = 2.0 / (1.0 - P);
    const double G = co.gain;
    const double rt = co.ratio;
    const double wetShare = co.mix;
    const bool midSide = ms.getValue() >= 0.5;

    // Each __m128d is seen as two doubles, one per lane. These indices must match the write-back
    // after the loop.
    double* s = reinterpret_cast<double*> (state);
    double a[2] = {s[2], s[3]};
    double b[2] = {s[8], s[9]};
    double e[2] = {s[10], s[11]};
    double acu[2] = {s[12], s[13]};

    auto* meter = meterBuffer.getDoubles();

    for (int i = 0; i < n; ++i)
    {
        // The detector may be the very buffer being written, so detector and input are both read
        // before the frame is overwritten.
        double d[2] = {detector[2 * i], detector[2 * i + 1]};
        const double x1 = x[2 * i], x2 = x[2 * i + 1];
        double xs[2] = {x1, x2};

        if (midSide)
        {
            // Lane 1 carries the sum and lane 0 the difference, for detector and signal alike.
            d[1] = detector[2 * i] + detector[2 * i + 1];
            d[0] = detector[2 * i] - detector[2 * i + 1];
            xs[0] = x1 - x2;
            xs[1] = x1 + x2;
        }

        double h[2];
        for (int c = 0; c < 2; ++c)
        {
            // Two low passes in series: b follows what a leaves over, and subtracting both from
            // the input leaves the high-passed detector signal.
            a[c] = a[c] * (1.0 - hp) + d[c] * hp;
            b[c] = b[c] * (1.0 - hp) + (d[c] - a[c]) * hp;
            h[c] = d[c] - a[c] - b[c];
        }

        double z[2];
        for (int c = 0; c < 2; ++c)
        {
            double y = std::abs (h[c] * (1.0 - nl) + h[1 - c] * nl);
            // The peak is taken before the threshold gain, so the level meter does not move with
            // the threshold.
            meter[2 + c] = std::max (meter[2 + c], y);
            y *= T;

            follow (e[c], acu[c], y, co);

            const double t = bend (e[c], Q, kneeScale);
            const double w = bend (e[c] * invR, P, steepScale);
            // Once over is positive, the envelope cancels out of r and w * R - t remains, so the
            // range bounds the reduction.
            const double over = std::max (e[c] - w * R, 0.0);
            const double r = std::max (e[c] - t - over, 0.0);
            // As r is never negative, the gain stays at or below 1: ratio 1 and r = 1 give 0.5,
            // while ratio 0 never reduces.
            const double g = 1.0 / (1.0 + rt * r);

            meter[c] = std::min (meter[c], g);
            z[c] = xs[c] * G * g;
        }

        if (midSide)
        {
            const double z1 = z[0], z2 = z[1];
            // Undoes the sum and difference: inputs 0.6 and 0.2 became 0.4 and 0.8, and at unity
            // gain return as (0.8 + 0.4) / 2 and (0.8 - 0.4) / 2.
            z[0] = (z2 + z1) * 0.5;
            z[1] = (z2 - z1) * 0.5;
        }

        // The dry share is the unprocessed input without makeup gain; the output gain scales both
        // shares.
        x[2 * i] = (z[0] * wetShare + x1 * (1.0 - wetShare)) * O;
        x[2 * i + 1] = (z[1] * wetShare + x2 * (1.0 - wetShare)) * O;
    }

    s[2] = a[0];
    s[3] = a[1];
    s[8] = b[0];
    s[9] = b[1];
    s[10] = e[0];
    s[11] = e[1];
    s[12] = acu[0];
    s[13] = acu[1];
}
