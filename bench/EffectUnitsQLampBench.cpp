#include "BenchHelpers.h"
#include "Orbolib/fx/QLamp.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of q-lamp with one curve type on 512-frame blocks, through the element path
// or its frame processing alone, each on a fresh copy of the signal.
void qlamp (benchmark::State& state)
{
    auto* q = new QLamp();
    q->getType().setValue ((double)state.range (0));
    q->getKnee().setValue (0.3);
    q->getThreshold().setValue (-6.0);
    bench::unitInChain (state, q, bench::sineBlock (blockSize, 1.4, 1.6), state.range (1) != 0);
}
BENCHMARK (qlamp)->ArgNames ({"type", "element"})->ArgsProduct ({{0, 1, 2, 3, 4}, {0, 1}});
} // namespace
