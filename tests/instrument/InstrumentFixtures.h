#pragma once

#include "PadFakes.h"
#include "SoundFixtures.h"
#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "VoiceGroupFakes.h"
#include "frame/TestProduct.h"

#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/SamplerInstrumentModule.h"
#include "instrument/SamplerResources.h"
#include "instrument/VoiceGroup.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboStudioFrame.h"

#include <array>
#include <memory>

namespace instrumentFixtures
{
/** The product part of the studio frame: the module wired as the product wires its instrument
    (32 channels, its output port as both audio ports, its MIDI port as the MIDI input), prepared
    with the frame's rate and block. */
class InstrumentProduct : public TestProduct
{
public:
    explicit InstrumentProduct (OrboStudioFrame& f, bool withPresetList = false)
        : TestProduct (f, withPresetList)
        , module (&f)
    {
        f.setChannelCount (32);
        f.setAudioOutputPort (&module.getAudioOutput());
        f.setAudioInputPort (&module.getAudioOutput());
        f.setMidiInputPort (&module.getMidiInput());
    }

    void prepareToPlay (double rate, int block) override
    {
        TestProduct::prepareToPlay (rate, block);
        module.prepare (block, rate);
    }

    void releaseResources() override { module.releaseResources(); }

    SamplerInstrumentModule module;
};

/** What one slice of a block showed a voice: where it started, how long it was, the transport
    and the note state the events before it left. */
struct Slice
{
    int offset = 0, frames = 0;
    bool last = false;
    int held = 0;
    double ppq = 0.0, bpm = 0.0;
};

/** Fixed room, so logging allocates nothing. */
struct SliceLog
{
    void add (const Slice& s) noexcept
    {
        if (size < (int)slices.size())
            slices[(size_t)size++] = s;
    }
    void clear() noexcept { size = 0; }

    std::array<Slice, 1024> slices{};
    int size = 0;
};

/** A voice that never ends and logs every slice it renders. */
class ProbeVoice : public FakeVoice
{
public:
    ProbeVoice (SliceLog& l, MidiNoteState& n)
        : log (l)
        , notes (n)
    {
    }

    bool render (int numSamples, int offset, const juce::AudioPlayHead::PositionInfo& transport,
                 bool lastSlice) override
    {
        log.add ({offset, numSamples, lastSlice, notes.getHeldCount(),
                  transport.getPpqPosition().orFallback (-1.0), transport.getBpm().orFallback (-1.0)});
        return false;
    }

    void release (int) override {}
    void choke() override {}

    SliceLog& log;
    MidiNoteState& notes;
};

class ProbeSource : public FakeSource
{
public:
    ProbeSource (SliceLog& l, MidiNoteState& n)
        : FakeSource (1)
        , log (l)
        , notes (n)
    {
    }

    Voice* createVoice() override { return new ProbeVoice (log, notes); }

    SliceLog& log;
    MidiNoteState& notes;
};

/** A play head a test sets. */
struct TestPlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

/**
    A studio frame of 32 channels around the module, with buffers made once so that rendered
    blocks allocate nothing of their own.
*/
class InstrumentTest : public soundFixtures::SoundTestBase
{
protected:
    explicit InstrumentTest (bool withProductPresets = false)
    {
        frame = std::make_unique<OrboStudioFrame>();
        product = new InstrumentProduct (*frame, withProductPresets);
        probeSource = std::make_unique<ProbeSource> (log, notes());
        audio.setSize (32, 4096);
        midi.ensureSize (8192);
    }

    void TearDown() override
    {
        // The sounds let go of their samples before the shared cache is emptied.
        if (frame != nullptr)
            frame->setPlayHead (nullptr);
        frame.reset();
        product = nullptr;
        SoundTestBase::TearDown();
    }

    SamplerInstrumentModule& module() { return product->module; }
    SamplerResources& resources() { return module().getOwnedResources(); }
    VornPadGrid& grid() { return module().getPadGrid(); }
    VoiceGroup& group (int i = 0) { return *resources().getVoiceGroups().getTypedItems()[i]; }
    MidiNoteState& notes() { return resources().getMidiSources().getNoteState(); }

    void prepare (int block, double rate = 48000.0)
    {
        // The frame's early return reads the processor's rate, which prepareToPlay does not set.
        frame->setRateAndBufferSizeDetails (rate, block);
        frame->prepareToPlay (rate, block);
    }

    /** One host block of n frames with the events queued by add; the host's channels come in
        holding its input (or whatever it left there). */
    void render (int n)
    {
        audio.setSize (32, n, false, false, true);
        for (int ch = 0; ch < 32; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.25f, n);
        frame->processBlock (audio, midi);
        midi.clear();
    }

    void add (const juce::MidiMessage& m, int at) { midi.addEvent (m, at); }

    /** A voice in the first group that logs every slice from now on. */
    void startProbe()
    {
        probeSource->refillVoices();
        const juce::ScopedLock sl (frame->getCallbackLock());
        group().startVoice (*probeSource);
    }

    /** A sound of a ramp (channel 0 = frame + 1) in the resources' sound list. */
    BriskoSound* addSound (int frames, int mode = 1, double fileRate = 48000.0)
    {
        auto file = folder.audio ("ramp" + juce::String (++files) + ".wav", soundFixtures::ramp (frames), 32,
                                  fileRate);
        auto* s = new BriskoSound (file);
        s->moveToList (&resources().getSoundList(), -1, nullptr);
        soundFixtures::readInto (*s, soundXml (mode), XmlFlags::soundSetupPreset);
        return s;
    }

    static juce::String soundXml (int mode)
    {
        return "<briskosound type=\"briskosound\" reversed=\"0\" loopmode=\"" + juce::String (mode) +
               "\"><region start=\"0\" length=\"1\"/><loop start=\"0\" length=\"1\"/></briskosound>";
    }

    /** A layer playing the sound on the pad, in the first group. */
    SoundSetup& addLayer (VornPad& pad, BriskoSound* sound)
    {
        auto* layer = new SoundSetup (module().getLayerResources());
        layer->getVoiceGroupLink().setItem (&group(), nullptr);
        layer->setSound (sound, nullptr);
        layer->moveToList (&pad.getLayers(), -1, nullptr);
        return *layer;
    }

    /** Until the pools of every pad and layer are full. */
    bool fillPools()
    {
        return fillPadPools (grid().getVornPads());
    }

    /** The largest magnitude of a host channel over the last block. */
    float peak (int channel) const { return audio.getMagnitude (channel, 0, audio.getNumSamples()); }

    TestDataFolders folders;
    SliceLog log;
    std::unique_ptr<OrboStudioFrame> frame;
    InstrumentProduct* product = nullptr;
    std::unique_ptr<ProbeSource> probeSource;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    TestPlayHead playHead;
    int files = 0;
};
} // namespace instrumentFixtures
