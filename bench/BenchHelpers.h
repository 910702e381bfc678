#pragma once

// What the benchmark programs share: test signals, the plain-copy floor and the alternating
// timing of our code against a reference.

#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/fx/MultiFXChain.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench
{
using Clock = std::chrono::steady_clock;

/** The "min" statistic over the repetitions, next to the median. */
inline double minimum (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element (values.begin(), values.end());
}

inline double seconds (Clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

/** Uniform noise in -1..1 in both lanes, the same for the same seed. */
inline SSE2Buffer noiseBlock (int frames, unsigned seed = 1)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    SSE2Buffer block (frames);
    for (int i = 0; i < 2 * frames; ++i)
        block.getDoubles()[i] = value (random);
    return block;
}

/** Two slow sines: the first lane sinAmplitude x sin (0.013 k), the second cosAmplitude x cos (0.021 k). */
/** A 32-bit float stereo WAV of uniform noise in -1..1, the same for the same seed. */
inline void writeNoiseWav (const juce::File& file, int frames, double rate, unsigned seed)
{
    juce::AudioBuffer<float> noise (2, frames);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            noise.setSample (c, i, value (random));

    juce::WavAudioFormat wav;
    auto* out = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, rate, 2, 32, {}, 0));
    writer->writeFromAudioSampleBuffer (noise, 0, frames);
}

inline SSE2Buffer sineBlock (int frames, double cosAmplitude, double sinAmplitude)
{
    SSE2Buffer block (frames);
    for (int k = 0; k < frames; ++k)
        block[k] = _mm_set_pd (cosAmplitude * std::cos (0.021 * k), sinAmplitude * std::sin (0.013 * k));
    return block;
}

/** Copies the frames of source into target, which holds at least as many. A pair at a time: the C
    library's copy of a block of this size takes a string-move path that is several times slower on
    some virtual machines, which would make the floor, and every unit measured with it, drift. */
inline void copyBlock (SSE2Buffer& target, const SSE2Buffer& source)
{
    const int n = source.getSize();
    const __m128d* from = source.getData();
    __m128d* to = target.getData();
    for (int i = 0; i < n; ++i)
        to[i] = from[i];
}

/** The floor every unit is measured against: copying a block of frames alone. */
inline void plainCopy (benchmark::State& state, int frames)
{
    const auto signal = noiseBlock (frames);
    SSE2Buffer block (frames);
    for (auto _ : state)
    {
        copyBlock (block, signal);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * frames);
    state.SetLabel ("items = frames");
}

/** Frames per second of one call that processes a block of frames, repeated. */
template <typename Call> void framesPerSecond (benchmark::State& state, int frames, Call&& call)
{
    for (auto _ : state)
        call();

    state.counters["frames/s"] =
        benchmark::Counter ((double)state.iterations() * frames, benchmark::Counter::kIsRate);
}

/**
    Frames per second of a unit alone in a chain at 44.1 kHz, on blocks of the signal's size, each
    a fresh copy of it (copied into one block made before the loop, so nothing is allocated while
    timing): the unit's whole element path (curves, oversampling, wet/dry) or its frame
    processing alone. The chain owns the unit; warmUpBlocks blocks run before the measurement.
*/
inline void unitInChain (benchmark::State& state, MultiFXChainElement* unit, const SSE2Buffer& signal,
                         bool elementPath, int warmUpBlocks = 1)
{
    const int frames = signal.getSize();
    MultiFXChain chain (0);
    chain.prepare (frames, 44100.0);
    unit->moveToList (&chain, -1, nullptr);

    auto block = signal;
    for (int i = 0; i < warmUpBlocks; ++i)
    {
        copyBlock (block, signal);
        unit->processDoubleBlock (block);
    }

    for (auto _ : state)
    {
        copyBlock (block, signal);
        if (elementPath)
            unit->processDoubleBlock (block);
        else
            unit->processStereoFrames (block, unit->getStateBlock().getData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * frames);
    state.SetLabel ("items = frames");
}

/** Frames per second of an element prepared on its own at rate: its realtime path on a fresh
    copy of noise per block of the given frames. */
inline void preparedElementPath (benchmark::State& state, MultiFXChainElement& element, int frames,
                                 double rate)
{
    element.prepare (frames, rate);
    const auto input = noiseBlock (frames);
    auto block = input;

    framesPerSecond (state, frames,
                     [&]
                     {
                         copyBlock (block, input);
                         element.processDoubleBlock (block);
                         benchmark::DoNotOptimize (block.getData());
                     });
}

/** Names of the counters that versus() reports. */
struct VersusNames
{
    std::string ours = "ours frames/s";
    std::string reference = "juce frames/s";
};

/**
    Times ours, then the reference, batch after batch, so that drift affects both alike; each
    call processes itemsPerCall items. The manual iteration time is ours alone. "speedup" is the
    reference's time over ours (above 1: ours is faster).
*/
template <typename Ours, typename Reference>
void versus (benchmark::State& state, int callsPerBatch, int itemsPerCall, Ours&& ours, Reference&& reference,
             const VersusNames& names = {})
{
    double oursTime = 0.0, referenceTime = 0.0;
    int64_t items = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
            ours();
        const auto t1 = Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
            reference();
        const auto t2 = Clock::now();

        oursTime += seconds (t1 - t0);
        referenceTime += seconds (t2 - t1);
        items += (int64_t)callsPerBatch * itemsPerCall;
        state.SetIterationTime (seconds (t1 - t0));
    }

    state.counters[names.ours] = (double)items / oursTime;
    state.counters[names.reference] = (double)items / referenceTime;
    state.counters["speedup"] = referenceTime / oursTime;
}
} // namespace bench
