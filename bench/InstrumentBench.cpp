// One whole block of the instrument through the studio frame: 16 pads of 2 layers, each pad on
// its own output pair, with 0, 16 or 128 MIDI events (note-off and note-on pairs spread over the
// block and the pads), next to juce::Synthesiser with 32 SamplerVoices on the same files and
// events, rendering stereo. Both sides give every voice an envelope of 1 ms attack and 5 ms
// release; the samples outlast the run, so no voice ends by itself. Printed: each side's time
// per block as a share of the block's real-time period, the voices sounding before and after the
// timing, and instrument/juce (the inverse of "speedup").
#include "../tests/TestHelpers.h"
#include "BenchHelpers.h"

#include "instrument/Layer.h"
#include "instrument/SamplerInstrumentModule.h"
#include "instrument/SamplerResources.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/frame/OrboStudioFrame.h"
#include "Orbolib/frame/Product.h"
#include "Orbolib/modulation/FlexibleEnvelope.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int numPads = 16;
constexpr int layersPerPad = 2;
constexpr int numSamples = numPads * layersPerPad;
constexpr int firstNote = 36;
constexpr double releaseSeconds = 0.005;
constexpr int framesPerBatch = 4096;
constexpr int timedBatches = 8;
constexpr int warmUpFrames = 2048;

// Long enough that no voice reaches its sample's end, whatever the block size: every note plays
// from its start at most warmUpFrames + timedBatches x framesPerBatch frames before the end.
constexpr int sampleFrames = warmUpFrames + timedBatches * framesPerBatch + 48000;

int noteOf (int pad)
{
    return firstNote + pad;
}

/** The 32 noise files both sides play, written once: pad p's layers play files 2p and 2p + 1. */
const juce::Array<juce::File>& sampleFiles()
{
    struct Folder
    {
        Folder()
        {
            folder.createDirectory();
            for (int i = 0; i < numSamples; ++i)
            {
                files.add (folder.getChildFile ("noise" + juce::String (i) + ".wav"));
                bench::writeNoiseWav (files.getLast(), sampleFrames, rate, 100u + (unsigned)i);
            }
        }
        ~Folder() { folder.deleteRecursively(); }

        juce::File folder = juce::File::createTempFile ("instrument-bench");
        juce::Array<juce::File> files;
    };

    static const Folder folder;
    return folder.files;
}

/** Every pad's note on at frame 0: what each side hears before timing starts. */
juce::MidiBuffer allNotesOn()
{
    juce::MidiBuffer midi;
    for (int p = 0; p < numPads; ++p)
        midi.addEvent (juce::MidiMessage::noteOn (1, noteOf (p), (juce::uint8)100), 0);
    return midi;
}

/**
    count / 2 pairs of a note-off and a note-on of the same pad at the same frame, the pairs spread
    evenly over the block and, stepping 7 pads at a time, over all pads: every pad keeps its note
    held, and the same events every block keep the voices (held and releasing) the same.
*/
juce::MidiBuffer notePairs (int frames, int count)
{
    juce::MidiBuffer midi;
    const int pairs = count / 2;
    for (int j = 0; j < pairs; ++j)
    {
        const int position = (int)((juce::int64)j * frames / pairs);
        const int note = noteOf ((7 * j) % numPads);
        midi.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8)64), position);
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), position);
    }
    return midi;
}

/** Copies the block's events into the buffer a side consumes; room is reserved beforehand. */
void refill (juce::MidiBuffer& target, const juce::MidiBuffer& events)
{
    target.clear();
    target.addEvents (events, 0, -1, 0);
}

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
/** Wires the instrument into the studio frame as the product does: 32 channels, the output port as
    both audio ports, the MIDI port as the MIDI input. */
