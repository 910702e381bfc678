#pragma once

#include "ChainTestTypes.h"

#include <cstring>
#include <vector>

namespace crush
{
// Interleaved pairs, first lane first, as the chain's blocks hold them.
using Frames = std::vector<double>;

// Runs the element alone in a chain at 44.1 kHz with the oversampling ratio index (0 is factor
// 1, 2 is factor 4) over the frames, in blocks of 512. The chain takes the element.
inline Frames runInChain (MultiFXChainElement* element, int ratioIndex, const Frames& input)
{
    MultiFXChain chain (0);
    chain.prepare (512, 44100.0);
    element->moveToList (&chain, -1, nullptr);
    element->getRealtimeOverSampler().getRatio().setValue ((double)ratioIndex);

    Frames out (input.size());
    const int numFrames = (int)input.size() / 2;
    SSE2Buffer block (512);
    for (int start = 0; start < numFrames; start += 512)
    {
        const int n = std::min (512, numFrames - start);
        block.setSize (n);
        std::memcpy (block.getDoubles(), input.data() + 2 * start, sizeof (double) * 2 * (size_t)n);
        chain.processDoubleBlock (block);
        std::memcpy (out.data() + 2 * start, block.getDoubles(), sizeof (double) * 2 * (size_t)n);
    }

    return out;
}

// The element written into a chain's XML and made again from it through the registry.
inline std::unique_ptr<MultiFXChainElement> roundTrip (MultiFXChainElement& element)
{
    juce::XmlElement parent ("chain");
    element.addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    if (stored == nullptr)
        return {};

    std::unique_ptr<MultiFXChainElement> again (
        MultiFXChainElemtentManager::getInstance()->createElementFromXml (stored));
    if (again != nullptr)
        again->readXml (stored, XmlFlags::fullState, nullptr);
    return again;
}

// The values of every parameter of the element's list, by name.
inline juce::StringPairArray parameterValues (MultiFXChainElement& element)
{
    juce::StringPairArray values;
    for (auto* p : element.getParameters())
        values.set (p->getName(), juce::String (p->getValue(), 12));
    return values;
}

inline bool sameBits (const SSE2Buffer& a, const SSE2Buffer& b)
{
    return a.getSize() == b.getSize() &&
           std::memcmp (a.getDoubles(), b.getDoubles(), sizeof (double) * 2 * (size_t)a.getSize()) == 0;
}
} // namespace crush
