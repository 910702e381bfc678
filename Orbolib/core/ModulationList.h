#pragma once

#include "ModulationConnection.h"
#include "ModulationSourceProvider.h"
#include "TypedAudioItemList.h"

class ModulationTarget;

/** Describes a list of modulation sources to editors; nothing of it is used by the model yet. */
class ModulationSourceListDescript
{
public:
    virtual ~ModulationSourceListDescript() = default;
};

/**
    Every modulation connection of an instrument. It owns them as items (so adding and removing are
    undoable), decides whether a source may be connected to a target, queues the targets whose
    stored connections still wait for their sources, and tells voice objects about every change.
    As a list-box model each row is its connection's row component.
*/
class ModulationList : public TypedAudioItemList<ModulationConnection>,
                       public ModulationSourceListDescript,
                       public ModulationConnectionSource
{
    ORBO_XMLABLE (ModulationList)

public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modulationsChanged (ModulationList* list) = 0;
    };

    ModulationList();
    ~ModulationList() override;

    void addItem (ListItem* item, int index) override;
    void removeItem (ListItem* item) override;
    void clear (juce::UndoManager* undoManager) override;

    /** Connections are stored inside their targets, never rebuilt from the list's own element. */
    AudioItem* createNewItem (const juce::XmlElement*) override { return nullptr; }

    /** A host-automation source drives one target only; a target never takes itself or an excluded source. */
    virtual bool canConnect (ModulationSource* source, ModulationTarget* target);

    /** The connections editors show. */
    juce::Array<ModulationConnection*> getConnections() override { return focusedConnections; }

    /** The connections editors show become those of the target. */
    void showConnectionsOf (ModulationTarget* target);

    void notifyListeners();

    // list-box model; message thread
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeAllInstancesOf (listener); }

    /** Appends the target once. */
    void queueTarget (ModulationTarget* target);

    /** Takes a target out of the queue (a target does so when it is destroyed). */
    void unqueueTarget (ModulationTarget* target);

    bool isQueued (const ModulationTarget* target) const;
    int getNumPendingTargets() const { return pendingTargets.size(); }

    /** Every queued target, last first, tries again; those still missing sources queue themselves again. */
    void resolvePendingTargets (int xmlFlags, juce::UndoManager* undoManager);

    /** Deletes the listed connections whose source and target are both gone (each reload of a state
        would leave more of them); answers how many. Message thread. */
    int removeDeadConnections();

    /** The processing lock audio holds while it reads the connections (the frame's callback lock);
        it must outlive the list. Null names the process-wide default lock, as findLock does. */
    void setProcessingLock (juce::CriticalSection* newLock) { processingLock = newLock; }

    /** The lock every change of what audio reads through this list's connections is made under. */
    juce::CriticalSection& getProcessingLock() const;

private:
    juce::Array<ModulationConnection*> focusedConnections;
    // Weak: a queued target may be destroyed before the queue runs.
    juce::Array<juce::WeakReference<ModulationTarget>> pendingTargets;
    juce::Array<Listener*> listeners;
    juce::CriticalSection* processingLock = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationList)
    JUCE_DECLARE_NON_COPYABLE (ModulationList)
};
