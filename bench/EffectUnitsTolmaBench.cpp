#include "BenchHelpers.h"
#include "Orbolib/fx/MultiFXChain.h"
#include "Orbolib/fx/TOLMA.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second on 512-frame blocks: the whole element path (curves, factor 1, wet/dry) or
// the frame processing alone. The second argument turns the high-pass on.
void tolma (benchmark::State& state)
{
    MultiFXChain chain (0);
    chain.prepare (blockSize, 44100.0);
    auto* unit = new TOLMA();
    unit->moveToList (&chain, -1, nullptr);
    unit->getHighPass().setValue (state.range (1) != 0 ? 0.5 : 0.0);
    const bool elementPath = state.range (0) != 0;

    const auto signal = bench::sineBlock (blockSize, 1.4, 1.8);
    auto block = signal;
    unit->processDoubleBlock (block);

    for (auto _ : state)
    {
        block = signal;
        if (elementPath)
            unit->processDoubleBlock (block);
        else
            unit->processStereoFrames (block, nullptr);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK (tolma)->ArgNames ({"element", "highpass"})->Args ({0, 0})->Args ({1, 0})->Args ({0, 1});
} // namespace
