/*
 * Maintains a node's array of joined connections and applies bulk operations to it. Highlighting,
 * trashing and disconnecting call into connections that may change this array in turn, so each
 * walks a copy and checks the live array before touching an entry.
 */
#include "ModulationNode.h"
#include "ModulationConnection.h"

ModulationNode::ModulationNode (NamableObject* o)
    : owner (o)
{
}

ModulationNode::~ModulationNode() = default;

juce::String ModulationNode::getDisplayName() const
{
    if (auto* o = owner.get())
        return o->getName();

    return getName();
}

void ModulationNode::prepare (int, double) {}

void ModulationNode::addConnection (ModulationConnection* connection)
{
    if (connection == nullptr || connections.contains (connection))
        return;

    connections.add (connection);
    connectionAdded (connection);
}

void ModulationNode::removeConnection (ModulationConnection* connection)
{
    // The hook below runs even if the connection was not registered, whereas addConnection calls
    // its hook only for a real addition.
    connections.removeAllInstancesOf (connection);
    connectionRemoved (connection);
}

bool ModulationNode::isAnyConnectionHighlighted() const
{
    for (int i = connections.size(); --i >= 0;)
        if (connections.getUnchecked (i)->isHighlighted())
            return true;

    return false;
}

void ModulationNode::setConnectionsHighlighted (bool shouldBeHighlighted)
{
    const auto all = connections;
    // The check compares addresses only, so a connection that left during an earlier step is
    // skipped without being dereferenced.
    for (int i = all.size(); --i >= 0;)
        if (connections.contains (all.getUnchecked (i)))
            all.getUnchecked (i)->setHighlighted (shouldBeHighlighted);
}

void ModulationNode::removeConnectionsToTrash (juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
        return;

    // Trashing a connection of an owned source trashes the source, which walks its own array again.
    const auto all = connections;
    for (int i = all.size(); --i >= 0;)
        if (connections.contains (all.getUnchecked (i)))
            all.getUnchecked (i)->removeToTrash (undoManager);
}

void ModulationNode::disconnectAll()
{
    const auto all = connections;
    for (int i = all.size(); --i >= 0;)
        if (connections.contains (all.getUnchecked (i)))
            all.getUnchecked (i)->disconnect();

    // Drops whatever is still registered after the loop, without calling connectionRemoved for it.
    connections.clearQuick();
}
