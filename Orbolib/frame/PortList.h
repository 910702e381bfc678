#pragma once

#include <juce_core/juce_core.h>

class NodePort;
class RoutingNode;

/** The ports of one direction of a node, in the order they were made; the node's subclass owns them. */
class PortList
{
public:
    explicit PortList (RoutingNode* owner);
    ~PortList();

    /** The owning node, or null. */
    RoutingNode* getOwner() const;

    int size() const noexcept { return ports.size(); }
    NodePort* operator[] (int index) const noexcept { return ports.getUnchecked (index); }
    const juce::Array<NodePort*>& getPorts() const noexcept { return ports; }

    void add (NodePort* port) { ports.addIfNotAlreadyThere (port); }
    void remove (NodePort* port) { ports.removeAllInstancesOf (port); }
    int indexOf (const NodePort* port) const { return ports.indexOf (const_cast<NodePort*> (port)); }

private:
    juce::Array<NodePort*> ports;
    juce::WeakReference<RoutingNode> owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PortList)
    JUCE_DECLARE_NON_COPYABLE (PortList)
};
