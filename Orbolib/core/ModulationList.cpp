/*
 * Keeps the connection list, the subset shown in editors and the queue of waiting targets
 * consistent as connections come and go. Adding or removing an item changes the base list first
 * and then notifies, so listeners see the finished state. Targets wait in the queue through weak
 * references until resolvePendingTargets lets them try again.
 */
#include "ModulationList.h"
#include "DeferredDeleter.h"
#include "HostModulationSource.h"
#include "LockSource.h"
#include "ModulationSource.h"
#include "ModulationTarget.h"

ModulationList::ModulationList() = default;

ModulationList::~ModulationList() = default;

void ModulationList::addItem (ListItem* item, int index)
{
    TypedAudioItemList<ModulationConnection>::addItem (item, index);
    getMuteSoloSet().handleAsyncUpdate();
    notifyListeners();
}

void ModulationList::removeItem (ListItem* item)
{
    // Without this, getConnections would go on handing editors a connection that has left the
    // list.
    if (auto* c = dynamic_cast<ModulationConnection*> (item))
        focusedConnections.removeAllInstancesOf (c);

    TypedAudioItemList<ModulationConnection>::removeItem (item);
    notifyListeners();
}

juce::CriticalSection& ModulationList::getProcessingLock() const
{
    return processingLock != nullptr ? *processingLock : getDefaultLock();
}

void ModulationList::clear (juce::UndoManager* undoManager)
{
    focusedConnections.clear();
    TypedAudioItemList<ModulationConnection>::clear (undoManager);
}

bool ModulationList::canConnect (ModulationSource* source, ModulationTarget* target)
{
    if (source == nullptr)
        return false;

    const bool answer =
        !(dynamic_cast<HostModulationSource*> (source) != nullptr && source->hasConnections());

    if (target == nullptr || static_cast<ModulationNode*> (target) == static_cast<ModulationNode*> (source))
        return false;

    if (target->getExcludedSources().contains (source))
        return false;

    return answer;
}

void ModulationList::showConnectionsOf (ModulationTarget* target)
{
    focusedConnections.clearQuick();

    const auto& connectionItems = getTypedItems();
    // Walking backwards reverses the order shown: matches at 0, 2 and 5 are added as 5, 2, 0.
    for (int i = connectionItems.size(); --i >= 0;)
        if (connectionItems.getUnchecked (i)->getTarget() == target)
            focusedConnections.add (connectionItems.getUnchecked (i));

    sendChangeMessage();
}

juce::Component* ModulationList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    delete existing;

    auto* connection = getTypedItems()[row];
    return connection != nullptr ? connection->createGUI() : nullptr;
}

void ModulationList::notifyListeners()
{
    // A listener may remove itself in its callback: going backwards keeps the remaining indices
    // valid, and the array's checked access gives null if several left at once.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->modulationsChanged (this);

    sendChangeMessage();
}

void ModulationList::queueTarget (ModulationTarget* target)
{
    if (target != nullptr && !isQueued (target))
        pendingTargets.add (target);
}

void ModulationList::unqueueTarget (ModulationTarget* target)
{
    // Entries whose target has died are swept out in the same pass. Going backwards, a removal
    // shifts no entry still to be visited.
    for (int i = pendingTargets.size(); --i >= 0;)
        if (pendingTargets.getReference (i).get() == target || pendingTargets.getReference (i) == nullptr)
            pendingTargets.remove (i);
}

bool ModulationList::isQueued (const ModulationTarget* target) const
{
    for (auto& t : pendingTargets)
        if (t.get() == target)
            return true;

    return false;
}

int ModulationList::removeDeadConnections()
{
    const juce::ScopedLock pl (getProcessingLock());
    // A copy, because moveToList below takes connections out of the list while the loop runs.
    const auto listed = getTypedItems();
    int removed = 0;

    for (int i = listed.size(); --i >= 0;)
    {
        auto* c = listed.getUnchecked (i);
        // One surviving end is enough to keep a connection.
        if (c->getSource() != nullptr || c->getTarget() != nullptr)
            continue;

        c->moveToList (nullptr, -1, nullptr);
        DeferredDeleter::deleteWhenUnused (c);
        ++removed;
    }

    return removed;
}

void ModulationList::resolvePendingTargets (int xmlFlags, juce::UndoManager* undoManager)
{
    // Targets still missing a source queue themselves again during the loop. With the queue
    // emptied first and the loop on a copy, those entries wait for the next call. The weak
    // references skip a target that an earlier one destroyed.
    auto waiting = pendingTargets;
    pendingTargets.clear();

    for (int i = waiting.size(); --i >= 0;)
        if (auto* t = waiting.getReference (i).get())
            t->resolveModulations (xmlFlags, undoManager);
}
