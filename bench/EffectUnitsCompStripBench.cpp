#include "BenchHelpers.h"
#include "Orbolib/fx/CompStrip.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

// Frames per second of "KA-V-E-L" on 512-frame blocks through the element path, each on a fresh
// copy of the signal: the defaults (character stage and EQ), or every stage with the compressor,
// all three saturations and M/S. The floor is plainCopyBlock, the plain copy of such a block.
void compStrip (benchmark::State& state)
{
    auto* s = new CompStrip();
    if (state.range (0) != 0)
    {
        s->getCompressorState().setValue (1.0);
        s->getCompressor().getThreshold().setValue (-20.0);
        s->getCompressor().getRatio().setValue (0.5);
        s->getCompressor().getMs().setValue (1.0);
        s->getPreSat().setValue (0.2);
        s->getCompSat().setValue (0.2);
        s->getPostSat().setValue (0.2);
        s->getLowShelf().getGain().setValue (0.3);
        s->getPeak1().getGain().setValue (-0.2);
    }
    bench::unitInChain (state, s, bench::sineBlock (blockSize, 0.7, 0.8), true);
}
BENCHMARK (compStrip)->ArgNames ({"allStages"})->Arg (0)->Arg (1);
} // namespace
