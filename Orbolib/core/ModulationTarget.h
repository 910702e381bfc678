#pragma once

#include "EditLocker.h"
#include "ModulationConnectionArray.h"
#include "ModulationInfo.h"
#include "ModulationNode.h"
#include "XmlAble.h"

#include <atomic>

class ModulationList;
class ModulationSource;

/**
    A node that receives modulation; every parameter is one. It keeps the single-precision copy of
    the value that DSP and per-block modulation read, and stores its connections inside its own XML
    element as a <modulations> child, finding their sources again after loading.
*/
class ModulationTarget : public ModulationNode, public virtual XmlAble, public ModulationInfo
{
    ORBO_XMLABLE (ModulationTarget)

public:
    ModulationTarget();

    /** Disconnects every connection still joined to the target first. */
    ~ModulationTarget() override;

    /** Appends the <modulations> child with one element per connection, last connection first. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /** Replaces the connections by those of the element's <modulations> child, as far as their
        sources can be found; the rest waits for its sources. */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    using ModulationInfo::copyFrom;
    using XmlAble::copyFrom;

    virtual bool canConnect (ModulationSource* source);
    virtual bool canConnectAll (const juce::Array<ModulationSource*>& sources, bool requireAll);

    juce::String getName() const override { return SimpleNamableObject::getName(); }

    /** Contributions are added (true) or multiplied (false), for the base part and the connections alike. */
    void setAdditive (bool additive);
    void setCombination (bool baseIsAdditive, bool connectionsAreAdditive);

    bool isBaseAdditive() const { return baseAdditive; }
    bool areConnectionsAdditive() const { return connectionsAdditive; }

    /** Sets the flag and every connection's poly switch, last connection first. */
    void setPolyphonic (bool shouldBePolyphonic);

    /** The range and the default of the depth of new connections. */
    void setDepthRange (float minimum, float maximum, float defaultDepth);
    float getDepthMin() const { return depthMin; }
    float getDepthMax() const { return depthMax; }
    float getDepthDefault() const { return depthDefault; }

    bool allowsPerSampleConnections() const { return allowsPerSample; }
    bool allowsVoiceConstantConnections() const { return allowsVoiceConstant; }

    /** The value DSP reads; any thread. */
    float getAudioValue() const noexcept { return audioValue.load (std::memory_order_relaxed); }

    /** The <modulations> element of the last load that is not resolved yet, or null. */
    const juce::XmlElement* getPendingModulations() const { return pendingModulations.get(); }

    /** The last connection of the modulation list from the source to this target (and index unless −1). */
    ModulationConnection* findConnection (ModulationSource* source, int targetIndex) const;

    /**
        A new connection from the source, put into the modulation list; null when there is no list,
        no source, the pair is connected already or the list refuses it. A refusal makes and
        records nothing: the caller's open transaction is the caller's to undo.
    */
    ModulationConnection* createConnection (ModulationSource* source, int targetIndex, juce::UndoManager* um);

    juce::Array<ModulationConnection*> createConnections (const juce::Array<ModulationSource*>& sources,
                                                          int targetIndex, juce::UndoManager* um);

    /**
        Ids of the modulation menu. Below sources they belong to the caller, as do those from
        callerAgain on. An existing source is (list + 1) * listStep + index, a new one from a
        factory (factory + 1) * factoryStep + choice; lists past maxLists and sources past
        maxSourcesPerList are left out of the menu, so that no two entries share an id.
    */
    struct MenuIds
    {
        static constexpr int listStep = 100;
        static constexpr int maxLists = 9;
        static constexpr int maxSourcesPerList = 100;
        static constexpr int firstSource = listStep;
        static constexpr int factoryStep = 1000;
        static constexpr int firstFactory = factoryStep;
        static constexpr int callerAgain = 1000000;
        static constexpr int maxFactories = callerAgain / factoryStep - 1;
    };

    /** Adds the "modulation" section (a submenu per source list with sources) and the "create new
        source" section (an item per factory). */
    void addModulationMenuItems (juce::PopupMenu& menu, int targetIndex);

    /**
        Applies a result of a menu that addModulationMenuItems filled: an existing source is
        connected at the index, or disconnected when it is connected there already; a factory's
        source is made and connected. Answers whether the id was the modulation part's; the
        caller's ids are ignored. Connections change under the locker when one is given (a target
        of another plug-in's element changes under that element's locks, inside its modulation
        list's processing lock), else under the processing lock found from the component, in one
        "add modulation" or "remove modulation" step of its history.
    */
    bool handleModulationMenuResult (int chosen, juce::Component* component, int targetIndex,
                                     const EditLocker& locker = {});

    /** The modulation list when it accepts the source for this target, else null. */
    ModulationList* listIfCanConnect (ModulationSource* source) const;

    /** With the history every connection goes to the trash; without, each is deleted. */
    void removeAllConnections (juce::UndoManager* um);

    /** Connects what the pending <modulations> element names; what is still missing waits in the queue. */
    void resolveModulations (int xmlFlags, juce::UndoManager* um);

    /** A context that now offers a list and source lists resolves what an earlier load left pending. */
    void contextChanged (ModulationInfo& other) override;

    const juce::Array<ModulationSource*>& getExcludedSources() const { return excludedSources; }
    void excludeSource (ModulationSource* source) { excludedSources.addIfNotAlreadyThere (source); }

    /** Read by effect elements and voices on the audio thread. */
    const ModulationConnectionArray& getSampleConnections() const { return sampleConnections; }
    const ModulationConnectionArray& getVoiceConstantConnections() const { return voiceConstantConnections; }

protected:
    // Ordered with the value's store: a concurrent setter checks the value after storing this.
    void storeAudioValue (float v) noexcept { audioValue.store (v); }

    juce::Array<ModulationSource*> excludedSources;
    ModulationConnectionArray voiceConstantConnections;
    ModulationConnectionArray sampleConnections;
    bool allowsVoiceConstant = true;
    bool allowsPerSample = true;

private:
    friend class ModulationConnection;

    void connectFromMenu (ModulationSourceList& list, int sourceIndex, juce::Component* component,
                          int targetIndex, const EditLocker& locker);
    void createFromMenu (ModulationSourceFactory& factory, int choice, juce::Component* component,
                         int targetIndex, const EditLocker& locker);

    /** The change after a connection was made from the menu: the list shows this target's connections. */
    void connectedFromMenu();

    /** Room in both registration arrays for each connection joined to the target. */
    void reserveRegistrations();

    // Read by the audio thread (a relaxed load is a plain move) while the message thread writes.
    std::atomic<float> audioValue{0.0f};
    static_assert (std::atomic<float>::is_always_lock_free);

    float depthMin = -1.0f;
    float depthMax = 1.0f;
    float depthDefault = 1.0f;
    std::unique_ptr<juce::XmlElement> pendingModulations;
    int pendingFlags = XmlFlags::fullState;
    bool resolving = false;
    bool connectionsAdditive = true;
    bool baseAdditive = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationTarget)
};
