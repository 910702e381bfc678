#pragma once

#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/ParameterTextConverter.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/RatioParameter.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/SimpleParameter.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>

/**
    A feed-forward compressor: side-chain high-pass, optional external side chain (the second
    input pair, routing path only), stereo link, mid/side, a soft-knee transfer curve, a soft
    range limit on the reduction and a release that speeds up after every attack.
    State: pairs 1 and 4 the high-pass low-passes, pair 5 the envelope, pair 6 the release
    accumulator; the rest is unused.
*/
class CompressorH : public MultiFXChainElement,
                    public ParameterTextConverter,
                    public ParamaterRecalculator,
                    public juce::Timer
{
public:
    static constexpr const char* typeName = "Wendel";

    /** The rate the coefficients assume until the first processing rate arrives. */
    static constexpr double defaultRate = 44100.0;

    CompressorH();
    ~CompressorH() override;

    juce::Array<Parameter*> getMainParameters() override;
    void initState (__m128d* state) override;
    void channelConfigurationChanged() override;
    int getNumInputs() override;
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;
    void processingRateChanged (double rate) override { processingRate.store (rate); }

    /** Rebuilds the channel buffers under the realtime lock ("sidechain" changed). */
    void recalculate (Parameter& parameter) override;

    /** "threshold" negated as "-6.00db", "highpass" as "<value>hz", anything else empty. */
    juce::String convertToText (Parameter& parameter);
    juce::String valueToText (Parameter& parameter) override { return convertToText (parameter); }
    juce::String getTextName (Parameter& parameter) override { return parameter.getTextName (parameter); }

    /** Moves the min-gain and level pairs to the meters, then lets them relax. GUI thread. */
    void timerCallback() override;

    /** The rate the DSP divides by: the processing rate, or defaultRate while none is set. */
    double getEffectiveRate() const noexcept;

    /** The per-block values of the DSP at its rate, from the parameters limited to their ranges. */
    struct Coefficients
    {
        double hp, kA, kR, acc, link, knee, steep, threshold, range, gain, ratio, mix;
    };
    Coefficients getCoefficients() const;

    /** Above the point p, v bends toward 1 (tanh in rational form), never above v; scale is
        2 / (1 - p), taken once per block. Inline: the frame loop calls it four times a frame. */
    static double bend (double v, double p, double scale) noexcept
    {
        if (v <= p)
            return v;

        const double u = (v - p) * scale;
        const double m = ((3.0 + u) * u + 6.0) * u + 6.0;
        const double t = p + (m - 6.0) / (m + 6.0) * (1.0 - p);

        // Beyond about 1e100 m overflows and the ratio is no longer a number: the bend is complete.
        return std::isfinite (m) ? std::min (t, v) : std::min (1.0, v);
    }

    /** One step of the follower toward the driven level y: envelope e, release accumulator s. */
    static void follow (double& e, double& s, double y, const Coefficients& c) noexcept
    {
        const double dist = e - y;
        const double cc = 2.0 - 1.0 / (dist * dist + 1.0);
        double k;
        if (y <= e)
        {
            s = s * (1.0 - c.acc) + c.kR * c.acc * cc;
            k = s / 2.2;
        }
        else
        {
            s = c.kR * c.acc * cc;
            k = cc * c.kA / 2.2;
        }
        e = (1.0 - k) * e + k * y;
    }

    /** A popup click not started on a toolbar slider opens the transfer and follower views, or
        brings the open ones to the front. */
    void itemClicked (const juce::MouseEvent& e) override;

    /** Pair 0 the lowest gain since the last tick, pair 1 the highest detector level. */
    const SSE2Buffer& getMeterBuffer() const { return meterBuffer; }

    SimpleParameter& getHighpass() { return highpass; }
    SimpleParameter& getMs() { return ms; }
    PercentageParameter& getLink() { return link; }
    DBParameter& getThreshold() { return threshold; }
    RatioParameter& getRatio() { return ratio; }
    DBParameter& getRange() { return range; }
    PercentageParameter& getSteep() { return steep; }
    PercentageParameter& getAttack() { return attack; }
    PercentageParameter& getRelease() { return release; }
    PercentageParameter& getAccel() { return accel; }
    DBParameter& getGain() { return gain; }
    OnOffParameter& getSidechain() { return sidechain; }
    DBParameter& getMeter1() { return meter1; }
    DBParameter& getMeter2() { return meter2; }
    SimpleParameter& getMeter1c() { return meter1c; }
    SimpleParameter& getMeter1m() { return meter1m; }
    SimpleParameter& getMeter2c() { return meter2c; }
    SimpleParameter& getMeter2m() { return meter2m; }
    PercentageParameter& getKnee() { return knee; }
    SimpleParameter& getFollower() { return follower; }
    SimpleParameter& getTransfer() { return transfer; }
    DBParameter& getOut() { return out; }
    PercentageParameter& getMix() { return mix; }
    OnOffParameter& getBypass() { return bypass; }

private:
    SSE2Buffer meterBuffer{2};

    SimpleParameter highpass{"highpass", 0.0, 250.0, 0.0};
    SimpleParameter ms{"ms", 0.0, 1.0, 0.0};
    PercentageParameter link{"link", 1.0, 0.0, 1.0};
    DBParameter threshold{"threshold", 0.0, 24.0, 0.0};
    RatioParameter ratio{"ratio", 0.5};
    DBParameter range{"range", 0.0, 50.0, 50.0};
    PercentageParameter steep{"steep", 0.5, 0.0, 1.0};
    PercentageParameter attack{"attack", 0.1, 0.0, 1.0};
    PercentageParameter release{"release", 0.5, 0.0, 1.0};
    PercentageParameter accel{"accel", 0.25, 0.0, 1.0};
    DBParameter gain{"gain", -24.0, 24.0, 0.0};
    OnOffParameter sidechain{"sidechain", false};
    DBParameter meter1{"meter1", 0.0, 24.0, 0.0};
    DBParameter meter2{"meter2", 0.0, 24.0, 0.0};
    SimpleParameter meter1c{"meter1c", 0.0, 1.0, 0.0};
    SimpleParameter meter1m{"meter1m", 0.0, 1.0, 0.0};
    SimpleParameter meter2c{"meter2c", 0.0, 1.0, 1.0};
    SimpleParameter meter2m{"meter2m", 0.0, 1.0, 0.0};
    PercentageParameter knee{"knee", 1.0, 0.0, 1.0};
    SimpleParameter follower{"follower", 0.0, 5.0, 5.0};
    SimpleParameter transfer{"transfer", 0.0, 3.0, 3.0};
    DBParameter out{"out", -24.0, 24.0, 0.0};
    PercentageParameter mix{"mix", 1.0, 0.0, 1.0};
    OnOffParameter bypass{"bypass", false};

    // Also read by the curve views on the message thread.
    std::atomic<double> processingRate { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (CompressorH)
};

/** "Wendel", icon "WendelIcon", not offered in per-voice chains. */
class CompressorHFactory : public MultiFXChainElementFactoryT<CompressorH>
{
public:
    CompressorHFactory()
        : MultiFXChainElementFactoryT (CompressorH::typeName, "WendelIcon")
    {
    }

    /** The factory in the process registry, filed under "dynamic"; the first call registers it. */
    static CompressorHFactory* registerFactory();
};
