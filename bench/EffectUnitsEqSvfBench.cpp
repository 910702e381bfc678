// The EQ band and the state-variable filter on 512-frame blocks, in stereo frames per second. The
// band runs next to two juce::dsp::IIR::Filter<double> (one per channel, the same coefficients),
// the filter next to juce::dsp::StateVariableTPTFilter<double> on two channels (low pass, the same
// cutoff; ours at resonance 0, JUCE at its default resonance, one JUCE pass per stage), in
// alternating batches; "speedup" is our rate over JUCE's (above 1: ours
// is faster). The element rows add the element's path around the DSP (curves, dry/wet) at factor 1.

#include "BenchHelpers.h"
#include "Orbolib/fx/EQBand.h"
#include "Orbolib/fx/SVFFilter.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int blockSize = 512;
constexpr double baseRate = 44100.0;
constexpr int blocksPerBatch = 16;

juce::AudioBuffer<double> channelsOf (SSE2Buffer& block)
{
    juce::AudioBuffer<double> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, block.getDoubles()[2 * i + 1 - c]);
    return buffer;
}

// Runs ours, then the reference, batch after batch; the input is restored before every block.
template <typename Ours, typename Reference>
void versus (benchmark::State& state, Ours&& ours, Reference&& reference, const SSE2Buffer& input,
             SSE2Buffer& block, juce::AudioBuffer<double>& buffer, const juce::AudioBuffer<double>& channels)
{
    bench::versus (
        state, blocksPerBatch, blockSize,
        [&]
        {
            bench::copyBlock (block, input);
            ours();
            benchmark::DoNotOptimize (block.getData());
        },
        [&]
        {
            buffer.makeCopyOf (channels, true);
            reference();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });
}

void eqBandVersusJuce (benchmark::State& state)
{
    EQBand band;
    band.prepare (blockSize, baseRate);
    band.setFrequency (band.getFrequency().fromFrequency (1000.0));
    band.setGain (0.4);
    const auto& c = band.getCoefficients();

    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    juce::dsp::IIR::Filter<double> reference[2];
    for (auto& f : reference)
    {
        f.coefficients = new Coefficients (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2);
        f.prepare ({baseRate, (juce::uint32)blockSize, 1});
    }

    const auto input = bench::noiseBlock (blockSize);
    auto block = input;
    auto channels = channelsOf (block);
    juce::AudioBuffer<double> buffer (2, blockSize);

    versus (
        state, [&] { band.processStereoFrames (block, band.getStateBlock().getData()); },
        [&]
        {
            juce::dsp::AudioBlock<double> audio (buffer);
            for (size_t ch = 0; ch < 2; ++ch)
            {
                auto one = audio.getSingleChannelBlock (ch);
                reference[ch].process (juce::dsp::ProcessContextReplacing<double> (one));
            }
        },
        input, block, buffer, channels);
    state.SetLabel ("peak 1 kHz +6 dB, both channels");
}

void svfVersusJuce (benchmark::State& state)
{
    SVFFilter filter;
    filter.prepare (blockSize, baseRate);
    filter.getPoles().setValue ((double)state.range (0));
    filter.fillRealtimeCurves (blockSize);
    const double hz =
        baseRate / juce::MathConstants<double>::pi * std::asin (0.5 * filter.getCoefficient (0.5));

    juce::dsp::StateVariableTPTFilter<double> reference;
    reference.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    reference.setCutoffFrequency (hz);
    reference.setResonance (1.0 / std::sqrt (2.0));
    reference.prepare ({baseRate, (juce::uint32)blockSize, 2});

    const auto input = bench::noiseBlock (blockSize);
    auto block = input;
    auto channels = channelsOf (block);
    juce::AudioBuffer<double> buffer (2, blockSize);
    const int stages = (int)state.range (0);

    versus (
        state, [&] { filter.processStereoFrames (block, filter.getStateBlock().getData()); },
        [&]
        {
            juce::dsp::AudioBlock<double> audio (buffer);
            for (int s = 0; s < stages; ++s)
                reference.process (juce::dsp::ProcessContextReplacing<double> (audio));
        },
        input, block, buffer, channels);
    state.SetLabel ("low pass " + std::to_string ((int)hz) + " Hz, " + std::to_string (stages) + " stage(s)");
}

/** Frames per second of the element's realtime path on a 512-frame block, repeated. */
template <class Element> void elementPath (benchmark::State& state)
{
    Element element;
    bench::preparedElementPath (state, element, blockSize, baseRate);
}
} // namespace

BENCHMARK (eqBandVersusJuce)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (svfVersusJuce)->Arg (1)->Arg (4)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, EQBand)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, SVFFilter)->Unit (benchmark::kMicrosecond);
