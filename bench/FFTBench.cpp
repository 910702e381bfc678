// The FFT wrapper against FFTW called directly and against juce::dsp::FFT, each in the same run.
// A row's time is the wrapper's for one batch of transforms; the counters give both rates in stereo
// transforms per second and "speedup", the wrapper's rate over the reference's (above 1: the
// wrapper is faster). The round trip rows give "ratio", the wrapper's time over the reference's.

#include "BenchHelpers.h"
#include "FFTWLanes.h"
#include "Orbolib/fx/FFTWrapper.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
/** Times the wrapper and the reference in alternating batches, so that drift affects both alike. */
template <typename Ours, typename Reference>
void compare (benchmark::State& state, int n, Ours&& ours, Reference&& reference)
{
    bench::versus (state, std::max (1, (1 << 17) / n), 1, ours, reference, {"wrapper/s", "reference/s"});
}

/** FFTW as a caller would use it for two interleaved real lanes: one strided r2c (or c2r) plan. */
struct DirectFFTW
{
    explicit DirectFFTW (int n)
        : real (fftw_alloc_real (2 * (size_t) n))
        , complex (fftw_alloc_complex (2 * ((size_t) n / 2 + 1)))
    {
        const int length[] = {n};
        forward =
            fftw_plan_many_dft_r2c (1, length, 2, real, nullptr, 2, 1, complex, nullptr, 2, 1, FFTW_ESTIMATE);
        inverse =
            fftw_plan_many_dft_c2r (1, length, 2, complex, nullptr, 2, 1, real, nullptr, 2, 1, FFTW_ESTIMATE);
        std::memset (real, 0, sizeof (double) * 2 * (size_t) n);
        std::memset (complex, 0, sizeof (fftw_complex) * 2 * ((size_t) n / 2 + 1));
    }

    ~DirectFFTW()
    {
        fftw_destroy_plan (forward);
        fftw_destroy_plan (inverse);
        fftw_free (real);
        fftw_free (complex);
    }

    double* real;
    fftw_complex* complex;
    fftw_plan forward, inverse;
};

/**
    Forward plus inverse of a stereo block: the wrapper, the measured per-lane reference and the
    estimated strided plan, timed batch after batch in turn. "ratio" is the wrapper's time over the
    measured reference's (below 1: the wrapper is faster), "ratio strided" over the strided plan's.
*/
void wrapperRoundTripVsMeasuredFFTW (benchmark::State& state)
{
    if (std::getenv ("ORBO_TEST") != nullptr)
    {
        state.SkipWithError ("ORBO_TEST is set, so the wrapper would plan by estimate");
        return;
    }

    const int order = (int) state.range (0);
    const int n = 1 << order;
    FFTWrapper wrapper;
    wrapper.prepare (order);
    const auto frames = bench::noiseBlock (n);
    SSE2Buffer spectrum (n), back (n);
    bench::MeasuredLanes measured (n, frames);
    DirectFFTW strided (n);
    std::memcpy (strided.real, frames.getData(), sizeof (__m128d) * (size_t) n);

    const int callsPerBatch = std::max (1, (1 << 16) / n);
    double oursTime = 0.0, referenceTime = 0.0, stridedTime = 0.0;
    int64_t calls = 0;

    for (auto _ : state)
    {
        const auto t0 = bench::Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
        {
            wrapper.doFFT (spectrum, frames, order);
            wrapper.doIFFT (spectrum, back, order);
        }
        const auto t1 = bench::Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
            measured.roundTrip();
        const auto t2 = bench::Clock::now();
        for (int i = 0; i < callsPerBatch; ++i)
        {
            fftw_execute (strided.forward);
            fftw_execute (strided.inverse);
        }
        const auto t3 = bench::Clock::now();

        oursTime += bench::seconds (t1 - t0);
        referenceTime += bench::seconds (t2 - t1);
        stridedTime += bench::seconds (t3 - t2);
        calls += callsPerBatch;
        state.SetIterationTime (bench::seconds (t1 - t0));
    }

    benchmark::DoNotOptimize (back.getData());
    state.counters["ours/s"] = (double) calls / oursTime;
    state.counters["reference/s"] = (double) calls / referenceTime;
    state.counters["strided/s"] = (double) calls / stridedTime;
    state.counters["ratio"] = oursTime / referenceTime;
    state.counters["ratio strided"] = oursTime / stridedTime;
}

void wrapperForwardVsFFTW (benchmark::State& state)
{
    const int order = (int) state.range (0);
    const int n = 1 << order;
    FFTWrapper wrapper;
    wrapper.prepare (order);
    const auto frames = bench::noiseBlock (n);
    SSE2Buffer spectrum (n);
    DirectFFTW direct (n);
    std::memcpy (direct.real, frames.getData(), sizeof (__m128d) * (size_t) n);

    compare (
        state, n, [&] { wrapper.doFFT (spectrum, frames, order); }, [&] { fftw_execute (direct.forward); });
    benchmark::DoNotOptimize (spectrum.getData());
}

