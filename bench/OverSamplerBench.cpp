// The oversampler's round trip (upsample, then downsample back) against juce::dsp::Oversampling at
// the same factor and filter kind, each in the same run: our linear-phase FIR against JUCE's
// equiripple half-band FIR cascade, our half-band IIR cascade against JUCE's polyphase IIR cascade.
// A row's time is ours for one batch of blocks; the counters give both rates in base-rate stereo
// frames per second and "speedup", our rate over JUCE's (above 1: ours is faster). JUCE works in
// single precision on two channel arrays, ours in double precision on interleaved pairs.

#include "Orbolib/fx/MultiOverSampler.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <random>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 512;
constexpr double baseRate = 44100.0;
constexpr int blocksPerBatch = 16;

double seconds (Clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

/** Times ours and the reference in alternating batches, so that drift affects both alike. */
template <typename Ours, typename Reference>
void compare (benchmark::State& state, Ours&& ours, Reference&& reference)
{
    double oursTime = 0.0, referenceTime = 0.0;
    int64_t frames = 0;

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
            ours();
        const auto t1 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
            reference();
        const auto t2 = Clock::now();

        oursTime += seconds (t1 - t0);
        referenceTime += seconds (t2 - t1);
        frames += (int64_t) blocksPerBatch * blockSize;
        state.SetIterationTime (seconds (t1 - t0));
    }

    state.counters["ours frames/s"] = (double) frames / oursTime;
    state.counters["juce frames/s"] = (double) frames / referenceTime;
    state.counters["speedup"] = referenceTime / oursTime;
}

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

    compare (
        state,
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
    ->Unit (benchmark::kMicrosecond);
