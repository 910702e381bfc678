// The analyser's three costs, each timed against its floor in the same run, batch after batch:
// a tap's pushAudio of 512-frame blocks next to a plain memcpy of the same floats,
// applyListen next to juce::FloatVectorOperations::add of the two channels, and one paint of
// a four-channel display (transform, decay, dB, columns, paths) at N = 16384 and 1000 columns
// next to one measured FFTW transform of that size on both lanes. "speedup" is the reference's
// time over ours: its inverse, the ratio, is how many times the floor ours costs.

#include "BenchHelpers.h"
#include "Orbolib/analyser/StereoAnalyzerClientChannel.h"
#include "Orbolib/analyser/omnilensIO.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
juce::AudioBuffer<float> noiseFloats (int frames)
{
    juce::Random random (7);
    juce::AudioBuffer<float> block (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < frames; ++i)
            block.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return block;
}

void pushAudioVersusMemcpy (benchmark::State& state)
{
    const int frames = 512;
    omnilensIO pair;
    pair.prepare (frames);
    const auto block = noiseFloats (frames);
    std::vector<float> target (2 * (size_t) frames);

    bench::versus (
        state, 64, frames, [&] { pair.getPost().pushAudio (block); },
        [&] {
            std::memcpy (target.data(), block.getReadPointer (0), sizeof (float) * (size_t) frames);
            std::memcpy (target.data() + frames, block.getReadPointer (1), sizeof (float) * (size_t) frames);
            benchmark::ClobberMemory();
        },
        {"pushAudio frames/s", "memcpy frames/s"});
}

void applyListenVersusAdd (benchmark::State& state)
{
    const int frames = 512;
    ChannelSwitches switches ("listen", false, false);
    switches.setListenMode (3);
    auto block = noiseFloats (frames);
    const auto source = noiseFloats (frames);

    bench::versus (
        state, 64, frames,
        [&] {
            block.copyFrom (0, 0, source, 0, 0, frames);
            block.copyFrom (1, 0, source, 1, 0, frames);
            switches.applyListen (block);
            benchmark::ClobberMemory();
        },
        [&] {
            block.copyFrom (0, 0, source, 0, 0, frames);
            block.copyFrom (1, 0, source, 1, 0, frames);
            juce::FloatVectorOperations::add (block.getWritePointer (0), block.getReadPointer (1), frames);
            benchmark::ClobberMemory();
        },
        {"applyListen frames/s", "add frames/s"});
}

/** One measured r2c plan per lane, as a caller that keeps its channels apart would use FFTW. */
struct MeasuredForward
{
    explicit MeasuredForward (int n)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            real[lane] = fftw_alloc_real ((size_t) n);
            complex[lane] = fftw_alloc_complex ((size_t) n / 2 + 1);
            plan[lane] = fftw_plan_dft_r2c_1d (n, real[lane], complex[lane], FFTW_MEASURE);
            for (int i = 0; i < n; ++i)
                real[lane][i] = std::sin (0.01 * i * (lane + 1));
        }
    }
    ~MeasuredForward()
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            fftw_destroy_plan (plan[lane]);
            fftw_free (real[lane]);
            fftw_free (complex[lane]);
        }
    }
    void run()
    {
        fftw_execute (plan[0]);
        fftw_execute (plan[1]);
    }

    double* real[2];
    fftw_complex* complex[2];
    fftw_plan plan[2];
};

void paintVersusFFTW (benchmark::State& state)
{
    const int order = 14, n = 1 << order, width = 1000, height = 300;
    omnilensIO pair;
    auto& settings = pair.getSettings().getAnalyserSettings();
    settings.getOrderParameter().setValue ((double) order);
    settings.setSampleRate (44100.0);
    pair.prepare (n);
    auto& analyser = pair.getPost().getAnalyser();
    StereoAnalyzerRenderer renderer (&analyser, &settings);
    std::vector<std::unique_ptr<StereoAnalyzerClientChannel>> channels;
    for (int index = 0; index < 4; ++index)
    {
        channels.push_back (std::make_unique<StereoAnalyzerClientChannel> (index, &renderer, "post"));
        channels.back()->getEnableParameter().setValue (1.0);
    }
    pair.getPost().pushAudio (noiseFloats (n));
    juce::Image image (juce::Image::ARGB, width, height, true);
    MeasuredForward reference (n);
    juce::Graphics warmUp (image);
    for (auto& c : channels)
        c->draw (warmUp, width, height, juce::Colours::white);

    bench::versus (
        state, 4, 1,
        [&] {
            // A push marks new samples, as the audio thread does between two paints.
            analyser.pushSamples (nullptr, 0);
            juce::Graphics g (image);
            for (auto& c : channels)
                c->draw (g, width, height, juce::Colours::white);
        },
        [&] { reference.run(); }, {"paints/s", "FFTW transforms/s"});
}
} // namespace

BENCHMARK (pushAudioVersusMemcpy)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
BENCHMARK (applyListenVersusAdd)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
BENCHMARK (paintVersusFFTW)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
