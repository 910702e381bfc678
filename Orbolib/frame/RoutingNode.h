#pragma once

#include "PortList.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/PositionBroadcaster.h"

class NodePort;
class RoutingConnection;
class RoutingNodeGroup;

/**
    A node of the routing graph: two port lists, a position, the nodes that feed it and those it
    feeds (kept current by rebuildNeighbours), and the counters the renderer uses to run it after
    every node upstream of it.
*/
class RoutingNode : public AudioItem
{
    ORBO_XMLABLE (RoutingNode)

public:
    explicit RoutingNode (const juce::Uuid& identity);
    ~RoutingNode() override;

    /** True when the other node lies upstream of this one or is this one. */
    virtual bool dependsOn (RoutingNode* other);
    /** Appends every connection of every port not in the array yet, output ports first. */
    virtual void getConnections (juce::Array<RoutingConnection*>& connections);
    virtual bool isRoutable() { return true; }
    virtual juce::String getNodeTypeName() const { return "routingnode"; }
    virtual bool isChainLink() { return false; }
    virtual RoutingNode* getChainSuccessor() { return nullptr; }
    virtual void emptyHook() {}
    /** Brings the node's quick editor to the front, or opens one when the node makes an editor. */
    virtual void showQuickEditor (const juce::MouseEvent& event);
    void removeToTrash (juce::UndoManager* undoManager) override { ListItem::removeToTrash (undoManager); }
    virtual juce::Component* createQuickEditor (juce::Component* clicked)
    {
        return createEditorComponent (clicked);
    }
    using AudioItem::createEditorComponent;
    virtual juce::Component* createEditorComponent (juce::Component* clicked);
    /** The port whose identity as text equals the text, output ports (last first) before input ports; or
     * null. */
    virtual NodePort* findPort (const juce::String& identity);
    /** Appends the input ports, then the output ports. */
    virtual void getPorts (juce::Array<NodePort*>& ports);
    /** Refills the upstream and downstream lists from the connections. */
    virtual void rebuildNeighbours();
    virtual void beginOrdering (bool inOrder);
    virtual void releaseOrdering();
    /** Sets the ready counter to the number of upstream nodes. */
    virtual void prepareBlock (int blockSize);
    virtual void process() = 0;
    /** Appends each routable node that feeds one of the inputs, once. */
    virtual void getUpstreamNodes (juce::Array<RoutingNode*>& nodes);
    /** Appends each routable node fed by one of the outputs, once. */
    virtual void getDownstreamNodes (juce::Array<RoutingNode*>& nodes);

    /** Decrements the own ready counter (0 to −1 marks it done) and that of every downstream node. */
    void releaseDownstream() noexcept;

    /** Appends to the pending set every node upstream of the root (depth first) and then the root. */
    static void collectUpstream (RoutingNode* node, RoutingNode* root, juce::Array<RoutingNode*>& pending);

    void writeXml (juce::XmlElement* element, int xmlFlags) override;
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    void listChanged (List* newList) override;
    void trashed() override;
    void prepare (int, double) override {}
    void releaseResources() override {}
    juce::String getBaseTypeName() const override { return "routingnode"; }

    PortList& getInputs() noexcept { return inputs; }
    PortList& getOutputs() noexcept { return outputs; }
    PositionBroadcaster& getPosition() noexcept { return position; }
    RoutingNodeGroup* getGroup() const noexcept { return group; }
    const juce::Array<RoutingNode*>& getUpstreamList() const noexcept { return upstream; }
    const juce::Array<RoutingNode*>& getDownstreamList() const noexcept { return downstream; }
    juce::CriticalSection& getNodeLock() noexcept { return nodeLock; }
    int getReadyCounter() const noexcept { return readyCounter; }
    int getOrderingCounter() const noexcept { return orderingCounter; }
    bool isOrdered() const noexcept { return ordered; }
    bool isMinimized() const noexcept { return minimized; }
    void setMinimized (bool shouldBeMinimized) { minimized = shouldBeMinimized; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (RoutingNode)

    PortList inputs{this};
    PortList outputs{this};
    PositionBroadcaster position;
    RoutingNodeGroup* group = nullptr;
    juce::Array<RoutingNode*> upstream;
    juce::Array<RoutingNode*> downstream;
    juce::CriticalSection nodeLock;
    int readyCounter = 0;
    int orderingCounter = 0;
    bool minimized = false;
    bool unusedFlagA = true;
    bool ordered = true;
    bool unusedFlagB = false;

    JUCE_DECLARE_NON_COPYABLE (RoutingNode)
};
