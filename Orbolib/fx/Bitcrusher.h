#pragma once

#include "BitDepthFactorMap.h"
#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/PercentageParameter.h"

/** The bit depth, 0..1 for 1 to 24 bits, shown in percent. */
class BitParameter : public PercentageParameter
{
public:
    BitParameter();
};

/**
    Truncates every sample toward zero to a grid of f steps per unit, f read per frame from the
    shared factor table by the "bitdepth" curve. Keeps no signal state.
*/
class Bitcrusher : public MultiFXChainElement
{
public:
    /** "Bitcrusher", icon "bitcrush", allowed in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<Bitcrusher, true>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName, "bitcrush")
        {
        }
    };

    static constexpr const char* typeName = "Bitcrusher";

    /** The factory in the process registry, filed under "distortion"; the first call registers it. */
    static Factory* registerFactory();

    Bitcrusher();
    ~Bitcrusher() override;

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Every frame truncated by its factor; without a filled curve the plain value applies. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The factor for a bit value v: the table interpolated at 5119 v, the position wrapped into it. */
    double getFactor (double v) const noexcept;

    BitParameter& getBits() { return bits; }

private:
    BitParameter bits;
    const BitDepthFactorMap* factorMap = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Bitcrusher)
};
