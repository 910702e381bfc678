#pragma once

#include "TestHelpers.h"

#include "Orbolib/eq/EQInstanceList.h"
#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/fx/MultiFXChain.h"

#include <cmath>
#include <limits>
#include <memory>

namespace eqtest
{
inline double lane (const SSE2Buffer& b, int frame, int which)
{
    return b.getDoubles()[2 * frame + which];
}

inline SSE2Buffer constantBlock (int n, double value)
{
    SSE2Buffer b (n);
    for (int i = 0; i < n; ++i)
        b[i] = _mm_set1_pd (value);
    return b;
}

inline SSE2Buffer sineBlock (int n, double w, double amplitude, int start)
{
    SSE2Buffer b (n);
    for (int i = 0; i < n; ++i)
        b[i] = _mm_set1_pd (amplitude * std::sin (w * (start + i)));
    return b;
}

inline bool allFinite (const SSE2Buffer& b)
{
    for (int i = 0; i < 2 * b.getSize(); ++i)
        if (!std::isfinite (b.getDoubles()[i]))
            return false;
    return true;
}

/** Sets the realtime oversampler to 2^stages. */
inline void setStages (EQScenes& e, int stages)
{
    e.getRealtimeOverSampler().getRatio().setValue (stages);
}

/** A static band of the scene, added as the editor adds one, prepared with the element. */
inline EQSceneBand& addStaticBand (EQScenes& e, double frequency, double gain, bool linearPhase = false)
{
    auto* band = e.getScene().addBand (nullptr, 0, frequency, gain);
    band->getLinearPhase().setValue (linearPhase ? 1.0 : 0.0);
    return *band;
}

/** A chain that owns one registered element, prepared at the rate and block size. */
struct ChainWithElement
{
    ChainWithElement (double rate = 44100.0, int blockSize = 512, int stages = 0)
    {
        chain.prepare (blockSize, rate);
        element = new EQScenes (true);
        setStages (*element, stages);
        element->moveToList (&chain, -1, nullptr);
    }

    void process (SSE2Buffer& block) { chain.processDoubleBlock (block); }

    MultiFXChain chain{0};
    EQScenes* element = nullptr;
};
} // namespace eqtest
