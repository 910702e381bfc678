// The dynamic EQ band's static path (a peak band processed as its scene runs it) on 512-frame blocks,
// steady and while its smoothed coefficients move, next to two juce::dsp::IIR::Filter<double> (one per
// channel) with the band's fixed coefficients, in alternating batches. "speedup" is JUCE's time over
// ours (above 1: ours is faster). While smoothing, the band recomputes its coefficients every frame.

#include "BenchHelpers.h"

#include "../tests/eq/EQSceneDouble.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int blockSize = 512;
constexpr double baseRate = 44100.0;
constexpr int blocksPerBatch = 16;

void bandVersusJuce (benchmark::State& state)
{
    const bool smoothing = state.range (0) != 0;

    EQSceneDouble scene (baseRate, blockSize);
    auto& band = scene.addBand (false);
    const double low = band.getFrequency().fromFrequency (1000.0);
    const double high = band.getFrequency().fromFrequency (4000.0);
    band.setFrequency (low);
    band.setGain (0.4);
    scene.prepare (baseRate); // the smoothing starts settled
    const auto c = band.getCoefficients();

    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    juce::dsp::IIR::Filter<double> reference[2];
    for (auto& f : reference)
    {
        f.coefficients = new Coefficients (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2);
        f.prepare ({baseRate, (juce::uint32)blockSize, 1});
    }

    const auto input = bench::noiseBlock (blockSize);
    auto block = input;
    juce::AudioBuffer<double> channels (2, blockSize), buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            channels.setSample (ch, i, input.getDoubles()[2 * i + 1 - ch]);

    bool up = false;
    bench::versus (
        state, 1, blockSize * blocksPerBatch,
        [&]
        {
            // A jump of two octaves takes about 16000 frames to settle: the whole batch smooths.
            if (smoothing)
                band.setFrequency ((up = ! up) ? high : low);
            for (int b = 0; b < blocksPerBatch; ++b)
            {
                bench::copyBlock (block, input);
                scene.process (block);
                benchmark::DoNotOptimize (block.getData());
            }
        },
        [&]
        {
            for (int b = 0; b < blocksPerBatch; ++b)
            {
                buffer.makeCopyOf (channels, true);
                juce::dsp::AudioBlock<double> audio (buffer);
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    auto one = audio.getSingleChannelBlock (ch);
                    reference[ch].process (juce::dsp::ProcessContextReplacing<double> (one));
                }
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
        });
    state.SetLabel (smoothing ? "peak +6 dB, smoothing every frame" : "peak 1 kHz +6 dB, steady");
}

} // namespace

BENCHMARK (bandVersusJuce)
    ->Arg (0)
    ->Arg (1)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
