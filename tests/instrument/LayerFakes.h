/*
 * Gives layers something to run on in tests: an instrument with real lists, locks, voice groups
 * and busses, sound settings that save and restore, a drag payload, and a layer list whose
 * templates are set by hand. The instrument hands out sound settings through
 * createSoundSourceProvider, and those settings link into its own sound list, so it has to outlive
 * them. Effects that are hard to observe directly, such as latency updates and menu calls, are
 * kept as plain counters for tests to read.
 */
#pragma once

#include "instrument/InstrumentResources.h"
#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/LayerVoice.h"
#include "instrument/SoundSourceProvider.h"
#include "instrument/VoiceGroupList.h"

#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/ModulationInfo.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/frame/PortList.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/fx/Sends.h"
#include "Orbolib/modulation/EnvelopeList.h"
#include "Orbolib/modulation/LFO.h"

/** A sound as the layer sees it: an item in the sound list with a name. */
class FakeSound : public AudioItem
{
    ORBO_XMLABLE (FakeSound)

public:
    void prepare (int, double) override {}
    void releaseResources() override {}
};

class FakeSoundList : public TypedAudioItemList<FakeSound>
{
    ORBO_XMLABLE (FakeSoundList)

public:
    /* The XML element is ignored, so each request gives a fresh FakeSound whatever the saved data
       says. */
    FakeSound* createNewItem (const juce::XmlElement*) override { return new FakeSound(); }
};

/** Sound settings with the parameters and the link a layer uses; counts its updates. */
class FakeProvider : public SoundSourceProvider
{
    ORBO_XMLABLE (FakeProvider)

public:
    /* The link is built over the caller's list, which therefore has to outlive the provider. */
    explicit FakeProvider (AudioItemList& sounds)
        : sound (sounds, nullptr)
    {
    }

    AudioItemClient& getSoundLink() override { return sound; }
    OnOffParameter& getSoundLock() override { return locked; }
    Parameter& getSampleStart() override { return sampleStart; }
    Parameter& getVolume() override { return vol; }
    Parameter& getPan() override { return pan; }
    Parameter& getTune() override { return tune; }
    void update() override { ++updates; }

    void writeXml (juce::XmlElement* element, int xmlFlags) override
    {
        /* readXml walks the same four parameters; one added here but not there would be saved and
           never restored. */
        for (auto* p : {&sampleStart, &vol, &pan, &tune})
            p->addToParentXml (*element, xmlFlags);
        locked.addToParentXml (*element, xmlFlags);
        sound.addToXml (element, xmlFlags);
    }

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* um) override
    {
        for (auto* p : {&sampleStart, &vol, &pan, &tune})
            p->restoreFromParentXml (*element, xmlFlags, um);
        /* The lock guards only the sound link. With it on, a load still changes start, volume, pan
           and tune, but the layer keeps the sound it has. */
        if (!locked.isOn())
            sound.loadFromXml (element, xmlFlags, um);
    }

    AudioItemClientTyped<FakeSound> sound;
    OnOffParameter locked{"locked", false};
    SimpleParameter sampleStart{"sampleStart", 0.0, 1.0, 0.0};
    SimpleParameter vol{"vol", -128.0, 128.0, 0.0};
    SimpleParameter pan{"pan", -1.0, 1.0, 0.0};
    SimpleParameter tune{"tune", -48.0, 48.0, 0.0};
    int updates = 0;
};

/** The instrument and its shared resources, with real lists, locks and ports. */
class FakeInstrument : public InstrumentResources
{
public:
    explicit FakeInstrument (int numBusses = 2)
    {
        busses.setCallbackLock (&callbackLock);
        groups.setCallbackLock (&callbackLock);
        for (int i = 0; i < numBusses; ++i)
            (new Bus (&busses))->moveToList (&busses, -1, nullptr);
        /* The groups are created before prepare runs, so the first ones are covered by it. Groups
           made later miss this call, which is why addGroup prepares its own. */
        groups.ensureMinimumItems();
        groups.prepare (512, 44100.0);
        context.setModulationList (&modulations);
    }

    ~FakeInstrument() override = default;

    juce::CriticalSection& getCallbackLock() override { return callbackLock; }
    juce::CriticalSection& getRenderLock() override { return renderLock; }
    VoiceGroups* getVoiceGroups() override { return &groups; }
    BusList* getBusList() override { return &busses; }
    ModulationList* getModulationList() override { return &modulations; }
    ModulationInfo* getModulationContext() override { return &context; }
    AudioItemList* getEnvelopeList() override { return &envelopes; }
    AudioItemList* getLfoList() override { return &lfos; }
    AudioItemList* getSoundList() override { return &sounds; }
    PortList* getOutputPortList() override { return &outputs; }
    juce::Array<AudioPort*>* getWalkedOutputs() override { return &walked; }
    void updateLatency() override { ++latencyUpdates; }
    int getOutputTargetLatency (const AudioPort&) override { return outputTargetLatency; }

