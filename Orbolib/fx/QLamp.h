#pragma once

#include "MultiFXChainElementFactory.h"
#include "SSE2Meter.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/OnOffParameter.h"
#include "Orbolib/core/PercentageParameter.h"

#include <memory>

/**
    A stereo clipper: scales the signal so the threshold becomes 1, clips it with one of five
    curves ("type"), feeds the reduction gauge and scales back by threshold x makeup, or to the
    ceiling with "autoGain". All DSP state lives in the element, so voices sharing it share A,
    B and the noise.
*/
class QLamp : public MultiFXChainElement
{
public:
    /** "q-lamp", icon "qlampIcon", allowed in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<QLamp, true>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "qlampIcon")
        {
        }
    };

    static constexpr const char* typeName = "q-lamp";

    /** The factory in the process registry, filed under "distortion"; the first call registers it. */
    static Factory* registerFactory();

    enum ClipType
    {
        classic = 0,
        noisy,
        clean,
        cleanII,
        glassy
    };

    QLamp();
    ~QLamp() override;

    juce::Array<Parameter*> getMainParameters() override;
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override { return {}; }
    juce::Array<Parameter*> getToolbarParameters() override;

    /** Clips every frame; the state argument is not used. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** Reseeds the noise and clears both smoothing states; the meter keeps its level. */
    void processingRateChanged (double rate) override;

    /** The continued-fraction tanh, held at its peak beyond it so it never falls. */
    static double tanhCF (double y) noexcept;

    OnOffParameter& getBypass() { return bypass; }
    OnOffParameter& getAutoGain() { return autoGain; }
    OnOffParameter& getMonitor() { return monitor; }
    DBParameter& getThreshold() { return threshold; }
    DBParameter& getCeiling() { return *ceiling; }
    SimpleParameter& getType() { return *type; }
    DBParameter& getMakeup() { return makeup; }
    PercentageParameter& getKnee() { return knee; }
    SSE2Meter& getMeter() { return meter; }

    double getFollowerState (int lane) const noexcept { return followerA[lane & 1]; }
    double getNoiseSmoothing (int lane) const noexcept { return noiseB[lane & 1]; }

private:
    double clipLane (int lane, double v, int curve, double kneeValue, double rate) noexcept;

    OnOffParameter bypass{"bypass", false};
    OnOffParameter autoGain{"autoGain", false};
    OnOffParameter monitor{"monitor", false};
    DBParameter threshold{"threshold", -24.0, 0.0, 0.0};
    std::unique_ptr<DBParameter> ceiling;
    double followerA[2] = {0.0, 0.0};
    double noiseB[2] = {0.0, 0.0};
    std::unique_ptr<SimpleParameter> type;
    __m128d noiseState = _mm_setzero_pd();
    DBParameter makeup{"makeup", 0.0, 24.0, 0.0};
    PercentageParameter knee{"knee", 0.0, 0.0, 1.0};
    SSE2Meter meter;

    JUCE_DECLARE_NON_COPYABLE (QLamp)
};
