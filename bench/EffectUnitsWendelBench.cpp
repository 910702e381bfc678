// The feed-forward compressor on 512-frame blocks, in stereo frames per second, next to
// juce::dsp::Compressor<double> (two channels, threshold 0 dB, ratio 2, the same attack and
// release order) in alternating batches; "speedup" is our rate over JUCE's (above 1: ours is
// faster). Both refill the block from the same noise first, so the level stays the same.

#include "BenchHelpers.h"
#include "Orbolib/fx/CompressorH.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int blockSize = 512;
constexpr double baseRate = 44100.0;
constexpr int blocksPerBatch = 16;

void wendelVersusJuce (benchmark::State& state)
{
    const bool midSide = state.range (0) != 0;

    CompressorH wendel;
    wendel.prepare (blockSize, baseRate);
    wendel.getMs().setValue (midSide ? 1.0 : 0.0);
    wendel.getHighpass().setValue (midSide ? 80.0 : 0.0);
    const auto input = bench::noiseBlock (blockSize);
    auto block = input;
    auto* stateBlock = wendel.getStateBlock().getData();

    juce::dsp::Compressor<double> reference;
    reference.prepare ({baseRate, (juce::uint32)blockSize, 2});
    reference.setThreshold (0.0);
    reference.setRatio (2.0);
    reference.setAttack (1.0);
    reference.setRelease (100.0);
    juce::AudioBuffer<double> source (2, blockSize), buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, input.getDoubles()[2 * i + 1 - c]);

    bench::versus (
        state, blocksPerBatch, blockSize,
        [&]
        {
            block = input;
            wendel.processStereoFrames (block, stateBlock);
            benchmark::DoNotOptimize (block.getData());
        },
        [&]
        {
            buffer.makeCopyOf (source, true);
            juce::dsp::AudioBlock<double> audio (buffer);
            reference.process (juce::dsp::ProcessContextReplacing<double> (audio));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });
    state.SetLabel (midSide ? "M/S, side-chain high-pass 80" : "defaults (L/R, linked)");
}
BENCHMARK (wendelVersusJuce)->ArgName ("ms")->Arg (0)->Arg (1);

// The whole element path (curves, oversampling at factor 1, wet) around the DSP.
void wendelElement (benchmark::State& state)
{
    CompressorH wendel;
    wendel.prepare (blockSize, baseRate);
    const auto input = bench::noiseBlock (blockSize);
    auto block = input;

    bench::framesPerSecond (state, blockSize,
                            [&]
                            {
                                block = input;
                                wendel.processDoubleBlock (block);
                                benchmark::DoNotOptimize (block.getData());
                            });
}
BENCHMARK (wendelElement);
} // namespace
