#pragma once

#include "AudioItem.h"
#include "ModulationConnectionArray.h"
#include "ModulationNode.h"
#include "ModulationSourceProvider.h"
#include "ModulationSourceRenderer.h"

#include <atomic>
#include <functional>

class ModulationSourceList;

/**
    A node that produces a value every block: an LFO, an envelope, a MIDI or host-automation value.
    Its connections register in its arrays when they re-evaluate, and after it
    has written its buffers each block, processConnections turns them into what each connection
    offers its target.
*/
class ModulationSource : public ModulationNode, public AudioItem, public ModulationConnectionSource
{
    ORBO_XMLABLE (ModulationSource)

public:
    explicit ModulationSource (NamableObject* owner = nullptr);

    /** Disconnects every connection still joined to the source first. */
    ~ModulationSource() override;

    juce::String getIconName() const override { return "start"; }

    // One name, one change broadcaster for the node and the item.
    juce::String getName() const override { return SimpleNamableObject::getName(); }
    using SimpleNamableObject::setName;
    juce::String getDisplayName() const override { return ModulationNode::getDisplayName(); }

    /** A new connection of the source's own kind to the target; the caller owns it. */
    virtual ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) = 0;

    /** Remembers the list when it is a source list. */
    void listChanged (List* newList) override;

    juce::Component* createItemEditor() { return ModulationNode::createEditor(); }
    juce::Component* createEditor() override { return ModulationNode::createEditor(); }

    /** Connections to the source's own parameters; none here. */
    virtual juce::Array<ModulationConnection*> getInnerConnections() { return {}; }

    /** A per-voice renderer owned by the caller. */
    virtual ModulationSourceRenderer* createRenderer() = 0;

    virtual bool matchesId (const juce::String& wantedId) const { return getIdString() == wantedId; }

    /** Both buffers become empty; their storage is kept. */
    void releaseResources() override;

    /** The id that connections store as "sourceid". */
    virtual juce::String getIdString() const { return getId().toString(); }

    /** A new row component owned by the caller: the row the widget kit installs, or null before it does. */
    virtual juce::Component* createGUI();

    /** Makes a source's row; the widget kit installs its row here. */
    using GUIFactory = juce::Component* (*) (ModulationSource&);
    static void setGUIFactory (GUIFactory factory);

    /** The menu of the source's row and list box: "remove" (id 1), enabled while removable. */
    juce::PopupMenu createSourceMenu();

    /**
        Applies a choice of createSourceMenu: 1 moves every connection, then the source, to the trash
        in one "remove modulation source" step of the history found from the component, under the
        processing lock found from it. Without a history nothing happens.
    */
    void handleSourceMenuResult (int chosen, const juce::Component* component);

    /** Shows the source menu at the mouse, with no lock held, and applies the choice. */
    void showSourceMenu (const juce::Component* component);

    /** Where the source menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    /** The outline of the source's icon, empty while the widget kit has installed no icons. */
    virtual juce::Path getIconPath();

    void removeConnectionsToTrash (juce::UndoManager* undoManager)
    {
        ModulationNode::removeConnectionsToTrash (undoManager);
    }

    /** Every connection, last first, re-evaluates its registration where audibility changed it. */
    void reevaluateConnections();

    bool isRemovable() override { return !fixed && AudioItem::isRemovable(); }

    /** Makes both buffers ready for the block and clears them. */
    void prepare (int blockSize, double sampleRate) override;

    /** Mute and solo decide whether the connections take part. */
    void audibleChanged() override { reevaluateConnections(); }

    /** References let go, then the connections go to the trash, an owned source's with it. */
    void detachClients (juce::UndoManager* undoManager) override;

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    juce::Array<ModulationConnection*> getConnections() override { return ModulationNode::getConnections(); }

    /** Makes every buffer ready for n samples: the mono one when a mono connection reads it, the poly
        one when a poly connection does. Audio thread; allocates only when the block grew. */
    void prepareBuffers (int numSamples);

    /**
        The per-block step, after the source has written its buffers and the value of its
        voice-constant connections: lags, block-rate fills and the processed flags. Audio thread,
        under the processing lock.
    */
    void processConnections (int numSamples) noexcept;

    /** Whether the voice rendered last has run out; its renderer copies its own state here after
        every render, and the voice reads it right after its renderers ran. Audio thread. */
    void setEnded (bool hasEnded) noexcept { ended.store (hasEnded, std::memory_order_relaxed); }
    bool isEnded() const noexcept { return ended.load (std::memory_order_relaxed); }

    bool isBlockRate() const { return blockRate; }
    bool isFixed() const { return fixed; }
    ModulationSourceList* getSourceList() const;

    const ModulationConnectionArray& getMonoConnections() const { return monoConnections; }
    const ModulationConnectionArray& getPolyConnections() const { return polyConnections; }
    const ModulationConnectionArray& getVoiceConstantConnections() const { return voiceConstantConnections; }

    ModulationBuffer polyBuffer;

protected:
    bool blockRate = false;
    bool fixed = false;

private:
    friend class ModulationConnection;

    /** Room in every registration array for each connection joined to the source. */
    void reserveRegistrations();

    juce::WeakReference<ModulationSourceList> sourceList;
    std::atomic<bool> ended{false};
    ModulationConnectionArray monoConnections;
    ModulationConnectionArray polyConnections;
    ModulationConnectionArray voiceConstantConnections;
    // The registered connections that have per-block work: voice-constant ones and those routed
    // to their own buffer. The others (plain ones) only take their flag.
    ModulationConnectionArray connectionsWithWork;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSource)
    JUCE_DECLARE_NON_COPYABLE (ModulationSource)
};
