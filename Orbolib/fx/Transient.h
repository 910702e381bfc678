#pragma once

#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/PercentageParameter.h"

/**
    Emphasises or softens attacks and tails without a threshold. Three followers of the stereo peak
    (medium, fast, slow) run per frame; fast over medium marks attacks, slow over medium marks
    decays, and each ratio raised to a power the user sets becomes a gain on both lanes.
    State: three pairs, the medium, fast and slow envelopes (both lanes equal).
*/
class Transient : public MultiFXChainElement
{
public:
    /** "Transient", icon "transient", offered in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<Transient, true>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "transient")
        {
        }
    };

    static constexpr const char* typeName = "Transient";

    /** The factory in the process registry, filed under "dynamic"; the first call registers it. */
    static Factory* registerFactory();

    /** The follower rates in 1/s: medium, fast, slow (the coefficient table's order). */
    static constexpr double mediumRate = 30.0;
    static constexpr double fastRate = 1250.0;
    static constexpr double slowRate = 3.0;

    Transient();
    ~Transient() override;

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Refills the coefficient table from the processing rate, under the oversampler's lock. */
    void processingRateChanged (double rate) override;

    /** The followers and the two gains per frame, from the plain "attack" and "sustain". Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /**
        Six pairs, both lanes equal: for the medium, fast and slow rate in turn, -exp(-rate / r)
        then 1 - exp(-rate / r), with r the processing rate.
    */
    const __m128d* getCoefficients() const noexcept { return coefficients; }

    PercentageParameter& getAttack() { return attack; }
    PercentageParameter& getSustain() { return sustain; }

private:
    PercentageParameter attack{"attack", 0.0, -1.0, 1.0};
    PercentageParameter sustain{"sustain", 0.0, -1.0, 1.0};

    // From the processing rate, so that the oversampling factor changes no time constant.
    __m128d coefficients[6];

    JUCE_DECLARE_NON_COPYABLE (Transient)
};
