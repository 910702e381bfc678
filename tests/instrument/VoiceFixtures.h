#pragma once

#include "LayerFakes.h"
#include "PlayerFixtures.h"
#include "SoundFixtures.h"

#include "TestHelpers.h"

#include "instrument/LayerVoice.h"
#include "instrument/PadVoice.h"
#include "instrument/SamplerSoundSourceProvider.h"
#include "instrument/SoundList.h"
#include "instrument/VoiceParameterSet.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/frame/AudioPort.h"
#include "Orbolib/modulation/LFO.h"
#include "Orbolib/modulation/OwnedModulationSourceList.h"

#include <array>
#include <atomic>
#include <list>

namespace voiceFixtures
{
/** What a logging renderer was asked, in order; fixed room, so logging allocates nothing. */
struct RendererLog
{
    enum Kind
    {
        start,
        render,
        release
    };

    struct Event
    {
        Kind kind;
        int numSamples;
        int startIndex;
    };

    void add (Kind kind, int n = 0, int index = 0) noexcept
    {
        if (size < (int)events.size())
            events[(size_t)size++] = {kind, n, index};
    }

    void clear() noexcept { size = 0; }

    /** Frames rendered before the first release; -1 without a release. */
    int framesBeforeRelease() const
    {
        int frames = 0;
        for (int i = 0; i < size; ++i)
        {
            if (events[(size_t)i].kind == release)
                return frames;
            if (events[(size_t)i].kind == render)
                frames += events[(size_t)i].numSamples;
        }
        return -1;
    }

    std::array<Event, 4096> events{};
    int size = 0;
};

class LoggingRenderer : public ModulationSourceRenderer
{
public:
    explicit LoggingRenderer (RendererLog& l)
        : log (l)
    {
    }
    void start() override { log.add (RendererLog::start); }
    void release() override { log.add (RendererLog::release); }
    bool render (int n, int index, const juce::AudioPlayHead::PositionInfo* position) override
    {
        log.add (RendererLog::render, n, index);
        lastPosition = position;
        return false;
    }

    RendererLog& log;
    const juce::AudioPlayHead::PositionInfo* lastPosition = nullptr;
};

/** A per-sample source whose voice renderers log into one log. */
class LoggingSource : public ModulationSource
{
public:
    LoggingSource() { setName ("logger"); }
    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        return new ModulationConnection (this, target, targetIndex);
    }
    ModulationSourceRenderer* createRenderer() override { return new LoggingRenderer (log); }

    RendererLog log;
};

class LoggingSourceList : public OwnedModulationSourceList
{
public:
    LoggingSourceList() { setName ("loggers"); }
    AudioItem* createNewItem (const juce::XmlElement*) override { return new LoggingSource(); }

    LoggingSource* addSource()
    {
        auto* s = new LoggingSource();
        s->moveToList (this, -1, nullptr);
        return s;
    }
};

/** The fake instrument with real sound settings on a real sound pool. */
class VoiceInstrument : public FakeInstrument
{
public:
    VoiceInstrument()
    {
        soundPool.prepare (512, 44100.0);
        context.addSourceList (&loggers);
        context.addSourceList (&lfos);
    }

    ~VoiceInstrument() override = default;

    std::unique_ptr<SoundSourceProvider> createSoundSourceProvider() override
    {
        auto p = std::make_unique<SamplerSoundSourceProvider> (soundPool);
        p->setModulationInfo (context);
        return p;
    }

    AudioItemList* getSoundList() override { return &soundPool; }

    /** Groups, layer busses and the bus list on the rate. */
    void prepareAll (int blockSize, double rate)
    {
        groups.prepare (blockSize, rate);
        busses.prepare (blockSize, rate);
    }

    SoundList soundPool;
    LoggingSourceList loggers;
};

/** A pad as its voices see it: layers, rate, latency, and the pool of its pad voices. */
class TestPad : public PadVoiceHost, public VoiceSource
{
public:
    explicit TestPad (VoiceInstrument& i)
        : instrument (i)
        , layers (i)
    {
        layers.setPadVoiceHost (this);
    }

    ~TestPad() override
    {
        finishPlayingVoices();
        clearVoices();
        layers.setPadVoiceHost (nullptr);
    }

    SoundSetups* getPadLayers() noexcept override { return &layers; }
    double getVoiceSampleRate() const noexcept override { return rate; }
    int getInstrumentLatency() const noexcept override { return latency; }

    Voice* createVoice() override { return new PadVoice (*this); }
    int getPreferredVoiceCount() override { return group != nullptr ? group->getClampedVoiceCount() : 0; }

    /** The pad plays through the group (its pool follows the group's limit). */
    void useGroup (VoiceGroup* g)
    {
        group = g;
        layers.setPadVoiceGroup (g);
        for (auto* layer : layers.getTypedItems())
            layer->refillVoices();
        refillVoices();
    }

    /** A layer in the layer group playing the sound; its port is not walked, so it mixes into its bus. */
    SoundSetup* addLayer (BriskoSound* sound)
    {
        auto* layer = new SoundSetup (instrument);
        layer->getVoiceGroupLink().setItem (&instrument.group(), nullptr);
        layer->setSound (sound, nullptr);
        layer->moveToList (&layers, -1, nullptr);
        instrument.walked.removeAllInstancesOf (layer->getPort());
        settle (*layer);
        return layer;
    }

