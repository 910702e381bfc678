// The filter kit's order-3 Butterworth high pass per stereo frame, steady and in a transition that
// never ends, against juce::dsp::IIR::Filter<double> with the same fixed design (its two sections)
// on two channels. "speedup" is JUCE's time over ours (above 1: ours is faster).

#include "BenchHelpers.h"
#include "Dsp/ButterworthFilter.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int blockFrames = 512;
constexpr double rate = 44100.0;

struct JuceHighPass3
{
    explicit JuceHighPass3 (const SSE2Buffer& input)
    {
        auto design = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (1000.0, rate, 3);
        for (int c = 0; c < 2; ++c)
            for (auto& coefficients : design)
                filters[c].push_back (juce::dsp::IIR::Filter<double> (coefficients));
        // Channels apart, as JUCE's filters take them; each call copies them fresh, as ours does.
        for (int c = 0; c < 2; ++c)
        {
            signal[c].resize (blockFrames);
            for (int i = 0; i < blockFrames; ++i)
                signal[c][(size_t)i] = input.getDoubles()[2 * i + 1 - c];
            channels[c].assign (blockFrames, 0.0);
        }
    }

    void process()
    {
        for (int c = 0; c < 2; ++c)
        {
            std::copy (signal[c].begin(), signal[c].end(), channels[c].begin());
            double* data = channels[c].data();
            juce::dsp::AudioBlock<double> block (&data, 1, (size_t)blockFrames);
            for (auto& f : filters[c])
                f.process (juce::dsp::ProcessContextReplacing<double> (block));
        }
        benchmark::DoNotOptimize (channels[0].data());
    }

    std::vector<juce::dsp::IIR::Filter<double>> filters[2];
    std::vector<double> signal[2], channels[2];
};

void highPass3VsJuce (benchmark::State& state, bool inTransition)
{
    const auto input = bench::noiseBlock (blockFrames);
    SSE2Buffer block (blockFrames);
    Dsp::ButterworthFilter ours (Dsp::ButterworthFilter::Type::highPass, 441);
    ours.setParameters (rate, 3, 1000.0);
    JuceHighPass3 reference (input);
    int calls = 0;

    bench::versus (
        state, 64, blockFrames,
        [&] {
            // A new target before each block: 441-frame transitions overlap, so every frame recomputes.
            if (inTransition)
                ours.setParameters (rate, 3, (++calls & 1) != 0 ? 1200.0 : 900.0);
            bench::copyBlock (block, input);
            ours.process (block.getData(), blockFrames);
            benchmark::DoNotOptimize (block.getData());
        },
        [&] { reference.process(); }, {"ours frames/s", "juce frames/s"});
}

void highPass3SteadyVsJuce (benchmark::State& state)
{
    highPass3VsJuce (state, false);
}

void highPass3InTransitionVsJuce (benchmark::State& state)
{
    highPass3VsJuce (state, true);
}

} // namespace

BENCHMARK (highPass3SteadyVsJuce)->UseManualTime()->Repetitions (15)->ComputeStatistics ("min", bench::minimum);
BENCHMARK (highPass3InTransitionVsJuce)->UseManualTime()->Repetitions (15)->ComputeStatistics ("min", bench::minimum);
