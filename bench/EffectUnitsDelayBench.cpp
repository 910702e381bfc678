// The stereo delay and the transient shaper on 512-frame blocks, in stereo frames per second. The
// delay runs next to juce::dsp::DelayLine<double> (no interpolation, two channels, the same delay)
// in alternating batches; "speedup" is our rate over JUCE's (above 1: ours is faster). The element
// rows add the element's path around the DSP (curves, dry/wet) at factor 1.

#include "BenchHelpers.h"
#include "Orbolib/fx/StereoDelay.h"
#include "Orbolib/fx/Transient.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
constexpr int blockSize = 512;
constexpr double baseRate = 44100.0;
constexpr int blocksPerBatch = 16;

void stereoDelayVersusJuce (benchmark::State& state)
{
    const double value = 0.5;
    const int delayFrames = (int)(value * value * baseRate);

    StereoDelay delay;
    delay.prepare (blockSize, baseRate);
    delay.getLeft().setValue (value);
    delay.getRight().setValue (value);
    auto block = bench::noiseBlock (blockSize);

    juce::dsp::DelayLine<double, juce::dsp::DelayLineInterpolationTypes::None> reference ((int)baseRate);
    reference.prepare ({baseRate, (juce::uint32)blockSize, 2});
    reference.setDelay ((double)delayFrames);
    juce::AudioBuffer<double> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, block.getDoubles()[2 * i + 1 - c]);

    bench::versus (
        state, blocksPerBatch, blockSize,
        [&]
        {
            delay.processStereoFrames (block, nullptr);
            benchmark::DoNotOptimize (block.getData());
        },
        [&]
        {
            juce::dsp::AudioBlock<double> audio (buffer);
            reference.process (juce::dsp::ProcessContextReplacing<double> (audio));
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        });
    state.SetLabel ("delay " + std::to_string (delayFrames) + " frames, both lanes");
}

void transientShaper (benchmark::State& state)
{
    Transient transient;
    transient.prepare (blockSize, baseRate);
    transient.getAttack().setValue (state.range (0) != 0 ? 0.5 : 0.0);
    transient.getSustain().setValue (state.range (0) != 0 ? -0.25 : 0.0);
    auto input = bench::noiseBlock (blockSize);
    auto block = input;
    state.SetLabel (state.range (0) != 0 ? "attack and sustain set" : "defaults (followers only)");

    bench::framesPerSecond (state, blockSize,
                            [&]
                            {
                                // The input again each time, so the gains never run away.
                                bench::copyBlock (block, input);
                                transient.processStereoFrames (block, transient.getStateBlock().getData());
                                benchmark::DoNotOptimize (block.getData());
                            });
}

template <class Element> void elementPath (benchmark::State& state)
{
    Element element;
    for (auto* p : element.getParameters())
        p->setValue (0.5);
    bench::preparedElementPath (state, element, blockSize, baseRate);
}
} // namespace

BENCHMARK (stereoDelayVersusJuce)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (transientShaper)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, StereoDelay)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (elementPath, Transient)->Unit (benchmark::kMicrosecond);
