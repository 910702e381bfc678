/*
 * Times StripComp's computeGain followed by applyMakeupAndMix, called directly on the unit, with
 * gains carrying the first call's result into the second.
 */
#include "BenchHelpers.h"
#include "Orbolib/fx/StripComp.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of the gain computation and the gain stage on 512-frame blocks.
void stripComp (benchmark::State& state)
{
    StripComp comp;
    comp.setSampleRate (44100.0);
    comp.getThreshold().setValue (-12.0);
    comp.getRatio().setValue (0.75);
    const auto signal = bench::sineBlock (blockSize, 0.9, 0.8);
    SSE2Buffer block (blockSize);
    SSE2Buffer gains (blockSize);
    for (auto _ : state)
    {
        // Refilled on each pass so the calls start from the same signal; the copy is inside the
        // timed loop and counts towards the result.
        bench::copyBlock (block, signal);
        comp.computeGain (block, gains);
        comp.applyMakeupAndMix (block, gains);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK (stripComp);
} // namespace
