#pragma once

#include "ChainTestTypes.h"

#include <cmath>

// A chain at 44.1 kHz holding one element at the given oversampling ratio (factor 2^ratio).
struct OneElementChain
{
    OneElementChain (MultiFXChainElement* element, int ratio, int blockSize = 256, double rate = 44100.0)
        : chain (0)
        , block (blockSize)
    {
        chain.prepare (blockSize, rate);
        element->moveToList (&chain, -1, nullptr);
        element->getRealtimeOverSampler().getRatio().setValue (ratio);
    }

    // The peak level of the first lane for a sine of f Hz, measured over the second half of
    // frames frames; the second lane carries the same sine.
    double sineLevel (double f, int frames, double rate = 44100.0)
    {
        chain.prepare (block.getSize(), rate);
        double peak = 0.0;
        const double w = juce::MathConstants<double>::twoPi * f / rate;
        for (int done = 0; done < frames; done += block.getSize())
        {
            for (int k = 0; k < block.getSize(); ++k)
                block[k] = _mm_set1_pd (std::sin (w * (done + k)));

            chain.processDoubleBlock (block);
            if (done >= frames / 2)
                for (int k = 0; k < block.getSize(); ++k)
                    peak = std::max (peak, std::abs (lane (block, k, 0)));
        }
        return peak;
    }

    MultiFXChain chain;
    SSE2Buffer block;
};
