/*
 * Times modulation work in three parts: controller events reaching a source with 16 connected
 * parameters, 128 LFO renderers, and 128 JUCE oscillators as a yardstick for the LFO. Each
 * benchmark builds its objects before the timed loop, so only the work per block is measured. The
 * LFO and oscillator runs share their voice count and block size and count items alike, so their
 * items per second compare directly; the MIDI run counts events instead.
 */
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/modulation/LFO.h"
#include "Orbolib/modulation/MidiModulationConnection.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace
{
// Controller messages to a source with 16 connections: the per-event work of the render.
void BM_MidiDispatch16Connections (benchmark::State& state)
{
    // The list and the hub are declared before the targets, so they outlive them, and the context
    // knows both before a target takes it over.
    ModulationList list;
    MidiRemoteHub hub;
    ModulationInfo context;
    context.setModulationList (&list);
    context.addSourceList (&hub);

    auto* source = hub.getMidiSourceSet().getOrCreateController (1);
    std::vector<std::unique_ptr<SimpleParameter>> targets;
    for (int i = 0; i < 16; ++i)
    {
        targets.push_back (std::make_unique<SimpleParameter> ("p" + juce::String (i), 0.0, 1.0, 0.5));
        targets.back()->setFrom (context);
        targets.back()->createConnection (source, 0, nullptr);
    }

    juce::MidiBuffer block;
    // One event per sample position, with values from 0 to 63 * 2 = 126, within the 7-bit
    // controller range. Neighbouring events differ, and so do the last of one round and the first
    // of the next.
    for (int i = 0; i < 64; ++i)
        block.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 2), i);

    for (auto _ : state)
    {
        // Each message goes through the hub twice, once with its whole block and once alone, yet
        // counts as one item, so the time per item covers both steps.
        hub.dispatchMidi (block);
        for (const auto m : block)
            hub.applyEvent (m.getMessage());
    }

    state.SetItemsProcessed (state.iterations() * block.getNumEvents());

    // The connections are cut while their source, which came from the hub, is still alive.
    for (auto& t : targets)
        t->removeAllConnections (nullptr);
    context.detachFrom (context);
}
BENCHMARK (BM_MidiDispatch16Connections);

constexpr int voices = 128;
constexpr int blockSize = 256;

void BM_LfoVoices128 (benchmark::State& state)
{
    LFO lfo;
    lfo.prepare (blockSize, 48000.0);
    std::vector<std::unique_ptr<ModulationSourceRenderer>> renderers;
    for (int i = 0; i < voices; ++i)
    {
        renderers.emplace_back (lfo.createRenderer());
        renderers.back()->start();
    }

    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (120.0);
    double ppq = 0.0;

    for (auto _ : state)
    {
        position.setPpqPosition (ppq);
        for (auto& r : renderers)
            r->render (blockSize, 0, &position);

        // Reading a sample of the result keeps the compiler from dropping the rendering.
        benchmark::DoNotOptimize (lfo.polyBuffer.data[blockSize - 1]);
        // Moves on by one block in quarter notes: 256 * 120 / 2 880 000 is about 0.0107, so a beat
        // lasts 93.75 blocks.
        ppq += blockSize * 120.0 / (60.0 * 48000.0);
    }

    state.SetItemsProcessed (state.iterations() * voices * blockSize);
}
BENCHMARK (BM_LfoVoices128);

// The same sample count from JUCE's oscillator with a 512-point lookup table.
void BM_JuceOscillatorVoices128 (benchmark::State& state)
{
    std::vector<std::unique_ptr<juce::dsp::Oscillator<float>>> oscillators;
    for (int i = 0; i < voices; ++i)
    {
        // The sine function fills the table here, outside the timing; processing then looks values
        // up.
        oscillators.push_back (
            std::make_unique<juce::dsp::Oscillator<float>> ([] (float x) { return std::sin (x); }, 512));
        oscillators.back()->prepare ({48000.0, (juce::uint32)blockSize, 1});
        // Passing true sets 2 Hz at once, with no smoothing ramp running into the timed blocks.
        oscillators.back()->setFrequency (2.0f, true);
    }

    juce::AudioBuffer<float> buffer (1, blockSize);
    for (auto _ : state)
    {
        for (auto& o : oscillators)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            o->process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[blockSize - 1]);
    }

    state.SetItemsProcessed (state.iterations() * voices * blockSize);
}
BENCHMARK (BM_JuceOscillatorVoices128);
} // namespace
