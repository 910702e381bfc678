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

#include <algorithm>
#include <string>
#include <vector>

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

/** The floor of a filter: one direct-form biquad over stereo pairs, state x1, x2, y1, y2. */
struct PlainBiquad
{
    double b0, b1, b2, a1, a2;
    __m128d state[4] = {};

    void process (SSE2Buffer& frames) noexcept
    {
        const __m128d c0 = _mm_set1_pd (b0), c1 = _mm_set1_pd (b1), c2 = _mm_set1_pd (b2);
        const __m128d d1 = _mm_set1_pd (a1), d2 = _mm_set1_pd (a2);
        __m128d x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
        auto* d = frames.getData();
        for (int i = 0; i < frames.getSize(); ++i)
        {
            const __m128d x = d[i];
            const __m128d y = _mm_sub_pd (
                _mm_add_pd (_mm_add_pd (_mm_mul_pd (c2, x2), _mm_mul_pd (c1, x1)), _mm_mul_pd (c0, x)),
                _mm_add_pd (_mm_mul_pd (d2, y2), _mm_mul_pd (d1, y1)));
            d[i] = y;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        state[0] = x1;
        state[1] = x2;
        state[2] = y1;
        state[3] = y2;
    }
};

/** ours against the reference on fresh copies of the same noise; "ratio" is ours' time over it. */
template <typename Ours, typename Reference>
void versusFloor (benchmark::State& state, int frames, Ours&& ours, Reference&& reference)
{
    const auto input = bench::noiseBlock (frames);
    auto block = input;
    auto other = input;
    bench::versus (
        state, std::max (1, 8192 / frames), frames,
        [&]
        {
            bench::copyBlock (block, input);
            ours (block);
            benchmark::DoNotOptimize (block.getData());
        },
        [&]
        {
            bench::copyBlock (other, input);
            reference (other);
            benchmark::DoNotOptimize (other.getData());
        },
        {"ours frames/s", "biquad frames/s"});
    state.counters["ratio"] = 1.0 / state.counters["speedup"];
}

// The band's whole element path (curves, dry/wet, factor 1) against the plain biquad it runs.
void eqBandElementVsBiquad (benchmark::State& state)
{
    const int frames = (int)state.range (0);
    EQBand band;
    band.prepare (frames, baseRate);
    band.setFrequency (band.getFrequency().fromFrequency (1000.0));
    band.setGain (0.4);
    const auto& c = band.getCoefficients();
    PlainBiquad reference{c.b0, c.b1, c.b2, c.a1, c.a2};

    versusFloor (
        state, frames, [&] (SSE2Buffer& b) { band.processDoubleBlock (b); },
        [&] (SSE2Buffer& b) { reference.process (b); });
    state.SetLabel ("peak 1 kHz +6 dB, " + std::to_string (frames) + " frames");
}

// The filter's stages against as many plain biquad passes (a low pass near the same cutoff).
void svfVersusBiquad (benchmark::State& state)
{
    const int stages = (int)state.range (0);
    SVFFilter filter;
    filter.prepare (blockSize, baseRate);
    filter.getPoles().setValue ((double)stages);
    filter.fillRealtimeCurves (blockSize);

    const double w = 2.0 * juce::MathConstants<double>::pi * 1000.0 / baseRate;
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double b = (1.0 - std::cos (w)) / a0;
    PlainBiquad passes[4];
    for (auto& p : passes)
        p = PlainBiquad{0.5 * b, b, 0.5 * b, -2.0 * std::cos (w) / a0, (1.0 - alpha) / a0};

    versusFloor (
        state, blockSize, [&] (SSE2Buffer& f) { filter.processStereoFrames (f, filter.getStateBlock().getData()); },
        [&] (SSE2Buffer& f)
        {
            for (int s = 0; s < stages; ++s)
                passes[s].process (f);
        });
    state.SetLabel ("low pass, " + std::to_string (stages) + " stage(s)");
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
BENCHMARK (eqBandElementVsBiquad)
    ->Arg (64)
    ->Arg (512)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
BENCHMARK (svfVersusBiquad)
    ->Arg (1)
    ->Arg (4)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
BENCHMARK_TEMPLATE (elementPath, EQBand)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, SVFFilter)->Unit (benchmark::kMicrosecond);
