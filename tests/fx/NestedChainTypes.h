#pragma once

#include "ChainTestTypes.h"

#include "Orbolib/fx/MultiFXSubChain.h"
#include "Orbolib/fx/SplitChain.h"

// An effect that reports a fixed latency (in base-rate frames) and delays its frames by as many
// processing-rate frames.
class FixedLatencyElement : public MultiFXChainElement
{
public:
    explicit FixedLatencyElement (int latencyFrames)
        : MultiFXChainElement (0)
        , latency (latencyFrames)
        , ring (std::max (1, latencyFrames))
    {
        for (int k = 0; k < ring.getSize(); ++k)
            ring[k] = _mm_setzero_pd();
    }

    int getLatencySamples() override { return latency + MultiFXChainElement::getLatencySamples(); }

    void processStereoFrames (SSE2Buffer& frames, __m128d*) override
    {
        if (latency == 0)
            return;

        for (int k = 0; k < frames.getSize(); ++k)
        {
            std::swap (frames[k], ring[position]);
            position = (position + 1) % latency;
        }
    }

    const int latency;
    SSE2Buffer ring;
    int position = 0;
};

// The two nesting elements' factories, registered once beside the test effects.
inline void ensureNestingEffects()
{
    ensureTestEffects();
    auto* registry = MultiFXChainElemtentManager::getInstance();
    for (int i = 0; i < registry->getNumFactories(); ++i)
        if (registry->getFactory (i)->getName() == "SplitChain")
            return;

    registry->registerFactory (new MultiFXSubChain::Factory(), "util");
    registry->registerFactory (new SplitChain::Factory(), "util");
}

template <class T> T* makeNesting (const juce::String& typeName)
{
    ensureNestingEffects();
    juce::XmlElement e ("multifxchainelement");
    e.setAttribute ("typename", typeName);
    return dynamic_cast<T*> (MultiFXChainElemtentManager::getInstance()->createElementFromXml (&e));
}

// Ratio index 1 is factor 2; the oversampler adds its own latency: 48 frames in linear phase,
// 3 in polyphase.
inline void setFactorTwo (MultiFXChainElement& e, bool linearPhase)
{
    e.getRealtimeOverSampler().getType().setValue (linearPhase ? MultiOverSampler::linearPhaseMode
                                                               : MultiOverSampler::polyphaseMode);
    e.getRealtimeOverSampler().getRatio().setValue (1.0);
}
