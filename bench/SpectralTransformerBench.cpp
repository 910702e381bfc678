// The linear-phase engine on 512-frame blocks against what its transforms alone cost: a forward and
// an inverse measured FFTW transform of N on both lanes per B frames. Times are process CPU time,
// so the engine's workers count; figures are ns per sample and channel, "ratio" ours over FFTW's.

#include "BenchHelpers.h"
#include "FFTWLanes.h"
#include "Orbolib/eq/SpectralTransformer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace
{
double processCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1.0e-9 * (double)t.tv_nsec;
}

struct HalfGain : SpectralTransformer::Source
{
    void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer&) override
    {
        for (int i = 0; i < leftRight.getSize(); ++i)
            leftRight[i] = _mm_set1_pd (0.5);
    }
};

void engineVsFFTWRoundTrips (benchmark::State& state)
{
    if (std::getenv ("ORBO_TEST") != nullptr)
    {
        state.SkipWithError ("ORBO_TEST is set, so the workers would plan by estimate");
        return;
    }

    const int order = (int)state.range (0), n = 1 << order, b = n / 2;
    constexpr int blockFrames = 512;
    SpectralTransformer engine (order);
    HalfGain source;
    engine.updateFilterSpectrum (source);
    engine.setActive (true);

    const auto input = bench::noiseBlock (blockFrames);
    SSE2Buffer block (blockFrames);
    bench::MeasuredLanes measured (n, bench::noiseBlock (n));

    // Whole windows per batch, at least 64 blocks, so the workers' share is in every batch.
    const int blocksPerBatch = std::max (64, 4 * b / blockFrames);
    const int roundTripsPerBatch = blocksPerBatch * blockFrames / b;
    for (int i = 0; i < 4 * b / blockFrames; ++i)
        engine.processBlock (block); // past the first hand-offs

    double ours = 0.0, reference = 0.0;
    int64_t frames = 0;
    for (auto _ : state)
    {
        const double t0 = processCpuSeconds();
        for (int i = 0; i < blocksPerBatch; ++i)
        {
            bench::copyBlock (block, input);
            engine.processBlock (block);
            benchmark::ClobberMemory();
        }
        const double t1 = processCpuSeconds();
        for (int i = 0; i < roundTripsPerBatch; ++i)
            measured.roundTrip();
        const double t2 = processCpuSeconds();

        ours += t1 - t0;
        reference += t2 - t1;
        frames += (int64_t)blocksPerBatch * blockFrames;
        state.SetIterationTime (t1 - t0);
    }

    const double samples = 2.0 * (double)frames; // two channels
    state.counters["ours ns/sample"] = 1.0e9 * ours / samples;
    state.counters["fftw ns/sample"] = 1.0e9 * reference / samples;
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK (engineVsFFTWRoundTrips)
    ->Arg (10)
    ->Arg (13)
    ->Arg (16)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
