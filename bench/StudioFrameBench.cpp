#include "Orbolib/frame/AudioNode.h"
#include "Orbolib/frame/AudioPort.h"
#include "Orbolib/frame/MidiPort.h"
#include "Orbolib/frame/OrboStudioFrame.h"
#include "Orbolib/frame/Product.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int channels = 32;

// A root that renders nothing, so the figure is the frame's own cost per block.
class SilentRoot : public AudioNode
{
public:
    SilentRoot()
        : AudioNode (juce::Uuid())
    {
        updatePortConnections();
        midiInputs.add (&midiIn);
        audioOutputs.add (&audioOut);
    }

    void processAudio() override {}

    MidiPort midiIn{getInputs(), NodePort::input};
    AudioPort audioOut{getOutputs(), NodePort::output};
};

// Wires the root as the product wires its instrument: one output port as both audio ports.
class BenchProduct : public Product
{
    ORBO_XMLABLE (BenchProduct)

public:
    explicit BenchProduct (OrboStudioFrame& f)
        : Product (f, "Benchprod")
    {
        f.setChannelCount (channels);
        f.setAudioOutputPort (&root.audioOut);
        f.setAudioInputPort (&root.audioOut);
        f.setMidiInputPort (&root.midiIn);
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    SilentRoot root;
};

// The frame's own fixed cost per block: with a silent root it touches no sample, so no copy of the
// block bounds it; the copy floor of the units is plainCopyBlock.
void BM_StudioFrameBlock (benchmark::State& state)
{
    const int n = (int)state.range (0);
    OrboStudioFrame frame;
    new BenchProduct (frame);
    frame.setRateAndBufferSizeDetails (48000.0, n);
    frame.prepareToPlay (48000.0, n);

    juce::AudioBuffer<float> buffer (channels, n);
    buffer.clear();
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        frame.processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
    state.counters["blocks/s"] = benchmark::Counter ((double)state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (BM_StudioFrameBlock)->Arg (64)->Arg (512)->Arg (2048);