class InstrumentBenchProduct : public Product
{
    ORBO_XMLABLE (InstrumentBenchProduct)

public:
    explicit InstrumentBenchProduct (OrboStudioFrame& f)
        : Product (f, "Benchvorn")
        , instrument (&f)
    {
        f.setChannelCount (2 * numPads);
        f.setAudioOutputPort (&instrument.getAudioOutput());
        f.setAudioInputPort (&instrument.getAudioOutput());
        f.setMidiInputPort (&instrument.getMidiInput());
    }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        instrument.prepare (blockSize, sampleRate);
    }
    void releaseResources() override { instrument.releaseResources(); }

    SamplerInstrumentModule instrument;
};

/**
    Ours: the instrument in the studio frame, every pad with two layers on its two files and its
    note, pad 0 on the master (pair 1) and pad p on a list bus with "out" p + 1.
*/
struct Ours
{
    explicit Ours (int blockFrames)
        : frames (blockFrames)
        , buffer (2 * numPads, blockFrames)
    {
        auto& instrument = product->instrument;
        auto& grid = instrument.getPadGrid();
        auto& busses = *instrument.getBusList();
        busses.setNumOutputPairs (numPads);

        pads = grid.getVornPads();
        if (pads.size() < numPads)
            return;
        pads.resize (numPads);

        if (!makeEnvelope())
            return;

        // The limit counts releasing voices but chokes only held ones, oldest first: at the
        // default 64, dense note pairs at 64 frames would choke the held notes of the pads they
        // leave alone. The largest limit keeps every pad sounding.
        for (auto* group : instrument.getOwnedResources().getVoiceGroups().getTypedItems())
            group->setVoiceLimit (VoiceGroup::maxVoiceLimit, false);

        const auto& files = sampleFiles();
        for (int p = 0; p < numPads; ++p)
        {
            auto* pad = pads[p];
            for (int l = 0; l < layersPerPad; ++l)
                if (!addLayer (*pad, files[layersPerPad * p + l]))
                    return;
            pad->setNoteNumber (noteOf (p));

            if (p > 0)
            {
                auto* bus = new Bus (&busses);
                bus->moveToList (&busses, -1, nullptr);
                bus->getOut().setValue (p + 1);
                pad->getBus().getTarget().setItem (bus, nullptr);
            }
        }

        frame.setRateAndBufferSizeDetails (rate, frames);
        frame.prepareToPlay (rate, frames);

        // The sounds' data, play records and offline renders, and the pools the message thread fills.
        ready = pumpUntil ([&] { return (notReady = whatIsMissing()).isEmpty(); });
        pumpMessages (50);
        midi.ensureSize (8192);
    }

    /** What the pads still lack before they can sound; empty when nothing. */
    juce::String whatIsMissing() const
    {
        auto& sounds = product->instrument.getOwnedResources().getSoundList();
        if (sounds.getTypedItems().size() != numSamples)
            return "sounds: " + juce::String (sounds.getTypedItems().size());
        for (auto* s : sounds.getTypedItems())
        {
            if (!s->getPlayRecord().hasData())
                return "a sound without data";
            // An empty chain renders nothing (progress 0): the voices play the sample itself.
            const double progress = s->getRenderProgress();
            if (progress > 0.0 && progress < 1.0)
                return "a sound still rendering";
        }
        for (auto* pad : pads)
        {
            if (pad->getLayers().getTypedItems().size() != layersPerPad)
                return "a pad without its layers";
            if (pad->getPoolSize() == 0)
                return "a pad without pad voices";
            for (auto* layer : pad->getLayers().getTypedItems())
                if (layer->getPoolSize() == 0)
                    return "a layer without voices";
        }
        return {};
    }

