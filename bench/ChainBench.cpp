#include "BenchHelpers.h"
#include "Orbolib/fx/MultiFXChain.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// An effect that leaves the frames alone but, like every effect, has one modulated parameter.
class PassThrough : public MultiFXChainElement
{
public:
    PassThrough()
        : MultiFXChainElement (1)
    {
        auto* p = new SimpleParameter ("amount", 0.0, 1.0, 0.5);
        parameters.addParameter (p, "amount");
        modulatedParameters.add (p);
    }

    void processStereoFrames (SSE2Buffer& frames, __m128d*) override
    {
        benchmark::DoNotOptimize (frames.getData());
    }
};

SSE2Buffer makeBlock()
{
    SSE2Buffer block (blockSize);
    for (int k = 0; k < blockSize; ++k)
        block[k] = _mm_set1_pd (0.001 * k);
    return block;
}

// A chain of n pass-through elements on one 512-frame block.
void passThroughChain (benchmark::State& state)
{
    MultiFXChain chain (0);
    chain.prepare (blockSize, 48000.0);
    for (int i = 0; i < state.range (0); ++i)
        (new PassThrough())->moveToList (&chain, -1, nullptr);

    auto block = makeBlock();
    for (auto _ : state)
    {
        chain.processDoubleBlock (block);
        benchmark::ClobberMemory();
    }

    state.SetLabel ("ns per 512-frame block");
}
BENCHMARK (passThroughChain)->Arg (1)->Arg (4)->Arg (32);

// What the block itself costs to move, a copy of 512 pairs: the floor every unit is measured against.
void plainCopyBlock (benchmark::State& state)
{
    bench::plainCopy (state, blockSize);
}
BENCHMARK (plainCopyBlock);

// The element path around the DSP per frame: curves, then wet and dry as set.
void elementOverhead (benchmark::State& state, double dry, double wet)
{
    MultiFXChain chain (0);
    chain.prepare (blockSize, 48000.0);
    auto* e = new PassThrough();
    e->moveToList (&chain, -1, nullptr);
    e->getDry().setValue (dry);
    e->getWet().setValue (wet);

    auto block = makeBlock();
    for (auto _ : state)
    {
        e->processDoubleBlock (block);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.SetLabel ("items = frames");
}
BENCHMARK_CAPTURE (elementOverhead, curvesOnly, 0.0, 1.0);
BENCHMARK_CAPTURE (elementOverhead, curvesWetAndDry, 0.5, 0.5);
} // namespace