    /** Delivers the pending rebuilds, then fills the pools now. */
    void settle (SoundSetup& layer)
    {
        pumpMessages (30);
        layer.refillVoices();
        refillVoices();
    }

    void trigger (int note) { group->startVoiceOnNoteSlot (note, &parameters, *this); }
    void release (int note) { group->releaseNoteSlot (note); }

    PadVoice* voiceOn (int note) const { return dynamic_cast<PadVoice*> (group->getVoiceOnSlot (note)); }

    VoiceInstrument& instrument;
    TestLayerList layers;
    VoiceParameterSet parameters;
    VoiceGroup* group = nullptr;
    double rate = 44100.0;
    int latency = 0;
};

/** One stereo track of what a bus received over several blocks. */
struct Track
{
    std::vector<double> second, first;
    std::vector<int> marks;

    void append (Bus& bus, int n)
    {
        auto& b = bus.getCurrentBuffer();
        marks.push_back (bus.writeMark);
        for (int k = 0; k < n; ++k)
        {
            const bool valid = k < bus.writeMark;
            second.push_back (valid ? soundFixtures::secondLane (b[k]) : 0.0);
            first.push_back (valid ? soundFixtures::firstLane (b[k]) : 0.0);
        }
    }

    int firstNonZero() const
    {
        for (size_t k = 0; k < second.size(); ++k)
            if (second[k] != 0.0)
                return (int)k;
        return -1;
    }

    int countNonZero() const
    {
        int n = 0;
        for (auto v : second)
            n += v != 0.0 ? 1 : 0;
        return n;
    }
};

/** Blocks for the layers of a pad: busses begun, groups rendered in slices. */
struct BlockRunner
{
    explicit BlockRunner (VoiceInstrument& i)
        : instrument (i)
    {
        transport.setBpm (120.0);
    }

    /** One block of n frames cut at the given slice starts; each listed bus is begun first and
        its frames appended to its track afterwards. */
    void block (int n, std::initializer_list<int> cuts = {})
    {
        instrument.busses.beginBlock (n);
        for (auto& [bus, track] : watched)
        {
            juce::ignoreUnused (track);
            bus->beginBlock (n);
        }

        int start = 0;
        for (const int cut : cuts)
        {
            instrument.groups.renderVoiceGroups (start, cut - start, transport, false);
            start = cut;
        }
        instrument.groups.renderVoiceGroups (start, n - start, transport, true);

        for (auto& [bus, track] : watched)
            track.append (*bus, n);
    }

    void blocks (int total, int blockSize = 512)
    {
        for (int done = 0; done < total; done += blockSize)
            block (juce::jmin (blockSize, total - done));
    }

    Track& watch (SoundSetup& layer)
    {
        watched.push_back ({&layer.getLayerFX(), Track{}});
        return watched.back().second;
    }

    VoiceInstrument& instrument;
    juce::AudioPlayHead::PositionInfo transport;
    std::list<std::pair<Bus*, Track>> watched;
};

/** Every layer voice of every layer back in its pool. */
inline bool allLayerVoicesFree (TestPad& pad)
{
    for (auto* layer : pad.layers.getTypedItems())
        if (layer->getNumFreeVoices() != layer->getPoolSize())
            return false;
    return true;
}
/** A pad of layers on the fake instrument, each layer playing a ramp (channel 0 = frame + 1). */
class PadOfLayersTest : public soundFixtures::SoundTestBase
{
protected:
    static constexpr int shot = 0;
    static constexpr int loop = 1;

    BriskoSound* addSound (int frames, int mode) { return addSoundTo (instrument, frames, mode); }

    /** A sound of a ramp in another instrument's pool: cases that each want a fresh instrument. */
    BriskoSound* addSoundTo (VoiceInstrument& into, int frames, int mode)
    {
        auto* s = new BriskoSound (rampFile ("ramp" + juce::String (++files) + ".wav", frames));
        s->moveToList (&into.soundPool, -1, nullptr);
        soundFixtures::readInto (*s, playerFixtures::soundXml (0.0f, 1.0f, 0.0f, 1.0f, mode, false, 0.0),
                                 XmlFlags::soundSetupPreset);
        return s;
    }

    /** A prepared LFO of the instrument's list on the layer's pan; null when it cannot connect. */
    static LFO* connectLfoToPan (VoiceInstrument& into, TestPad& onPad, SoundSetup& layer)
    {
        auto* lfo = dynamic_cast<LFO*> (into.lfos.createNewItem (nullptr));
        if (lfo == nullptr)
            return nullptr;

        lfo->moveToList (&into.lfos, -1, nullptr);
        lfo->prepare (512, 44100.0);
        if (layer.getProvider().getPan().createConnection (lfo, 0, nullptr) == nullptr)
            return nullptr;

        onPad.settle (layer);
        return lfo;
    }

    SoundSetup* addLayer (int frames = 200000, int mode = loop) { return pad.addLayer (addSound (frames, mode)); }

    void TearDown() override
    {
        for (auto* layer : pad.layers.getTypedItems())
            for (auto* p : layer->getProvider().getParameters())
                p->removeAllConnections (nullptr);
        SoundTestBase::TearDown();
    }

    VoiceInstrument instrument;
    TestPad pad{instrument};
    BlockRunner run{instrument};
    int files = 0;
};
} // namespace voiceFixtures
