#pragma once

#include "../TestHelpers.h"
#include "LayerFakes.h"

#include "instrument/Pad.h"
#include "instrument/PadHost.h"
#include "instrument/VornPad.h"

#include "Orbolib/core/TypedAudioItemList.h"

#include <atomic>
#include <functional>

/** Until every pool of the pads and of their layers is full. */
template <typename Pads>
bool fillPadPools (const Pads& pads)
{
    return pumpUntil (
        [&]
        {
            for (auto* p : pads)
            {
                if (p->getPoolSize() != p->getTargetPoolSize())
                    return false;
                for (auto* l : p->getLayers().getTypedItems())
                    if (l->getPoolSize() != l->getTargetPoolSize())
                        return false;
            }
            return true;
        },
        5000);
}

/** The grid as a pad sees it: a note map, a lock, column arrays and a record of selections. */
class FakePadGrid : public PadGridHost
{
public:
    explicit FakePadGrid (juce::CriticalSection* lock = nullptr)
        : callbackLock (lock != nullptr ? lock : &ownLock)
    {
    }

    PadNoteMap& getNoteMap() override { return noteMap; }
    juce::CriticalSection& getCallbackLock() override { return *callbackLock; }
    int getNumColumnArrays() const override { return columns.size(); }
    const juce::Array<Pad*>& getColumnArray (int c) const override { return columns.getReference (c); }

    void selectOnlyPad (Pad& pad) override
    {
        jassert (juce::MessageManager::existsAndIsCurrentThread());
        selected = &pad;
        ++selections;
        selection.sendChangeMessage();
    }

    bool isPadSelected (const Pad& pad) const override { return selected == &pad; }
    juce::ChangeBroadcaster* getSelectionBroadcaster() override { return &selection; }

    void noteMapChanged (int note) override
    {
        if (onNoteMapChanged)
            onNoteMapChanged (note);
    }

    /** Appends the pad to column c (made when missing) and gives it this grid. */
    void place (Pad& pad, int c)
    {
        while (columns.size() <= c)
            columns.add ({});
        columns.getReference (c).add (&pad);
        pad.setGrid (this);
    }

    juce::CriticalSection ownLock;
    juce::CriticalSection* callbackLock;
    juce::ChangeBroadcaster selection;
    PadNoteMap noteMap;
    juce::Array<juce::Array<Pad*>> columns;
    Pad* selected = nullptr;
    int selections = 0;
    std::function<void (int)> onNoteMapChanged;
};

/** A plain pad that counts its triggers and releases. */
class CountingPad : public Pad
{
public:
    using Pad::Pad;

    void trigger (int velocity, int channel) override
    {
        lastVelocity = velocity;
        lastChannel = channel;
        triggers.fetch_add (1);
    }

    void release() override { releases.fetch_add (1); }

    std::atomic<int> triggers{0}, releases{0};
    int lastVelocity = -1, lastChannel = -1;
};

/** A list that holds pads, as the grid will. */
class FakePadList : public TypedAudioItemList<Pad>
{
    ORBO_XMLABLE (FakePadList)

public:
    Pad* createNewItem (const juce::XmlElement*) override { return nullptr; }
};

//==============================================================================

/** The instrument's resources whose latency follows the pads' predelays, as the instrument's will. */
class PadTestResources : public FakeInstrument
{
public:
    void updateLatency() override
    {
        // Called on the message thread only; the audio thread asks through the notifier.
        offMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
        ++latencyUpdates;
        double earliest = 0.0;
        for (auto* p : pads)
            earliest =
                juce::jmin (earliest, VoiceParameterSet::predelaySeconds (p->getPredelay().getValue()));
        latency.store ((int)(-earliest * rate));
    }

    juce::Array<VornPad*> pads;
    std::atomic<int> latency{0};
    double rate = 44100.0;
    int offMessageThread = 0;
};

/** A pad's layer list that lets a test look at the pad while the list makes a layer. */
class ObservedLayerList : public TestLayerList
{
public:
    using TestLayerList::TestLayerList;

    SoundSetup* createNewItem (const juce::XmlElement* element) override
    {
        if (onCreate)
            onCreate();
        return TestLayerList::createNewItem (element);
    }

    std::function<void()> onCreate;
};

/** The instrument as a product pad sees it: resources, the MIDI registry, "chan", midiSelect. */
class FakePadInstrument : public PadInstrumentHost
{
public:
    InstrumentResources& getResources() override { return resources; }
    MidiSender* getMidiSender() override { return &hub; }
    int getMidiChannel() const noexcept override { return channel.load(); }
    bool isMidiSelectOn() const noexcept override { return midiSelect.load(); }
    double getSampleRate() const noexcept override { return resources.rate; }
    int getLatencySamples() const noexcept override { return resources.latency.load(); }
    ContextEditorManager* getContextEditorManager() override { return nullptr; }

    std::unique_ptr<SoundSetups> createLayerList() override
    {
        // Its template menu answers "none": tests never open a menu.
        return std::make_unique<ObservedLayerList> (resources);
    }

    bool isPreviewInstrument() const override { return preview; }

    PadTestResources resources;
    MidiSender hub;
    std::atomic<int> channel{0};
    std::atomic<bool> midiSelect{false};
    bool preview = false;
};

/** A 2 × 2 grid of product pads on one instrument; pad (c, r) is pads[c * 2 + r]. */
struct VornPadRig
{
    explicit VornPadRig (int numPads = 4)
        : grid (&instrument.resources.callbackLock)
    {
        for (int i = 0; i < numPads; ++i)
        {
            auto* p = pads.add (new VornPad (instrument));
            grid.place (*p, i / 2);
            instrument.resources.pads.add (p);
        }
    }

    ~VornPadRig()
    {
        instrument.resources.pads.clear();
        pads.clear();
    }

    VornPad& pad (int i = 0) { return *pads[i]; }

    /** A layer on the pad's list, linked to the group (the instrument's first when null). */
    SoundSetup& addLayer (VornPad& p, VoiceGroup* group = nullptr, juce::UndoManager* um = nullptr)
    {
        auto* layer = new SoundSetup (instrument.resources);
        layer->getVoiceGroupLink().setItem (group != nullptr ? group : &instrument.resources.group(),
                                            nullptr);
        layer->moveToList (&p.getLayers(), -1, um);
        return *layer;
    }

    /** Until every pool of the pads and their layers is full. */
    bool fillPools()
    {
        return fillPadPools (pads);
    }

    FakePadInstrument instrument;
    FakePadGrid grid;
    juce::OwnedArray<VornPad> pads;
};
