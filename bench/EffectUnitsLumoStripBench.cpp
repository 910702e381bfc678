#include "BenchHelpers.h"
#include "Orbolib/fx/LumoStrip.h"
#include "Orbolib/fx/MultiFXChain.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of Lumofex compressing on 512-frame blocks with one revision (0 classic,
// 1 flat), through the element path or its frame processing alone, each on a fresh copy. The floor
// is plainCopyBlock, the plain copy of such a block.
void lumoStrip (benchmark::State& state)
{
    MultiFXChain chain (0);
    chain.prepare (blockSize, 44100.0);
    auto* l = new LumoStrip();
    l->getRevision().setValue ((double)state.range (0));
    l->getRatio().setValue (0.75);
    l->getThreshold().setValue (-12.0);
    l->getHighpass().setValue (80.0);
    l->moveToList (&chain, -1, nullptr);
    l->prepare (blockSize, 44100.0);

    const auto signal = bench::sineBlock (blockSize, 1.4, 1.6);
    auto block = signal;
    // Past the voicing glide, so the measurement is the steady cost.
    for (int i = 0; i < 60; ++i)
    {
        block = signal;
        l->processDoubleBlock (block);
    }
    const bool elementPath = state.range (1) != 0;

    for (auto _ : state)
    {
        block = signal;
        if (elementPath)
            l->processDoubleBlock (block);
        else
            l->processStereoFrames (block, l->getStateBlock().getData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK (lumoStrip)->ArgNames ({"revision", "element"})->ArgsProduct ({{0, 1}, {0, 1}});
} // namespace
