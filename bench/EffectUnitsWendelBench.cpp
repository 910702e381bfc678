// The feed-forward compressor on 512-frame blocks, in stereo frames per second, next to
// juce::dsp::Compressor<double> (two channels, threshold 0 dB, ratio 2, the same attack and
// release order) in alternating batches; "speedup" is our rate over JUCE's (above 1: ours is
// faster). Both refill the block from the same noise first, so the level stays the same.

#include "Orbolib/fx/CompressorH.h"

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

SSE2Buffer noiseBlock()
{
    std::mt19937 random (1);
    std::uniform_real_distribution<double> value (-2.0, 2.0);
    SSE2Buffer block (blockSize);
    for (int i = 0; i < 2 * blockSize; ++i)
        block.getDoubles()[i] = value (random);
    return block;
}

void wendelVersusJuce (benchmark::State& state)
{
    const bool midSide = state.range (0) != 0;

    CompressorH wendel;
    wendel.prepare (blockSize, baseRate);
    wendel.getMs().setValue (midSide ? 1.0 : 0.0);
    wendel.getHighpass().setValue (midSide ? 80.0 : 0.0);
    const auto input = noiseBlock();
    auto block = input;
    auto* stateBlock = wendel.getStateBlock().getData();

    juce::dsp::Compressor<double> reference;
    reference.prepare ({baseRate, (juce::uint32)blockSize, 2});
    reference.setThreshold (0.0);
    reference.setRatio (2.0);
    reference.setAttack (1.0);
    reference.setRelease (100.0);
    juce::AudioBuffer<double> source (2, blockSize), buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, input.getDoubles()[2 * i + 1 - c]);

    double oursTime = 0.0, referenceTime = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
        {
            block = input;
            wendel.processStereoFrames (block, stateBlock);
            benchmark::DoNotOptimize (block.getData());
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
        {
            buffer.makeCopyOf (source, true);
            juce::dsp::AudioBlock<double> audio (buffer);
            reference.process (juce::dsp::ProcessContextReplacing<double> (audio));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const auto t2 = Clock::now();

        oursTime += seconds (t1 - t0);
        referenceTime += seconds (t2 - t1);
        frames += (int64_t)blocksPerBatch * blockSize;
    }

    state.counters["ours frames/s"] = (double)frames / oursTime;
    state.counters["juce frames/s"] = (double)frames / referenceTime;
    state.counters["speedup"] = referenceTime / oursTime;
    state.SetLabel (midSide ? "M/S, side-chain high-pass 80" : "defaults (L/R, linked)");
}
BENCHMARK (wendelVersusJuce)->ArgName ("ms")->Arg (0)->Arg (1);

// The whole element path (curves, oversampling at factor 1, wet) around the DSP.
void wendelElement (benchmark::State& state)
{
    CompressorH wendel;
    wendel.prepare (blockSize, baseRate);
    const auto input = noiseBlock();
    auto block = input;

    for (auto _ : state)
    {
        block = input;
        wendel.processDoubleBlock (block);
        benchmark::DoNotOptimize (block.getData());
    }

    state.counters["frames/s"] =
        benchmark::Counter ((double)state.iterations() * blockSize, benchmark::Counter::kIsRate);
}
BENCHMARK (wendelElement);
} // namespace
