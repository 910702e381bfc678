#include "BenchHelpers.h"
#include "Orbolib/fx/MultiFXChain.h"
#include "Orbolib/fx/QLamp.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of q-lamp with one curve type on 512-frame blocks, through the element path
// or its frame processing alone, each on a fresh copy of the signal.
void qlamp (benchmark::State& state)
{
    MultiFXChain chain (0);
    chain.prepare (blockSize, 44100.0);
    auto* q = new QLamp();
    q->getType().setValue ((double)state.range (0));
    q->getKnee().setValue (0.3);
    q->getThreshold().setValue (-6.0);
    q->moveToList (&chain, -1, nullptr);

    const auto signal = bench::sineBlock (blockSize, 1.4, 1.6);
    auto block = signal;
    q->processDoubleBlock (block);
    const bool elementPath = state.range (1) != 0;

    for (auto _ : state)
    {
        block = signal;
        if (elementPath)
            q->processDoubleBlock (block);
        else
            q->processStereoFrames (block, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK (qlamp)->ArgNames ({"type", "element"})->ArgsProduct ({{0, 1, 2, 3, 4}, {0, 1}});
} // namespace
