#include "BenchHelpers.h"
#include "Orbolib/fx/MultiFXChain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A gain whose value the DSP reads once per block, as most effects read theirs.
class GainElement : public MultiFXChainElement
{
public:
    GainElement()
        : MultiFXChainElement (0)
    {
        gain = new SimpleParameter ("gain", 0.0, 2.0, 1.0);
        parameters.addParameter (gain, "gain");
    }

    void processStereoFrames (SSE2Buffer& frames, __m128d*) override
    {
        const auto g = _mm_set1_pd ((double)gain->getAudioValue());
        auto* d = frames.getData();
        for (int k = 0; k < frames.getSize(); ++k)
            d[k] = _mm_mul_pd (d[k], g);
    }

    SimpleParameter* gain = nullptr;
};

// N gain elements in a chain against the same N gains in a plain loop, on blocks of the given
// frames; "ratio" is the chain's time over the loop's (the machinery per element beyond the DSP).
void ChainOfGains (benchmark::State& state)
{
    const int n = (int)state.range (0);
    const int frames = (int)state.range (1);

    MultiFXChain chain (0);
    chain.prepare (frames, 48000.0);
    std::vector<GainElement*> gains;
    for (int i = 0; i < n; ++i)
    {
        gains.push_back (new GainElement());
        gains.back()->moveToList (&chain, -1, nullptr);
    }

    auto block = bench::noiseBlock (frames);
    auto plain = bench::noiseBlock (frames);
    chain.processDoubleBlock (block);

    const int calls = std::max (1, 8192 / frames);
    bench::versus (
        state, calls, frames,
        [&]
        {
            chain.processDoubleBlock (block);
            benchmark::DoNotOptimize (block.getData());
        },
        [&]
        {
            auto* d = plain.getData();
            for (auto* e : gains)
            {
                const auto g = _mm_set1_pd ((double)e->gain->getAudioValue());
                for (int k = 0; k < frames; ++k)
                    d[k] = _mm_mul_pd (d[k], g);
            }
            benchmark::DoNotOptimize (plain.getData());
        },
        {"chain frames/s", "plain frames/s"});

    state.counters["ratio"] = 1.0 / state.counters["speedup"];
    state.SetLabel (std::to_string (n) + " gain(s), " + std::to_string (frames) + " frames");
}
BENCHMARK (ChainOfGains)
    ->ArgsProduct ({{1, 8, 32}, {64, 512}})
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
} // namespace
