// One whole block of the instrument through the studio frame: 16 pads of 2 layers, each pad on
// its own output pair, with 0, 16 or 128 MIDI events (note-off and note-on pairs spread over the
// block and the pads), next to juce::Synthesiser with 32 SamplerVoices on the same files and
// events, rendering stereo. Both sides give every voice an envelope of 1 ms attack and 5 ms
// release; the samples outlast the run, so no voice ends by itself. Printed: each side's time
// per block as a share of the block's real-time period, the voices sounding before and after the
// timing, and instrument/juce (the inverse of "speedup").
#include "PadKit.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

using namespace padKit;

namespace
{
constexpr double rate = fileRate;

//==============================================================================
/** The reference: juce::Synthesiser, 32 SamplerVoices and one SamplerSound per file on its pad's
    note, rendering into one stereo buffer. */
struct Reference
{
    explicit Reference (int blockFrames)
        : frames (blockFrames)
        , output (2, blockFrames)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const auto& files = sampleFiles();

        for (int i = 0; i < numSamples; ++i)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (files[i]));
            if (reader == nullptr)
                return;
            const int note = noteOf (i / layersPerPad);
            juce::BigInteger notes;
            notes.setBit (note);
            synth.addSound (new juce::SamplerSound (files[i].getFileName(), *reader, notes, note, 0.001,
                                                    releaseSeconds, (double)sampleFrames / rate + 1.0));
        }

        for (int v = 0; v < numSamples; ++v)
            synth.addVoice (new juce::SamplerVoice());

        synth.setCurrentPlaybackSampleRate (rate);
        midi.ensureSize (8192);
        ready = true;
    }

    void render (const juce::MidiBuffer& events)
    {
        refill (midi, events);
        output.clear();
        synth.renderNextBlock (output, midi, 0, frames);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    int activeVoices() const
    {
        int n = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            n += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return n;
    }

    float peak() const { return output.getMagnitude (0, frames); }

    const int frames;
    juce::Synthesiser synth;
    juce::AudioBuffer<float> output;
    juce::MidiBuffer midi;
    bool ready = false;
};

//==============================================================================
/** Ours: the kit on the instrument in the studio frame, pad 0 on the master (pair 1) and pad p on
    a list bus with "out" p + 1. */
struct Ours : BareInstrument
{
    explicit Ours (int blockFrames)
        : BareInstrument (blockFrames, rate, 1)
    {
    }

    int firstSilentChannel() const { return padKit::firstSilentChannel (buffer, frames); }
    bool everyPadOnItsPair() const { return kit->everyPadOnItsPair(); }
    int padVoices() const { return kit->padVoices(); }
    int layerVoices() const { return kit->layerVoices(); }
    const juce::String& notReady() const { return kit->notReady; }
};

//==============================================================================
void instrumentBlock (benchmark::State& state)
{
    const int frames = (int)state.range (0);
    const int count = (int)state.range (1);
    const auto events = notePairs (frames, count);

    Ours ours (frames);
    if (!ours.ready)
    {
        state.SkipWithError (("the instrument is not ready: " + ours.notReady()).toRawUTF8());
        return;
    }

    Reference reference (frames);
    const auto start = allNotesOn();
    ours.render (start);
    reference.render (start);
    for (int done = frames; done < warmUpFrames; done += frames)
    {
        ours.render (events);
        reference.render (events);
    }

    // Outside the timing: every pad sounds on its own pair, every voice of the reference plays.
    if (!ours.everyPadOnItsPair() || !ours.everyPairSounds())
    {
        static juce::String why;
        why = "a pad of the instrument is silent on its output pair; channel " +
              juce::String (ours.firstSilentChannel());
        state.SkipWithError (why.toRawUTF8());
        return;
    }
    if (!reference.ready || reference.activeVoices() != numSamples || reference.peak() <= 0.0f)
    {
        state.SkipWithError ("the reference does not sound with every voice");
        return;
    }
    const int padVoicesBefore = ours.padVoices();
    const int layerVoicesBefore = ours.layerVoices();

    const int callsPerBatch = framesPerBatch / frames;
    bench::versus (
        state, callsPerBatch, frames, [&] { ours.render (events); }, [&] { reference.render (events); },
        {"instrument frames/s", "juce frames/s"});

    const double period = frames / rate;
    state.counters["instrument share"] = frames / state.counters["instrument frames/s"].value / period;
    state.counters["juce share"] = frames / state.counters["juce frames/s"].value / period;
    state.counters["instrument/juce"] = 1.0 / state.counters["speedup"].value;
    state.counters["juce voices"] = reference.activeVoices();
    state.counters["pad voices"] = ours.padVoices();
    state.counters["layer voices"] = ours.layerVoices();
    state.counters["pad voices before"] = padVoicesBefore;
    state.counters["layer voices before"] = layerVoicesBefore;
    state.counters["all pairs sound"] = ours.everyPairSounds() ? 1 : 0;
}
} // namespace

BENCHMARK (instrumentBlock)
    ->ArgNames ({"frames", "events"})
    ->ArgsProduct ({{64, 512}, {0, 16, 128}})
    ->UseManualTime()
    ->Iterations (timedBatches)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum)
    ->ReportAggregatesOnly (true);
