/*
 * Times the mixing of many senders into busses, and of those busses into a 32-channel float
 * buffer, once through the bus classes and once as bare float adds. Both benchmarks take the same
 * arguments and count frames alike, so rows with equal arguments compare directly. Everything is
 * built before the timed loop; each iteration clears the outputs and mixes one 512-frame block.
 */
#include "Orbolib/frame/MultiClientAudioSampleBuffer.h"
#include "Orbolib/fx/BusList.h"

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr int numChannels = 32;

// The effect menu never opens here: new busses come with an empty chain.
class QuietBusList : public BusList
{
protected:
    MultiFXChainElement* chooseEffect() override { return nullptr; }
};

// The lanes repeat after 97 and 89 frames, and the seed shifts them so that the senders' blocks
// differ. With seed 1, frame 96 holds 0 in the upper lane and -0.010 in the lower.
SSE2Buffer makeBlock (int seed)
{
    SSE2Buffer block (blockSize);
    for (int k = 0; k < blockSize; ++k)
        block[k] = _mm_set_pd (0.001 * ((k + seed) % 97), -0.001 * ((k + 3 * seed) % 89));
    return block;
}

// Busses list busses, each fed by senders pad busses (the first lends its buffer, the others
// add), rendered into their output pairs of the 32-channel work buffer, per 512-frame block.
void busListRender (benchmark::State& state)
{
    const int numBusses = (int)state.range (0);
    const int senders = (int)state.range (1);

    QuietBusList list;
    list.setNumOutputPairs (numChannels / 2);
    for (int b = 0; b < numBusses; ++b)
    {
        auto* bus = dynamic_cast<Bus*> (list.addNewItem (nullptr));
        // Values run from 1 to 16 and bus 16 starts again at 1, so 64 busses put four on each
        // value.
        bus->getOut().setValue (1.0 + b % 16);
        bus->getAmp().getPan().setValue (0.25);
    }
    list.prepare (blockSize, 48000.0);

    // Declared after the list and so destroyed before it, as each pad is built with the list's
    // address.
    std::vector<std::unique_ptr<Bus>> pads;
    std::vector<SSE2Buffer> inputs;
    for (int b = 0; b < numBusses; ++b)
        for (int s = 0; s < senders; ++s)
        {
            auto pad = std::make_unique<Bus> (&list);
            pad->getTarget().setItem (list.getTypedItems()[b], nullptr);
            pad->getAmp().getVolume().setValue (-6.0);
            pad->prepare (blockSize, 48000.0);
            pads.push_back (std::move (pad));
            // The seed is the count so far, and inputs[p] belongs to pads[p]: both vectors must
            // grow together.
            inputs.push_back (makeBlock ((int)inputs.size()));
        }

    MultiClientAudioSampleBuffer<float> outputs;
    outputs.prepare (numChannels, blockSize);

    for (auto _ : state)
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear (outputs.getChannelData (c), blockSize);

        // The list begins its block before the first pad does, and renderBusses follows the last
        // pad's process, when the block's senders have all run.
        list.beginBlock (blockSize);
        for (size_t p = 0; p < pads.size(); ++p)
        {
            pads[p]->beginBlock (blockSize);
            pads[p]->write (inputs[p], 0, blockSize);
            pads[p]->process (blockSize, &list.getMasterMix(), nullptr);
        }
        list.renderBusses (blockSize, &outputs);
        benchmark::DoNotOptimize (outputs.getChannelData (0));
        benchmark::ClobberMemory();
    }

    state.counters["frames/s"] =
        benchmark::Counter ((double)state.iterations() * blockSize, benchmark::Counter::kIsRate);
    state.SetLabel ("busses, senders per bus");
}
BENCHMARK (busListRender)->ArgsProduct ({{4, 16, 64}, {1, 8}});

// The same mixing done as bare float adds: every sender's two channels, times a gain, into its
// bus's output pair.
void addWithMultiplySameData (benchmark::State& state)
{
    const int numBusses = (int)state.range (0);
    const int senders = (int)state.range (1);
    const int numSources = numBusses * senders;

    juce::AudioBuffer<float> sources (2 * numSources, blockSize);
    for (int c = 0; c < sources.getNumChannels(); ++c)
        for (int k = 0; k < blockSize; ++k)
            sources.setSample (c, k, 0.001f * (float)((k + c) % 97));

    juce::AudioBuffer<float> outputs (numChannels, blockSize);

    for (auto _ : state)
    {
        // The loop below only adds, so without this the sums would carry over from block to block.
        outputs.clear();
        for (int s = 0; s < numSources; ++s)
        {
            // Source s belongs to bus s / senders, and busses from 16 on wrap: with 8 senders,
            // source 135 is of bus 16 and lands in pair 0.
            const int pair = (s / senders) % (numChannels / 2);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::addWithMultiply (outputs.getWritePointer (2 * pair + c),
                                                              sources.getReadPointer (2 * s + c), 0.5f,
                                                              blockSize);
        }
        benchmark::DoNotOptimize (outputs.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.counters["frames/s"] =
        benchmark::Counter ((double)state.iterations() * blockSize, benchmark::Counter::kIsRate);
    state.SetLabel ("busses, senders per bus");
}
BENCHMARK (addWithMultiplySameData)->ArgsProduct ({{4, 16, 64}, {1, 8}});
} // namespace
