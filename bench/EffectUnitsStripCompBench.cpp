#include "Orbolib/fx/StripComp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 512;

SSE2Buffer makeStripSignal()
{
    SSE2Buffer block (blockSize);
    for (int k = 0; k < blockSize; ++k)
        block[k] = _mm_set_pd (0.9 * std::cos (0.021 * k), 0.8 * std::sin (0.013 * k));
    return block;
}

// The floor the core is measured against: copying the block alone.
void stripCompPlainCopy (benchmark::State& state)
{
    const auto signal = makeStripSignal();
    SSE2Buffer block (blockSize);
    for (auto _ : state)
    {
        std::memcpy (block.getDoubles(), signal.getDoubles(), sizeof (double) * 2 * blockSize);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK (stripCompPlainCopy);

// Frames per second of the gain computation and the gain stage on 512-frame blocks.
void stripComp (benchmark::State& state)
{
    StripComp comp;
    comp.setSampleRate (44100.0);
    comp.getThreshold().setValue (-12.0);
    comp.getRatio().setValue (0.75);
    const auto signal = makeStripSignal();
    SSE2Buffer block (blockSize);
    SSE2Buffer gains (blockSize);
    for (auto _ : state)
    {
        std::memcpy (block.getDoubles(), signal.getDoubles(), sizeof (double) * 2 * blockSize);
        comp.computeGain (block, gains);
        comp.applyMakeupAndMix (block, gains);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK (stripComp);
} // namespace
