#include "BenchHelpers.h"
#include "Orbolib/fx/LumoStrip.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of Lumofex compressing on 512-frame blocks with one revision (0 classic,
// 1 flat), through the element path or its frame processing alone, each on a fresh copy. The floor
// is plainCopyBlock, the plain copy of such a block.
void lumoStrip (benchmark::State& state)
{
    auto* l = new LumoStrip();
    l->getRevision().setValue ((double)state.range (0));
    l->getRatio().setValue (0.75);
    l->getThreshold().setValue (-12.0);
    l->getHighpass().setValue (80.0);

    // Past the voicing glide, so the measurement is the steady cost.
    bench::unitInChain (state, l, bench::sineBlock (blockSize, 1.4, 1.6), state.range (1) != 0, 60);
}
BENCHMARK (lumoStrip)->ArgNames ({"revision", "element"})->ArgsProduct ({{0, 1}, {0, 1}});
} // namespace