    /** A sound of the file in the instrument's sound list and a layer of the pad playing it, in the
        pad's group, made as the sound drop makes them but without the template menu. */
    bool addLayer (VornPad& pad, const juce::File& file)
    {
        auto& resources = product->instrument.getResources();
        const auto sounds = resources.createSoundsFromFiles ({file.getFullPathName()}, nullptr);
        auto* sound = sounds.size() == 1 ? dynamic_cast<BriskoSound*> (sounds.getFirst()) : nullptr;
        if (sound == nullptr)
            return false;

        auto layer = std::make_unique<SoundSetup> (resources);
        layer->getVoiceGroupLink().setItem (pad.getVoiceGroup(), nullptr);
        layer->setSound (sound, nullptr);
        auto* connection = layer->getProvider().getVolume().createConnection (envelope, 0, nullptr);
        if (connection == nullptr)
            return false;
        connection->reevaluate();

        const juce::ScopedLock sl (resources.getCallbackLock());
        layer.release()->moveToList (&pad.getLayers(), -1, nullptr);
        return true;
    }

    /**
        The volume envelope of every layer, as the reference's: 1 ms up, held while the note is, 5 ms
        down after it. Without it a pad plays its sample to the end whatever the note-off, and the
        note pairs would pile up voices. A node's value is drawn from the top: 0 is full level.
    */
    bool makeEnvelope()
    {
        auto* list = product->instrument.getResources().getEnvelopeList();
        envelope =
            list != nullptr ? dynamic_cast<FlexibleEnvelope*> (list->createNewItem (nullptr)) : nullptr;
        if (envelope == nullptr)
            return false;

        envelope->moveToList (list, -1, nullptr);
        envelope->prepare (frames, rate);
        const float perSecond = (float)(1.0 / envelope->getLengthInSeconds());
        envelope->addNode (false, nullptr, 0.0f, 0.001f * perSecond);
        envelope->addNode (false, nullptr, 0.0f, 0.002f * perSecond);
        envelope->addNode (false, nullptr, 1.0f, (0.002f + (float)releaseSeconds) * perSecond);
        envelope->getSegment (1)->setSustainStart (true);
        envelope->getSegment (1)->setSustainEnd (true);
        envelope->getSegment (2)->setRelease (true);
        envelope->loopChanged();
        return true;
    }

    ~Ours()
    {
        frame.releaseResources();
        for (auto* pad : pads)
            for (auto* layer : pad->getLayers().getTypedItems())
                for (auto* parameter : layer->getProvider().getParameters())
                    parameter->removeAllConnections (nullptr);
    }

    void render (const juce::MidiBuffer& events)
    {
        refill (midi, events);
        frame.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    /** Voices sounding in the groups (pad voices) and layer voices taken from the layers' pools. */
    int padVoices()
    {
        int n = 0;
        for (auto* group : product->instrument.getOwnedResources().getVoiceGroups().getTypedItems())
            n += group->getActiveVoiceCount();
        return n;
    }

    int layerVoices()
    {
        int n = 0;
        for (auto* pad : pads)
            for (auto* layer : pad->getLayers().getTypedItems())
                n += layer->getPoolSize() - layer->getNumFreeVoices();
        return n;
    }

    /** Whether pad p reaches pair p: the master for pad 0, else its bus's target on that pair. */
    bool everyPadOnItsPair() const
    {
        for (int p = 0; p < numPads; ++p)
        {
            auto* target = pads[p]->getBus().getTargetBus();
            if (p == 0 ? target != nullptr : (target == nullptr || target->getLeftChannel() != 2 * p))
                return false;
        }
        return true;
    }

    /** Whether every channel of the last block holds sound. */
    bool everyPairSounds() const { return firstSilentChannel() < 0; }

    int firstSilentChannel() const
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (buffer.getMagnitude (c, 0, frames) <= 0.0f)
                return c;
        return -1;
    }

    const int frames;
    OrboStudioFrame frame;
    InstrumentBenchProduct* product = new InstrumentBenchProduct (frame); // the frame owns it
    juce::Array<VornPad*> pads;
    FlexibleEnvelope* envelope = nullptr;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    bool ready = false;
    juce::String notReady = "not built";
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
        state.SkipWithError (("the instrument is not ready: " + ours.notReady).toRawUTF8());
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
