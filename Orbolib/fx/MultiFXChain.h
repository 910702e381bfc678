#pragma once

#include "MultiFXChainElement.h"

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/ChangeTransporter.h"
#include "Orbolib/core/ModulationInfo.h"
#include "Orbolib/core/ModulationSourceProvider.h"
#include "Orbolib/core/ParameterSource.h"
#include "Orbolib/core/PresetList.h"
#include "Orbolib/core/TypedAudioItemList.h"

#include <memory>

template <typename> class MultiClientAudioSampleBuffer;

/**
    The ordered effect elements a block runs through, one after the other, in place. A chain with
    non-zero flags is a per-voice chain: it is never run as a block, every voice runs it through its
    VoiceChainState, and it offers and takes only effects that may run per voice.

    The chain's lock is its list lock: processing holds it for the whole block, and elements join
    and leave the active array only under it.
*/
class MultiFXChain : public TypedAudioItemList<MultiFXChainElement>,
                     public ParameterSource,
                     public ModulationInfo,
                     public AudioItem,
                     public ModulationConnectionSource
{
    ORBO_XMLABLE (MultiFXChain)

public:
    /**
        The owner of the voices that play a per-voice chain. The chain tells it when the voices'
        reservations may have fallen behind (after prepare and after an element joined); the owner
        only records it here (no lock, no allocation) and calls VoiceChainState::reserve later on
        the message thread, under the processing lock.
    */
    class VoiceOwner
    {
    public:
        virtual ~VoiceOwner() = default;
        virtual void voiceChainGrew (MultiFXChain& chain) = 0;
    };

    explicit MultiFXChain (int flags);
    ~MultiFXChain() override;

    //==============================================================================
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** An element from the registry by "typename"; without an element the effect menu for the flags. */
    AudioItem* createNewItem (const juce::XmlElement* element) override;

    /** Only chain elements; none from an ordinary chain into a voice chain; never into its own nesting. */
    bool isInterestedInDrag (DragPayload* payload) override;
    void itemDropped (int x, int y, DragPayload* payload) override;
    void replaceFromDrop (int x, int y, DragPayload* payload) override { itemDropped (x, y, payload); }

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override;

    void itemAdded (MultiFXChainElement* element) override;
    void itemRemoved (MultiFXChainElement* element) override;

    /** The chain's new context goes to every element, last first. */
    void contextChanged (ModulationInfo& other) override;

    /** A chain preset applied keeps the chain's name and tag. */
    void applyPreset (PresetListBase* list, const juce::XmlElement* element, juce::UndoManager* undoManager,
                      int xmlFlags) override;

    /** A "multifxchain" element holding the chain written without its prefix. */
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int xmlFlags) override;

    juce::Array<ModulationConnection*> getModulationConnections();
    juce::Array<ModulationConnection*> getConnections() override { return getModulationConnections(); }

    int getNumParameters() override;
    Parameter* getParameter (int index) override;

    /** A change of the context's modulation list becomes the chain's change message. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    virtual bool isEnabled() const { return enabled; }
    virtual juce::Array<MultiFXChain*> getNestedChains();

    bool isMuteSoloEnabled() override { return enabled; }

    //==============================================================================
    /** The active elements in order on the block, in place, under the chain's lock. Audio thread. */
    void processDoubleBlock (SSE2Buffer& buffer);

    /** The same with the offline float path of every active element (the render thread). */
    void processFloatBlock (MultiClientAudioSampleBuffer<float>& buffer);

    /** Not undoable; sends the change message when the value changes. */
    void setEnabled (bool shouldBeEnabled);

    /** The chain flags (XmlAble::getFlags answers the load in progress). */
    juce::uint8 getChainFlags() const { return flags; }
    int getTotalStateSize() const { return totalStateSize; }

    /** The summed latency of the active elements, in base-rate frames; enabled or not. */
    int getLatencySamples();

    /**
        An element's latency changed. Any thread, also under an oversampler's lock (it only
        raises a flag): the chain sends its change message, which bus lists align on, at the
        project notifier's next poll on the message thread.
    */
    void latencyChanged() noexcept { latencyAnnouncer.requestNotification(); }

    /** The summed modulatedParameters of all elements: the voice records a voice needs. */
    int getNumModulatedParameters();

    ChangeTransporter& getChangeRelay() { return changeRelay; }
    PresetList<Preset>& getPresetList() { return *presetList; }

    void setVoiceOwner (VoiceOwner* owner) { voiceOwner = owner; }

    // Resolve what the list and the item both offer.
    juce::String getIconName() const override { return AudioItem::getIconName(); }
    bool canHandleTaggedItem (TaggedItemBase& item) override
    {
        return AudioItemList::canHandleTaggedItem (item);
    }
    void taggedItemHandled (TaggedItemBase&) override {}

protected:
    /** Shows the effect menu synchronously; tests replace it, as they never run a modal loop. */
    virtual MultiFXChainElement* chooseNewElement();

private:
    void recomputeTotalStateSize();
    void reportGrowth();

    ChangeTransporter changeRelay;
    int totalStateSize = 0;
    const juce::uint8 flags;
    bool enabled = true;
    std::unique_ptr<PresetList<Preset>> presetList;
    VoiceOwner* voiceOwner = nullptr;

    // Sent later from the message thread: the reporting element may hold its oversampler's lock,
    // inside which a bus list's callback lock must not be taken (audio takes them the other way).
    struct LatencyAnnouncer : AsyncNotifier::Receiver
    {
        explicit LatencyAnnouncer (MultiFXChain& c)
            : chain (c)
        {
        }
        void handleNotification() override { chain.sendSynchronousChangeMessage(); }
        MultiFXChain& chain;
    };
    LatencyAnnouncer latencyAnnouncer{*this};

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXChain)
    JUCE_DECLARE_NON_COPYABLE (MultiFXChain)
};
