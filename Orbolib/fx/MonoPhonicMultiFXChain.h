#pragma once

#include "MultiFXChain.h"
#include "SSE2TransportBuffer.h"

#include "Orbolib/core/ModulationSourceList.h"

/**
    The chain that runs once per block for a whole signal: a serial chain with the buffer its
    writers gather the block in and a latency-compensation ring. The base of busses, sound chains,
    nested chains and split branches. It is also a source list without sources.
*/
class MonoPhonicMultiFXChain : public MultiFXChain, public SSE2TransportBuffer, public ModulationSourceList
{
public:
    /** Flags 1 when flag is non-zero, else 0; every user passes 0. */
    explicit MonoPhonicMultiFXChain (int flag);
    ~MonoPhonicMultiFXChain() override;

    int getNumSources() override { return 0; }
    ModulationSource* getSource (int) override { return nullptr; }

    /**
        Runs the gathered block of n frames: zero-fills from the write mark, delays by the ring,
        then the chain on the current buffer. Audio thread.
    */
    void runBlock (int numFrames);

    SSE2DelayRing& getDelayRing() { return *delayRing; }

    // Resolve what the chain and the source list both offer.
    juce::String getIconName() const override { return MultiFXChain::getIconName(); }
    juce::String getName() const override { return MultiFXChain::getName(); }

private:
    std::unique_ptr<SSE2DelayRing> delayRing;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MonoPhonicMultiFXChain)
    JUCE_DECLARE_NON_COPYABLE (MonoPhonicMultiFXChain)
};
