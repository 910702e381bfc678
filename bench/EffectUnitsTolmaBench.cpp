#include "BenchHelpers.h"
#include "Orbolib/fx/TOLMA.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second on 512-frame blocks: the whole element path (curves, factor 1, wet/dry) or
// the frame processing alone. The second argument turns the high-pass on.
void tolma (benchmark::State& state)
{
    auto* unit = new TOLMA();
    unit->getHighPass().setValue (state.range (1) != 0 ? 0.5 : 0.0);
    bench::unitInChain (state, unit, bench::sineBlock (blockSize, 1.4, 1.8), state.range (0) != 0);
}
BENCHMARK (tolma)->ArgNames ({"element", "highpass"})->Args ({0, 0})->Args ({1, 0})->Args ({0, 1});
} // namespace