void wrapperInverseVsFFTW (benchmark::State& state)
{
    const int order = (int) state.range (0);
    const int n = 1 << order;
    FFTWrapper wrapper;
    wrapper.prepare (order);
    const auto frames = bench::noiseBlock (n);
    SSE2Buffer spectrum (n), back (n);
    wrapper.doFFT (spectrum, frames, order);
    DirectFFTW direct (n);
    std::memcpy (direct.real, frames.getData(), sizeof (__m128d) * (size_t) n);
    fftw_execute (direct.forward);

    // FFTW's c2r overwrites its input, so it gets a fresh copy each time, as a caller would need.
    std::vector<fftw_complex> saved (2 * ((size_t) n / 2 + 1));
    std::memcpy (saved.data(), direct.complex, sizeof (fftw_complex) * saved.size());

    compare (
        state, n, [&] { wrapper.doIFFT (spectrum, back, order); },
        [&]
        {
            std::memcpy (direct.complex, saved.data(), sizeof (fftw_complex) * saved.size());
            fftw_execute (direct.inverse);
        });
    benchmark::DoNotOptimize (back.getData());
}

/** juce::dsp::FFT works on one float channel, so a stereo transform is two of its transforms. */
struct JuceStereo
{
    explicit JuceStereo (int order, const SSE2Buffer& frames)
        : fft (order)
        , n (1 << order)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            input[lane].resize (2 * (size_t) n);
            work[lane].resize (2 * (size_t) n);
            for (int i = 0; i < n; ++i)
                input[lane][(size_t) i] = (float) frames.getDoubles()[2 * i + lane];
        }
    }

    void forward()
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            std::memcpy (work[lane].data(), input[lane].data(), sizeof (float) * (size_t) n);
            fft.performRealOnlyForwardTransform (work[lane].data(), true);
        }
    }

    void inverse()
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            std::memcpy (work[lane].data(), input[lane].data(), sizeof (float) * 2 * (size_t) n);
            fft.performRealOnlyInverseTransform (work[lane].data());
        }
    }

    juce::dsp::FFT fft;
    int n;
    std::vector<float> input[2], work[2];
};

void wrapperForwardVsJuce (benchmark::State& state)
{
    const int order = (int) state.range (0);
    const int n = 1 << order;
    FFTWrapper wrapper;
    wrapper.prepare (order);
    const auto frames = bench::noiseBlock (n);
    SSE2Buffer spectrum (n);
    JuceStereo juceFFT (order, frames);

    compare (
        state, n, [&] { wrapper.doFFT (spectrum, frames, order); }, [&] { juceFFT.forward(); });
    benchmark::DoNotOptimize (spectrum.getData());
}

void wrapperInverseVsJuce (benchmark::State& state)
{
    const int order = (int) state.range (0);
    const int n = 1 << order;
    FFTWrapper wrapper;
    wrapper.prepare (order);
    const auto frames = bench::noiseBlock (n);
    SSE2Buffer spectrum (n), back (n);
    wrapper.doFFT (spectrum, frames, order);

    // The inverse input: a spectrum in JUCE's own packed format for each lane.
    JuceStereo juceFFT (order, frames);
    juceFFT.forward();
    for (int lane = 0; lane < 2; ++lane)
        juceFFT.input[lane] = juceFFT.work[lane];

    compare (
        state, n, [&] { wrapper.doIFFT (spectrum, back, order); }, [&] { juceFFT.inverse(); });
    benchmark::DoNotOptimize (back.getData());
}

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/** The heap one wrapper holds once it has made the transforms of these orders. */
void wrapperMemory (benchmark::State& state, int firstOrder, int lastOrder)
{
    size_t bytes = 0;

    for (auto _ : state)
    {
        const size_t before = heapInUse();
        {
            FFTWrapper wrapper;
            for (int order = firstOrder; order <= lastOrder; ++order)
                wrapper.prepare (order);
            bytes = heapInUse() - before;
        }
    }

    state.counters["bytes"] = (double) bytes;
    if (firstOrder == lastOrder)
        state.counters["bytes/frame"] = (double) bytes / (double) (1 << lastOrder);
}

void wrapperMemoryOfOneOrder (benchmark::State& state)
{
    const int order = (int) state.range (0);
    wrapperMemory (state, order, order);
}

void wrapperMemoryOfAllOrders (benchmark::State& state)
{
    wrapperMemory (state, FFTWrapper::minOrder, FFTWrapper::maxOrder);
}
} // namespace

BENCHMARK (wrapperRoundTripVsMeasuredFFTW)
    ->Arg (10)
    ->Arg (14)
    ->Arg (18)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
BENCHMARK (wrapperForwardVsFFTW)->DenseRange (8, 16)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (wrapperForwardVsJuce)->DenseRange (8, 16)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (wrapperInverseVsFFTW)->DenseRange (8, 16)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (wrapperInverseVsJuce)->DenseRange (8, 16)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (wrapperMemoryOfOneOrder)->DenseRange (8, 16)->Iterations (1);
BENCHMARK (wrapperMemoryOfAllOrders)->Iterations (1);
