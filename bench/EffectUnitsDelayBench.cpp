// The stereo delay and the transient shaper on 512-frame blocks, in stereo frames per second. The
// delay runs next to juce::dsp::DelayLine<double> (no interpolation, two channels, the same delay)
// in alternating batches; "speedup" is our rate over JUCE's (above 1: ours is faster). The element
// rows add the element's path around the DSP (curves, dry/wet) at factor 1.

#include "Orbolib/fx/StereoDelay.h"
#include "Orbolib/fx/Transient.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cstring>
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
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    SSE2Buffer block (blockSize);
    for (int i = 0; i < 2 * blockSize; ++i)
        block.getDoubles()[i] = value (random);
    return block;
}

void stereoDelayVersusJuce (benchmark::State& state)
{
    const double value = 0.5;
    const int delayFrames = (int)(value * value * baseRate);

    StereoDelay delay;
    delay.prepare (blockSize, baseRate);
    delay.getLeft().setValue (value);
    delay.getRight().setValue (value);
    auto block = noiseBlock();

    juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::None> reference ((int)baseRate);
    reference.prepare ({baseRate, (juce::uint32)blockSize, 2});
    reference.setDelay ((double)delayFrames);
    juce::AudioBuffer<double> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, block.getDoubles()[2 * i + 1 - c]);

    double oursTime = 0.0, referenceTime = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
        {
            delay.processStereoFrames (block, nullptr);
            benchmark::DoNotOptimize (block.getData());
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
        {
            juce::dsp::AudioBlock<double> audio (buffer);
            reference.process (juce::dsp::ProcessContextReplacing<double> (audio));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const auto t2 = Clock::now();

        oursTime += seconds (t1 - t0);
        referenceTime += seconds (t2 - t1);
        frames += (int64_t)blocksPerBatch * blockSize;
        state.SetIterationTime (seconds (t1 - t0));
    }

    state.counters["ours frames/s"] = (double)frames / oursTime;
    state.counters["juce frames/s"] = (double)frames / referenceTime;
    state.counters["speedup"] = referenceTime / oursTime;
    state.SetLabel ("delay " + std::to_string (delayFrames) + " frames, both lanes");
}

/** Frames per second of one call on a 512-frame block, repeated. */
template <typename Call> void framesPerSecond (benchmark::State& state, Call&& call)
{
    for (auto _ : state)
        call();

    state.counters["frames/s"] =
        benchmark::Counter ((double)state.iterations() * blockSize, benchmark::Counter::kIsRate);
}

void transientShaper (benchmark::State& state)
{
    Transient transient;
    transient.prepare (blockSize, baseRate);
    transient.getAttack().setValue (state.range (0) != 0 ? 0.5 : 0.0);
    transient.getSustain().setValue (state.range (0) != 0 ? -0.25 : 0.0);
    auto input = noiseBlock();
    auto block = input;
    state.SetLabel (state.range (0) != 0 ? "attack and sustain set" : "defaults (followers only)");

    framesPerSecond (state,
                     [&]
                     {
                         // The input again each time, so the gains never run away.
                         std::memcpy (block.getData(), input.getData(), sizeof (__m128d) * blockSize);
                         transient.processStereoFrames (block, transient.getStateBlock().getData());
                         benchmark::DoNotOptimize (block.getData());
                     });
}

template <class Element> void elementPath (benchmark::State& state)
{
    Element element;
    element.prepare (blockSize, baseRate);
    for (auto* p : element.getParameters())
        p->setValue (0.5);
    auto input = noiseBlock();
    auto block = input;

    framesPerSecond (state,
                     [&]
                     {
                         std::memcpy (block.getData(), input.getData(), sizeof (__m128d) * blockSize);
                         element.processDoubleBlock (block);
                         benchmark::DoNotOptimize (block.getData());
                     });
}
} // namespace

BENCHMARK (stereoDelayVersusJuce)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (transientShaper)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, StereoDelay)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, Transient)->Unit (benchmark::kMicrosecond);
