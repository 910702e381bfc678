#include "BenchHelpers.h"
#include "Orbolib/fx/Bitcrusher.h"
#include "Orbolib/fx/SampleReducer.h"
#include "Orbolib/fx/Saturation.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of one unit on 512-frame blocks, either the whole element path (curves,
// oversampling at factor 1, wet) or its frame processing alone on a fresh copy of the signal.
void runUnit (benchmark::State& state, MultiFXChainElement* unit, bool elementPath)
{
    bench::unitInChain (state, unit, bench::sineBlock (blockSize, 0.4, 0.6), elementPath);
}

void bitcrusher (benchmark::State& state)
{
    auto* b = new Bitcrusher();
    b->getBits().setValue (0.3);
    runUnit (state, b, state.range (0) != 0);
}
BENCHMARK (bitcrusher)->ArgName ("element")->Arg (0)->Arg (1);

void sampleReducer (benchmark::State& state)
{
    auto* r = new SampleReducer();
    r->getRate().setValue (11025.0);
    runUnit (state, r, state.range (0) != 0);
}
BENCHMARK (sampleReducer)->ArgName ("element")->Arg (0)->Arg (1);

void saturation (benchmark::State& state, double type)
{
    auto* s = new Saturation();
    s->getType().setValue (type);
    s->getMix().setValue (0.8);
    runUnit (state, s, state.range (0) != 0);
}
BENCHMARK_CAPTURE (saturation, soft, 1.0)->ArgName ("element")->Arg (0)->Arg (1);
BENCHMARK_CAPTURE (saturation, agressive, 2.0)->ArgName ("element")->Arg (0)->Arg (1);
BENCHMARK_CAPTURE (saturation, full, 3.0)->ArgName ("element")->Arg (0)->Arg (1);
} // namespace
