#pragma once

#include "IconSource.h"
#include "IdObject.h"
#include "ModulationBuffer.h"
#include "NamableObject.h"
#include "QuickEditorWindow.h"

class ModulationConnection;

/** The common base of modulation sources and targets: a name, an identity and a block of samples. */
class ModulationNode : public virtual juce::ChangeBroadcaster,
                       public virtual SimpleNamableObject,
                       public virtual IdObject,
                       public virtual IconSource
{
public:
    /** The owner, when given, names the node. */
    explicit ModulationNode (NamableObject* owner = nullptr);
    ~ModulationNode() override;

    juce::String getIconName() const override = 0;

    /** The owner's name while the owner lives, else the node's own name. */
    virtual juce::String getDisplayName() const;

    virtual void prepare (int blockSize, double sampleRate);

    /** A new editor owned by the caller, or null. */
    virtual juce::Component* createEditor() { return nullptr; }

    virtual bool isVoiceCapable() const { return voiceCapable; }
    virtual bool isPolyphonic() const { return polyphonic; }

    void setPolyphonicFlag (bool shouldBePolyphonic) { polyphonic = shouldBePolyphonic; }

    bool hasConnections() const { return !connections.isEmpty(); }
    int getNumConnections() const { return connections.size(); }
    juce::Array<ModulationConnection*> getConnections() const { return connections; }

    /** Hooks called after a connection joined or left the node. */
    virtual void connectionAdded (ModulationConnection* connection) { juce::ignoreUnused (connection); }
    virtual void connectionRemoved (ModulationConnection* connection) { juce::ignoreUnused (connection); }

    /** Appends the connection when absent. */
    void addConnection (ModulationConnection* connection);

    /** Removes every occurrence. */
    void removeConnection (ModulationConnection* connection);

    bool isAnyConnectionHighlighted() const;
    void setConnectionsHighlighted (bool shouldBeHighlighted);

    /** Moves every connection, last first, to the history's trash; without one nothing happens. */
    void removeConnectionsToTrash (juce::UndoManager* undoManager);

    /** Closes the quick editor windows opened for this node (keyed by its ModulationNode address). */
    void closeQuickEditorWindows() { QuickEditorWindow::closeAllFor (this); }

    ModulationBuffer buffer;

protected:
    /**
        Disconnects every connection still joined to the node, last first, over a copy: the
        connections stay in their list but no reader reaches this node through them any more.
        Sources and targets call it first in their destructors.
    */
    void disconnectAll();

    juce::WeakReference<NamableObject> owner;
    juce::CriticalSection lock;
    juce::Array<ModulationConnection*> connections;
    bool polyphonic = false;
    bool voiceCapable = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationNode)
};
