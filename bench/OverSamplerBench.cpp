// The oversampler's round trip (upsample, then downsample back) against juce::dsp::Oversampling at
// the same factor and filter kind, each in the same run: our linear-phase FIR against JUCE's
// equiripple half-band FIR cascade, our half-band IIR cascade against JUCE's polyphase IIR cascade.
// A row's time is ours for one batch of blocks; the counters give both rates in base-rate stereo
// frames per second and "speedup", our rate over JUCE's (above 1: ours is faster), as median and
// minimum over the repetitions. JUCE works in single precision on two channel arrays, ours in
// double precision on interleaved pairs.

#include "BenchHelpers.h"
#include "Orbolib/fx/MultiOverSampler.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double baseRate = 44100.0;
constexpr int blocksPerBatch = 16;

void roundTrip (benchmark::State& state)
{
    const int stages = (int) state.range (0);
    const bool linearPhase = state.range (1) != 0;
    state.SetLabel (juce::String ("x" + juce::String (1 << stages) + (linearPhase ? " FIR" : " polyphase"))
                        .toStdString());

    std::mt19937 random (1);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);

    MultiOverSampler overSampler (48);
    MultiOverSampler::Renderer renderer (overSampler);
    renderer.setMaximumBlockSize (blockSize);
    overSampler.setSampleRate (baseRate);
    overSampler.getRatio().setValue (stages);
    overSampler.getType().setValue (linearPhase ? MultiOverSampler::linearPhaseMode
                                                : MultiOverSampler::polyphaseMode);

    SSE2Buffer in (blockSize), up (blockSize << stages), down (blockSize);
    for (int i = 0; i < 2 * blockSize; ++i)
        in.getDoubles()[i] = value (random);

    juce::dsp::Oversampling<float> reference (
        2, (size_t) stages,
        linearPhase ? juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple
                    : juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
        true, false);
    reference.initProcessing (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, value (random));

    bench::versus (
        state, blocksPerBatch, blockSize,
        [&]
        {
            down.setSize (blockSize);
            renderer.upsample (in, up);
            renderer.downsample (up, down);
            benchmark::DoNotOptimize (down.getData());
        },
        [&]
        {
            juce::dsp::AudioBlock<float> block (buffer);
            auto high = reference.processSamplesUp (block);
            benchmark::DoNotOptimize (high.getChannelPointer (0));
            reference.processSamplesDown (block);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });
}
} // namespace

BENCHMARK (roundTrip)
    ->ArgsProduct ({{1, 2, 3, 4}, {1, 0}})
    ->ArgNames ({"stages", "fir"})
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
