// The dynamic EQ element in a chain on 512-frame blocks at 44.1 kHz, in alternating batches:
// eight static minimum-phase bands next to eight juce::dsp::IIR::Filter<double> per channel with
// the bands' coefficients, and an empty scene next to a plain copy of the block (the floor: the
// element's whole path around its scene). "speedup" is the reference's time over ours (above 1:
// ours is faster).

#include "BenchHelpers.h"

#include "Orbolib/eq/EQScenes.h"

#include <juce_dsp/juce_dsp.h>

#include <cstring>

namespace
{
constexpr int blockSize = 512;
constexpr double rate = 44100.0;
constexpr int blocksPerBatch = 16;
constexpr int numBands = 8;

// A chain holding one element, settled and warmed up by the constructor; the element pointer lets
// a benchmark reach the scene's bands.
struct ElementInChain
{
    explicit ElementInChain (int bands)
    {
        chain.prepare (blockSize, rate);
        element = new EQScenes (true);
        element->moveToList (&chain, -1, nullptr);
        for (int b = 0; b < bands; ++b)
        {
            // The third argument doubles with each band, from 60 to 7680 for eight bands, which
            // stays below half the sample rate; the fourth alternates in sign.
            auto* band =
                element->getScene().addBand (nullptr, 0, 60.0 * std::pow (2.0, b), b % 2 == 0 ? 0.3 : -0.3);
            // Linear phase is switched off so that the reference can run the same band from its
            // five coefficients.
            band->getLinearPhase().setValue (0.0);
        }
        // The smoothing starts settled.
        chain.prepare (blockSize, rate);
        // Eight untimed blocks, 4096 frames, so that first-run costs stay out of the figures.
        for (int k = 0; k < 8; ++k)
        {
            auto warm = bench::noiseBlock (blockSize);
            chain.processDoubleBlock (warm);
        }
    }

    /** One batch of fresh copies of the input through the chain. */
    void processBatch (SSE2Buffer& block, const SSE2Buffer& input)
    {
        // The chain works in place, so each block starts from a fresh copy; otherwise the bands
        // would filter their own output again and again.
        for (int k = 0; k < blocksPerBatch; ++k)
        {
            bench::copyBlock (block, input);
            chain.processDoubleBlock (block);
            benchmark::DoNotOptimize (block.getData());
        }
    }

    MultiFXChain chain{0};
    EQScenes* element = nullptr;
};

void eightStaticBandsVersusJuce (benchmark::State& state)
{
    ElementInChain ours (numBands);

    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    // One filter per band and channel, since each keeps its own state: band 3, channel 1 is at
    // index 7.
    std::vector<juce::dsp::IIR::Filter<double>> reference ((size_t)(2 * numBands));
    for (int b = 0; b < numBands; ++b)
    {
        const auto c = ours.element->getScene().getBand (b)->getCoefficients();
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& f = reference[(size_t)(2 * b + ch)];
            // The 1.0 is a0: the band's coefficients are taken as already normalised. The filter's
            // reference-counted pointer takes ownership of the new object.
            f.coefficients = new Coefficients (c.b0, c.b1, c.b2, 1.0, c.a1, c.a2);
            f.prepare ({rate, (juce::uint32)blockSize, 1});
        }
    }

    const auto input = bench::noiseBlock (blockSize);
    auto block = input;
    juce::AudioBuffer<double> channels (2, blockSize), buffer (2, blockSize);
    // The doubles are interleaved with channel 0 in the upper lane: frame 3 gives double 7 to
    // channel 0 and double 6 to channel 1.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            channels.setSample (ch, i, input.getDoubles()[2 * i + 1 - ch]);

    // Both sides must run the same 16 blocks of 512, the 8192 frames stated here, or the rates
    // would not compare.
    bench::versus (
        state, 1, blockSize * blocksPerBatch, [&] { ours.processBatch (block, input); },
        [&]
        {
            for (int k = 0; k < blocksPerBatch; ++k)
            {
                // The true avoids reallocation, which keeps the allocator out of the timed loop.
                buffer.makeCopyOf (channels, true);
                juce::dsp::AudioBlock<double> audio (buffer);
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    auto one = audio.getSingleChannelBlock (ch);
                    // The bands run in series, each replacing the samples that the next one reads.
                    for (int b = 0; b < numBands; ++b)
                        reference[(size_t)(2 * b) + ch].process (
                            juce::dsp::ProcessContextReplacing<double> (one));
                }
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
        });
    state.SetLabel ("8 static peak bands, chain path");
}

void emptySceneVersusCopy (benchmark::State& state)
{
    ElementInChain ours (0);
    const auto input = bench::noiseBlock (blockSize);
    auto block = input;
    SSE2Buffer copy (blockSize);

    bench::versus (
        state, 1, blockSize * blocksPerBatch, [&] { ours.processBatch (block, input); },
        [&]
        {
            // Our batch also copies its input, so the time beyond this loop's is roughly what the
            // empty element and its chain add.
            for (int k = 0; k < blocksPerBatch; ++k)
            {
                std::memcpy (copy.getData(), input.getData(), sizeof (__m128d) * (size_t)blockSize);
                benchmark::DoNotOptimize (copy.getData());
            }
        },
        {"ours frames/s", "memcpy frames/s"});
    state.SetLabel ("empty scene (taps, gain, listen), chain path");
}
} // namespace

// An iteration runs both sides, so its plain wall time would mix them; manual time lets the
// measured part be reported.
BENCHMARK (eightStaticBandsVersusJuce)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);

BENCHMARK (emptySceneVersusCopy)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
