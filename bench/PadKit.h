#pragma once

// The kit the instrument benchmarks play: 16 pads of 2 layers on 32 noise files, each layer with
// an envelope of 1 ms attack and 5 ms release, pads on their own output pairs; the note events
// of a block; and the bare instrument in a studio frame playing it.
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

#include <memory>

namespace padKit
{
constexpr double fileRate = 48000.0;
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

inline int noteOf (int pad)
{
    return firstNote + pad;
}

/** The 32 noise files, written once: pad p's layers play files 2p and 2p + 1. */
inline const juce::Array<juce::File>& sampleFiles()
{
    struct Folder
    {
        Folder()
        {
            folder.createDirectory();
            for (int i = 0; i < numSamples; ++i)
            {
                files.add (folder.getChildFile ("noise" + juce::String (i) + ".wav"));
                bench::writeNoiseWav (files.getLast(), sampleFrames, fileRate, 100u + (unsigned)i);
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
inline juce::MidiBuffer allNotesOn()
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
inline juce::MidiBuffer notePairs (int frames, int count)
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
inline void refill (juce::MidiBuffer& target, const juce::MidiBuffer& events)
{
    target.clear();
    target.addEvents (events, 0, -1, 0);
}

//==============================================================================
/**
    The kit on an instrument: every pad with two layers on its two files and its note; pads from
    firstBussedPad on each on a list bus with "out" p + 1, the ones before on the master (pair 1).
    Built before the instrument is prepared; ready once its sounds and pools are.
*/
class Kit
{
public:
    Kit (SamplerInstrumentModule& module, int firstBussedPad, int processingBlock, double processingRate)
        : instrument (module)
        , firstBussed (firstBussedPad)
    {
        auto& busses = *instrument.getBusList();
        busses.setNumOutputPairs (numPads);

        pads = instrument.getPadGrid().getVornPads();
        if (pads.size() < numPads)
            return;
        pads.resize (numPads);

        if (!makeEnvelope (processingBlock, processingRate))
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

            if (p >= firstBussed)
            {
                auto* bus = new Bus (&busses);
                bus->moveToList (&busses, -1, nullptr);
                bus->getOut().setValue (p + 1);
                pad->getBus().getTarget().setItem (bus, nullptr);
            }
        }
        built = true;
    }

    ~Kit()
    {
        for (auto* pad : pads)
            for (auto* layer : pad->getLayers().getTypedItems())
                for (auto* parameter : layer->getProvider().getParameters())
                    parameter->removeAllConnections (nullptr);
    }

    /** After the prepare: the sounds' data, play records and offline renders, and the pools the
        message thread fills. */
    bool waitUntilReady()
    {
        if (!built)
            return false;
        const bool ready = pumpUntil ([&] { return (notReady = whatIsMissing()).isEmpty(); });
        pumpMessages (50);
        return ready;
    }

    /** What the pads still lack before they can sound; empty when nothing. */
    juce::String whatIsMissing() const
    {
        auto& sounds = instrument.getOwnedResources().getSoundList();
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

    /** Whether pad p reaches pair p: the master for a pad before the bussed ones, else its bus's
        target on that pair. */
    bool everyPadOnItsPair() const
    {
        if (pads.size() != numPads)
            return false;
        for (int p = 0; p < numPads; ++p)
        {
            auto* target = pads[p]->getBus().getTargetBus();
            if (p < firstBussed ? target != nullptr : (target == nullptr || target->getLeftChannel() != 2 * p))
                return false;
        }
        return true;
    }

    /** Voices sounding in the groups (pad voices). */
    int padVoices() const
    {
        int n = 0;
        for (auto* group : instrument.getOwnedResources().getVoiceGroups().getTypedItems())
            n += group->getActiveVoiceCount();
        return n;
    }

    /** Layer voices taken from the layers' pools. */
    int layerVoices() const
    {
        int n = 0;
        for (auto* pad : pads)
            for (auto* layer : pad->getLayers().getTypedItems())
                n += layer->getPoolSize() - layer->getNumFreeVoices();
        return n;
    }

    juce::String notReady = "not built";

private:
    /** A sound of the file in the instrument's sound list and a layer of the pad playing it, in the
        pad's group, made as the sound drop makes them but without the template menu. */
    bool addLayer (VornPad& pad, const juce::File& file)
    {
        auto& resources = instrument.getResources();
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
    bool makeEnvelope (int processingBlock, double processingRate)
    {
        auto* list = instrument.getResources().getEnvelopeList();
        envelope =
            list != nullptr ? dynamic_cast<FlexibleEnvelope*> (list->createNewItem (nullptr)) : nullptr;
        if (envelope == nullptr)
            return false;

        envelope->moveToList (list, -1, nullptr);
        envelope->prepare (processingBlock, processingRate);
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

    SamplerInstrumentModule& instrument;
    const int firstBussed;
    juce::Array<VornPad*> pads;
    FlexibleEnvelope* envelope = nullptr;
    bool built = false;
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

/** The first channel that is silent over the buffer's first frames, or -1 when every one sounds. */
inline int firstSilentChannel (const juce::AudioBuffer<float>& buffer, int frames)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude (c, 0, frames) <= 0.0f)
            return c;
    return -1;
}

/** One host block of the events through the frame, as a host hands it over. */
inline void renderHostBlock (OrboStudioFrame& frame, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                             const juce::MidiBuffer& events)
{
    refill (midi, events);
    frame.processBlock (buffer, midi);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
}

/** The bare instrument in the studio frame playing the kit, prepared for blocks of frames at
    rate. */
struct BareInstrument
{
    BareInstrument (int blockFrames, double processingRate, int firstBussedPad)
        : frames (blockFrames)
        , buffer (2 * numPads, blockFrames)
    {
        kit = std::make_unique<Kit> (product->instrument, firstBussedPad, frames, processingRate);
        frame.setRateAndBufferSizeDetails (processingRate, frames);
        frame.prepareToPlay (processingRate, frames);
        ready = kit->waitUntilReady();
        midi.ensureSize (8192);
    }

    ~BareInstrument() { frame.releaseResources(); }

    void render (const juce::MidiBuffer& events) { renderHostBlock (frame, buffer, midi, events); }

    bool everyPairSounds() const { return firstSilentChannel (buffer, frames) < 0; }

    const int frames;
    OrboStudioFrame frame;
    InstrumentBenchProduct* product = new InstrumentBenchProduct (frame); // the frame owns it
    std::unique_ptr<Kit> kit;                                             // before the frame ends
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    bool ready = false;
};
} // namespace padKit
