#pragma once

#include "BandFilterState.h"
#include "EQBand.h"
#include "MultiFXChainElementFactory.h"
#include "Noise.h"
#include "OnePoleSmoother.h"
#include "SSE2Meter.h"
#include "Saturation.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/PercentageParameter.h"
#include "Orbolib/core/RatioParameter.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/EnvelopeTimebase.h"

#include <memory>

/**
    A stereo channel-strip compressor: a noise floor and a saturation stage in front, a detector
    that mixes the input with the previous gain and frame, a side-chain high-pass, one of four
    voicings ("revision"), a stereo link, a soft knee and an attack and release that shorten after
    a fast drop in level. An optional external side chain (the second input pair, routing path
    only) and mid/side operation. The parameters are read once per block, so modulation does not
    change the sound.
    State (9 pairs): 0 the previous compressed frame, 1 the previous gain, 5 the side-chain
    high-pass memory, 7 the noise seed; the others are carried through. The gain smoother, the
    saturation cells, the crest follower and the voicing history live in the element.
*/
class LumoStrip : public MultiFXChainElement, public ParamaterRecalculator
{
    ORBO_XMLABLE (LumoStrip)

public:
    /** "Lumofex", icon "Lumofexicon", not offered in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<LumoStrip>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "Lumofexicon")
        {
        }
    };

    static constexpr const char* typeName = "Lumofex";

    /** The factory in the process registry, filed under "dynamic"; the first call registers it. */
    static Factory* registerFactory();

    /** The values of "revision". */
    enum Revision
    {
        classic = 0,
        flat = 1,
        dark = 2,
        soft = 3
    };

    /** The program-dependent gain smoother: coefficients, the smoothed overshoot and its helpers. */
    struct StripGainSmoother
    {
        double attackValue = 0.0;
        double releaseValue = 0.0;
        double rate = 44100.0;
        __m128d overshoot = _mm_setzero_pd(); // C
        EnvelopeTimebase timebase;
        double riseCoefficient = 0.0;                // X0
        double fallCoefficient = 0.9170040432046712; // 2^(-1/8)
        __m128d attackCoefficient = _mm_setzero_pd();
        __m128d releaseCoefficient = _mm_setzero_pd();
        __m128d constant = _mm_set1_pd (0.9930924954370359); // 2^(-1/100)
        __m128d bias = _mm_set1_pd (0.006907504562964073);   // 1 - 2^(-1/100)
        __m128d crestEnvelope = _mm_setzero_pd();            // D
        __m128d previousOvershoot = _mm_setzero_pd();        // H
    };

    LumoStrip();
    ~LumoStrip() override;

    void releaseResources() override {}
    void sendModulationChange() override {}

    /** Zeroes the nine pairs, then seeds the noise in pair 7. */
    void initState (__m128d* state) override;

    /** "externalSC" is read-only while inputs equal outputs. */
    void channelConfigurationChanged() override;

    /** The element's rows, then "revision" and "ecoMode". The caller owns the rows. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    /** inputs / (2 when "mono") / (2 when inputs <= outputs). */
    int getNumInputs() override;

    /** The whole signal path, frame by frame. Audio thread, under both oversampler locks. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The 14 listed parameters, then "input1", "input2", "reduction1", "reduction2". */
    juce::Array<Parameter*> getParameters() override;

    /** "revision" and "ecoMode". */
    juce::Array<Parameter*> getToolbarParameters() override;

    /** Meters, noise, crest follower, gain smoother, saturation members, voicing weight and bands follow
     * the rate; C, the state block and the voicing history stay. A rate of 0 or less changes nothing. */
    void processingRateChanged (double rate) override;

    /** "attack" and "release" compute their coefficient and swap it in under the realtime
     * oversampler's lock; "externalSC" rebuilds the channel buffers under it. */
    void recalculate (Parameter& parameter) override;

    /** 1 - exp(-1 / ((0.5 attack + 0.033) rate)) and 1 - exp(-1 / ((10 release + 0.033) rate)); the
     * values limited to 0..1 (a restored one outside would make the smoother diverge). */
    static double attackCoefficient (double attack, double rate) noexcept;
    static double releaseCoefficient (double release, double rate) noexcept;

    DBParameter& getThreshold() { return *threshold; }
    RatioParameter& getRatio() { return *ratio; }
    PercentageParameter& getAttack() { return *attack; }
    PercentageParameter& getRelease() { return *release; }
    DBParameter& getMakeup() { return *makeup; }
    PercentageParameter& getMix() { return *mix; }
    DBParameter& getInputGain() { return *inputGain; }
    OnOffParameter& getMs() { return *ms; }
    PercentageParameter& getLink() { return *link; }
    PercentageParameter& getKnee() { return *knee; }
    SimpleParameter& getHighpass() { return *highpass; }
    OnOffParameter& getExternalSC() { return *externalSC; }
    OnOffParameter& getEcoMode() { return *ecoMode; }
    SimpleParameter& getRevision() { return *revision; }
    OnOffParameter& getScListen() { return *scListen; }
    SimpleParameter& getSaturation() { return *saturation; }
    DBParameter& getHeadroom() { return *headroom; }

    SSE2Meter& getInputMeter() { return inputMeter; }
    SSE2Meter& getReductionMeter() { return reductionMeter; }
    Noise& getNoise() { return noise; }
    EQBand& getVoicingBand (int revisionValue);
    BandFilterState& getVoicingState() { return voicing; }
    const StripGainSmoother& getGainSmoother() const { return smoother; }
    OnePoleSmoother& getCrestFollower() { return crestFollower; }
    double getLumoRate() const noexcept { return processingRate; }

private:
    void createParameters();

    double processingRate = 0.0;
    StripGainSmoother smoother;
    Saturation mainCell1;
    Saturation mainCell2;
    Saturation sideCell1;
    Saturation sideCell2;
    OnePoleSmoother crestFollower;
    SSE2Meter inputMeter;
    SSE2Meter reductionMeter;
    Noise noise;
    EQBand classicBand;
    EQBand darkBand;
    EQBand softBand;
    BandFilterState voicing;

    std::unique_ptr<DBParameter> threshold;
    std::unique_ptr<RatioParameter> ratio;
    std::unique_ptr<PercentageParameter> attack;
    std::unique_ptr<PercentageParameter> release;
    std::unique_ptr<DBParameter> makeup;
    std::unique_ptr<PercentageParameter> mix;
    std::unique_ptr<DBParameter> inputGain;
    std::unique_ptr<OnOffParameter> ms;
    std::unique_ptr<PercentageParameter> link;
    std::unique_ptr<PercentageParameter> knee;
    std::unique_ptr<SimpleParameter> highpass;
    std::unique_ptr<OnOffParameter> externalSC;
    std::unique_ptr<OnOffParameter> ecoMode;
    std::unique_ptr<SimpleParameter> revision;
    std::unique_ptr<OnOffParameter> scListen;
    std::unique_ptr<SimpleParameter> saturation;
    std::unique_ptr<DBParameter> headroom;

    JUCE_DECLARE_NON_COPYABLE (LumoStrip)
};
