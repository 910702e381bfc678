#pragma once

#include "instrument/InstrumentResources.h"
#include "instrument/SoundSourceProvider.h"
#include "instrument/VoiceGroup.h"
#include "instrument/VoicePool.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/AudioItemClientListener.h"
#include "Orbolib/core/AudioItemClientTyped.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/AudioPort.h"
#include "Orbolib/fx/Bus.h"
#include "Orbolib/fx/MultiFXChain.h"

#include <atomic>
#include <memory>

class SoundSetups;

/**
    One sound of a pad: its voice-group link, sound settings, start delay ("predelay"), the
    per-voice chain "voiceFX" and the layer bus "layerFX". It is the pool of the voices that play
    it: the pool fills on the message thread once the layer sits in a pad's list with a group,
    and empties whenever a link, the settings or the modulations change.

    The active arrays and the group link change only under the callback lock; voice rebuilds take
    the callback lock, then the render lock; pools fill outside every lock.
*/
class SoundSetup : public juce::ChangeListener,
                   public AudioItem,
                   public AudioItemClientListener,
                   public ModulationList::Listener,
                   public MultiFXChain::VoiceOwner,
                   public ModulationConnectionSource,
                   public VoiceSource
{
    ORBO_XMLABLE (SoundSetup)

public:
    explicit SoundSetup (InstrumentResources& resources);
    ~SoundSetup() override;

    //==============================================================================
    /** The pad's note-on when it has no group: starts a voice when the layer and its group are
        audible. Audio thread. */
    void triggerLayer (int slot, const VoiceParameterSet* trigger);

    /** The note-off: reaches the group whether audible or not. Audio thread. */
    void releaseLayer (int slot);

    Voice* createVoice() override;

    /** The clamped limit of the layer's group or of its pad's group, whichever is larger. */
    int getPreferredVoiceCount() override;

    /** Only a layer in a pad's list (not the trash) with a group holds voices. */
    bool canFillPool() override;

    /** The compensation delay plus the output target's latency, in samples. Audio thread. */
    int getStartDelay() const;

    /**
        The channels the voices write into when neither the layer bus nor the pad bus takes
        them: the layer's own port while block processing walks it, else null. Read on the audio
        thread, where the walked outputs change only under the callback lock it holds.
    */
    juce::WeakReference<AudioPort> getOutputTarget() const;
    /** Written on the message thread while voices read it. */
    void setCompensationDelay (int samples) noexcept
    {
        compensationDelay.store (samples, std::memory_order_relaxed);
    }

    /** The rate of the last prepare (44100 before one). */
    double getSampleRate() const noexcept { return preparedRate.load (std::memory_order_relaxed); }
    int getCompensationDelay() const noexcept { return compensationDelay.load (std::memory_order_relaxed); }

    /** Links the sound settings to the sound, undoably with an undo manager. */
    void setSound (AudioItem* sound, juce::UndoManager* undoManager);

    void updateSoundSource();

    //==============================================================================
    /** A layer the list made for the user gets a new sound when it has none. */
    void newItemCreated() override;

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override;

    void listWillChange (List* newList, juce::UndoManager* undoManager) override;
    void listChanged (List* newList) override;
    void detachClients (juce::UndoManager* undoManager) override;

    /** Exactly one readable audio file. */
    bool isInterestedInDrag (DragPayload* payload) override;

    /** One readable file: one "change sound" step makes a sound at the end of the sound list
        and links it; anything else changes nothing. */
    void itemDropped (int x, int y, DragPayload* payload) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void audioItemClientChanged (AudioItemClient* client, AudioItem* newItem) override;
    void voiceChainGrew (MultiFXChain& chain) override;

    /** A change of the modulations empties the pool (voices hold their connections). */
    void modulationsChanged (ModulationList* list) override;

    /** The distinct sources of the sound settings' connections, in parameter order, MIDI
        connections left out. */
    juce::Array<ModulationSource*> getUsedModulationSources();

    /** The distinct connections of every used source, every sound parameter and "predelay". */
    juce::Array<ModulationConnection*> getModulationConnections();
    juce::Array<ModulationConnection*> getConnections() override { return getModulationConnections(); }

    /** Mutes itself under the locks while the preset is read, then restores its mute state. */
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;

    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    juce::String getIconName() const override { return "layer"; }

    /** The layer editor of the pad editor's layer list. */
    juce::Component* createComponent() override;

    /** The port carries the layer's name. */
    void setName (const juce::String& newName, bool force) override;
    void setName (const juce::String& newName) override { setName (newName, false); }

    //==============================================================================
    VoiceGroup* getVoiceGroup() const { return groupLink != nullptr ? groupLink->getTypedItem() : nullptr; }
    AudioItemClientTyped<VoiceGroup>& getVoiceGroupLink() { return *groupLink; }
    SimpleParameter& getPredelay() { return predelay; }
    MultiFXChain& getVoiceFX() { return *voiceFX; }
    Bus& getLayerFX() { return *layerFX; }
    AudioPort* getPort() const { return port.get(); }
    SoundSourceProvider& getProvider() { return *provider; }
    PresetList<Preset>& getPresetList() { return *presetList; }
    InstrumentResources* getResources() const { return resources.get(); }

    /** Whether the layer is among its list's active layers (published under the callback lock). */
    bool isPlayable() const noexcept { return playable.load (std::memory_order_relaxed); }
    void setPlayable (bool shouldBePlayable) noexcept
    {
        playable.store (shouldBePlayable, std::memory_order_relaxed);
    }

    /** The pad list the layer belongs to (not the trash), or null. */
    SoundSetups* getLayerList() const;

private:
    class GroupLink : public AudioItemClientTyped<VoiceGroup>
    {
    public:
        GroupLink (AudioItemList& groups, SoundSetup& layer);
        void setItemNow (AudioItem* newItem) override;

    private:
        SoundSetup& owner;
    };

    struct ChainGrowth : AsyncNotifier::Receiver
    {
        explicit ChainGrowth (SoundSetup& l)
            : layer (l)
        {
        }
        void handleNotification() override { layer.reservePooledVoices(); }
        SoundSetup& layer;
    };

    void rebuildVoices (bool updateProvider);
    void reservePooledVoices();
    void prepareNewVoice (Voice& voice) override;
    void poolNotified() override;
    void watchSourceLists();
    bool isWatchedSourceList (juce::ChangeBroadcaster* source) const;
    void setPortListed (bool listed);
    void migrateLegacyState (const juce::XmlElement& legacy, int xmlFlags, juce::UndoManager* undoManager);

    juce::WeakReference<InstrumentResources> resources;
    juce::WeakReference<ModulationList> modulationList;
    SimpleParameter predelay{"predelay", -1.0, 1.0, 0.0};
    std::unique_ptr<MultiFXChain> voiceFX;
    std::unique_ptr<Bus> layerFX;
    std::unique_ptr<SoundSourceProvider> provider;
    std::unique_ptr<AudioPort> port;
    juce::WeakReference<AudioPort> portReference;
    juce::WeakReference<PortList> portList;
    std::unique_ptr<GroupLink> groupLink;
    std::unique_ptr<PresetList<Preset>> presetList;
    ChainGrowth chainGrowth{*this};
    std::atomic<int> compensationDelay{0};
    std::atomic<double> preparedRate{44100.0};
    std::atomic<bool> playable{false};
    // The lists of the sources the voices render: a source leaving one without a history is
    // deleted once no voice renders it.
    juce::Array<juce::WeakReference<List>> watchedSourceLists;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSetup)
    JUCE_DECLARE_NON_COPYABLE (SoundSetup)
};