    std::unique_ptr<SoundSourceProvider> createSoundSourceProvider() override
    {
        return std::make_unique<FakeProvider> (sounds);
    }

    juce::Array<AudioItem*> createSoundsFromFiles (const juce::StringArray& files,
                                                   juce::UndoManager* um) override
    {
        juce::Array<AudioItem*> made;
        /* Walks the files backwards, so the returned array is in reverse: kick, snare, hat comes
           back as hat, snare, kick. Code that wants file order has to turn it round. */
        for (int i = files.size(); --i >= 0;)
        {
            auto* s = new FakeSound();
            /* Only the path text is used, so the file need not exist: /s/kick.wav gives a sound
               named kick. */
            s->setName (juce::File (files[i]).getFileNameWithoutExtension(), false);
            s->moveToList (&sounds, -1, um);
            made.add (s);
        }
        return made;
    }

    /* Index 0 relies on the constructor having filled the list; i must stay below the number of
       groups. */
    VoiceGroup& group (int i = 0) { return *groups.getTypedItems()[i]; }

    /* Builds a group without XML, sets its limit and prepares it with the constructor's block size
       and sample rate, so that it matches the groups already there. */
    VoiceGroup& addGroup (int limit)
    {
        auto* g =
            dynamic_cast<VoiceGroup*> (groups.createItemFromXml (nullptr, nullptr, XmlFlags::fullState));
        g->setVoiceLimit (limit, false);
        g->prepare (512, 44100.0);
        return *g;
    }

    /* Declaration order matters. The busses and groups are given a pointer to callbackLock, and
       context one to modulations; members are destroyed in reverse order, so the lock and the
       modulation list outlast their users. */
    juce::CriticalSection callbackLock, renderLock;
    BusList busses;
    VoiceGroups groups;
    ModulationList modulations;
    ModulationInfo context;
    EnvelopeList envelopes;
    LFOList lfos;
    FakeSoundList sounds;
    PortList outputs{nullptr};
    juce::Array<AudioPort*> walked;
    int latencyUpdates = 0;
    int outputTargetLatency = 0;
};

/* The cast is to a reference, so a layer with another kind of provider throws std::bad_cast
   instead of giving null. */
inline FakeProvider& providerOf (SoundSetup& layer)
{
    return dynamic_cast<FakeProvider&> (layer.getProvider());
}

/** A drag of files (as tagged items) or of one item, in a history. */
class LayerPayload : public DragPayload
{
public:
    LayerPayload (juce::StringArray paths, OrboHistory* h, AudioItem* dragged = nullptr,
                  juce::ModifierKeys mods = {})
        : history (h)
        , item (dragged)
        , modifiers (mods)
    {
        for (auto& p : paths)
            items.add (new SimpleTaggedItem (juce::File (p), "audio", p));
    }

    OrboHistory* getHistory() const override { return history; }
    AudioItem* getFirstAudioItem() const override { return item; }
    /* Builds a new array on each call, in path order. Its pointers belong to the payload and end
       with it. */
    juce::Array<TaggedItemBase*> getTaggedItems() const override
    {
        juce::Array<TaggedItemBase*> all;
        for (auto* t : items)
            all.add (t);
        return all;
    }
    juce::ModifierKeys getDragModifiers() const override { return modifiers; }

    /* History and item are borrowed, so the test keeps them alive during the drag; only the tagged
       items are owned here. */
    OrboHistory* history;
    AudioItem* item;
    juce::ModifierKeys modifiers;
    juce::OwnedArray<SimpleTaggedItem> items;
};

/** A pad's layer list whose template menu answers what the test set. */
class TestLayerList : public SoundSetups
{
public:
    using SoundSetups::SoundSetups;

    std::unique_ptr<Preset> chooseTemplate() override
    {
        /* Counted before the choice is looked at, so a menu that yields nothing still counts as
           shown. */
        ++menus;
        /* Hands out a copy, so one menuChoice can serve several new layers. */
        return menuChoice != nullptr ? std::make_unique<Preset> (*menuChoice) : nullptr;
    }

    std::unique_ptr<Preset> loadDefaultTemplate() override
    {
        return defaultTemplate != nullptr ? std::make_unique<Preset> (*defaultTemplate) : nullptr;
    }

    std::unique_ptr<Preset> menuChoice, defaultTemplate;
    int menus = 0;
};

/* Counts instead of just searching, so that a double registration shows up as 2. */
inline int countOf (const juce::Array<Sends*>& registry, Sends* s)
{
    int n = 0;
    for (auto* r : registry)
        n += r == s ? 1 : 0;
    return n;
}

inline int countOf (const juce::Array<AudioPort*>& ports, AudioPort* p)
{
    int n = 0;
    for (auto* r : ports)
        n += r == p ? 1 : 0;
    return n;
}

/* Takes a plain AudioPort pointer, so a caller need not cast it to look for it among node ports. */
inline int countOf (const juce::Array<NodePort*>& ports, AudioPort* p)
{
    int n = 0;
    for (auto* r : ports)
        n += r == p ? 1 : 0;
    return n;
}
