#pragma once

#include "FactorChain.h"
#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/DBParameter.h"
#include "Orbolib/core/PanParameter.h"
#include "Orbolib/core/PercentageParameter.h"

/**
    Volume, balance and stereo width. In a chain it reads its four per-frame curves; a bus uses
    only applyGainAndPan with the plain values. The first lane is the right channel, and a
    positive pan raises it.
*/
class StereoAmp : public MultiFXChainElement
{
public:
    /** "Stereo Amp", icon "stereo", allowed in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<StereoAmp, true>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "stereo")
        {
        }
    };

    static constexpr const char* typeName = "Stereo Amp";

    /**
        The factory in the process registry, filed under "util"; the first call registers it
        (message thread, at start-up or when the first bus is built).
    */
    static Factory* registerFactory();

    StereoAmp();
    ~StereoAmp() override;

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** The volume, pan, mid and side curves on every frame. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The plain volume gain and pan, no modulation; nothing at unity gain and centre pan. Audio thread. */
    void applyGainAndPan (SSE2Buffer& frames) noexcept;

    DBParameter& getVolume() { return volume; }
    PanParameter& getPan() { return pan; }
    PercentageParameter& getMid() { return *mid; }
    PercentageParameter& getSide() { return *side; }

private:
    DBParameter volume{"volume", -128.0, 128.0, 0.0};
    PanParameter pan{"pan"};
    std::unique_ptr<PercentageParameter> mid;
    std::unique_ptr<PercentageParameter> side;
    FactorChain firstLaneFactor;
    FactorChain secondLaneFactor;

    JUCE_DECLARE_NON_COPYABLE (StereoAmp)
};
