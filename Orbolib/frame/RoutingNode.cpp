/*
 * Keeps a graph node's neighbour lists and the two counters that order nodes by them.
 * rebuildNeighbours derives the lists from the ports' connections; beginOrdering and prepareBlock
 * load a counter with the number of upstream nodes, and releaseOrdering and releaseDownstream
 * count it down. The lists must be current before a counter is loaded, and a node's counter must
 * be loaded before its upstream nodes release it.
 */
#include "RoutingNode.h"

#include "NodePort.h"
#include "RoutingConnection.h"

#include "Orbolib/core/QuickEditorWindow.h"

namespace
{
juce::String portIdAttribute (int direction, int index)
{
    return "portid_" + juce::String (direction) + "_" + juce::String (index);
}
} // namespace

// The class declares masterReference ahead of the port lists because each list takes a weak
// reference to this node while the members are still being built.
RoutingNode::RoutingNode (const juce::Uuid& identity)
{
    juce::ignoreUnused (unusedFlagA, unusedFlagB);
    setId (identity);
}

RoutingNode::~RoutingNode()
{
    QuickEditorWindow::closeAllFor (this);
    masterReference.clear();
}

// Searches the upstream lists depth first: if A feeds B and B feeds C, C does not find A in its
// own list and asks B, which does. A node whose isMuteSoloEnabled is false answers false and ends
// that branch, so what is reached only through it does not count.
bool RoutingNode::dependsOn (RoutingNode* other)
{
    if (other == nullptr || !isMuteSoloEnabled() || !other->isMuteSoloEnabled())
        return false;

    if (upstream.contains (other) || other == this)
        return true;

    for (int i = upstream.size(); --i >= 0;)
        if (upstream.getUnchecked (i)->dependsOn (other))
            return true;

    return false;
}

void RoutingNode::getConnections (juce::Array<RoutingConnection*>& connections)
{
    juce::Array<NodePort*> ports;
    getPorts (ports);

    for (int p = ports.size(); --p >= 0;)
    {
        auto* port = ports.getUnchecked (p);

        for (int c = port->getNumConnections(); --c >= 0;)
            connections.addIfNotAlreadyThere (port->getConnection (c));
    }
}

void RoutingNode::showQuickEditor (const juce::MouseEvent&)
{
    if (QuickEditorWindow::bringToFrontFor (this))
        return;

    // The base createEditorComponent returns null, so a node type without an editor of its own
    // opens nothing.
    if (auto* editor = createEditorComponent (nullptr))
        QuickEditorWindow::showFor (this, std::unique_ptr<juce::Component> (editor), {}, {});
}

juce::Component* RoutingNode::createEditorComponent (juce::Component*)
{
    return nullptr;
}

NodePort* RoutingNode::findPort (const juce::String& identity)
{
    for (auto* ports : {&outputs, &inputs})
        for (int i = ports->size(); --i >= 0;)
            if ((*ports)[i]->getId().toString() == identity)
                return (*ports)[i];

    return nullptr;
}

void RoutingNode::getPorts (juce::Array<NodePort*>& ports)
{
    ports.addArray (inputs.getPorts());
    ports.addArray (outputs.getPorts());
}

void RoutingNode::rebuildNeighbours()
{
    // The getters only append, so each list is emptied first; clearQuick keeps the storage for the
    // refill.
    upstream.clearQuick();
    getUpstreamNodes (upstream);
    downstream.clearQuick();
    getDownstreamNodes (downstream);
}

void RoutingNode::beginOrdering (bool)
{
    orderingCounter = upstream.size();
    // Only a group may keep a node ordered, and no node here belongs to one.
    ordered = false;
}

// With two upstream nodes the counter starts at 2 and reaches 0 once both have released. The
// node's own release then takes it to -1, so it no longer reads as 0.
void RoutingNode::releaseOrdering()
{
    --orderingCounter;

    for (int i = downstream.size(); --i >= 0;)
        --downstream.getUnchecked (i)->orderingCounter;
}

void RoutingNode::prepareBlock (int)
{
    readyCounter = upstream.size();
}

void RoutingNode::releaseDownstream() noexcept
{
    --readyCounter;

    for (int i = downstream.size(); --i >= 0;)
        --downstream.getUnchecked (i)->readyCounter;
}

// Lists a node once however many connections lead to it. The counters rely on this: two cables
// from one node add 1 to the upstream size, and that node's release also subtracts 1.
static void appendOtherEnds (PortList& ports, juce::Array<RoutingNode*>& nodes)
{
    for (int p = ports.size(); --p >= 0;)
    {
        auto* port = ports[p];

        for (int c = port->getNumConnections(); --c >= 0;)
            if (auto* node = port->getOtherEnd (c)->getOwnerNode())
                if (node->isRoutable())
                    nodes.addIfNotAlreadyThere (node);
    }
}

void RoutingNode::getUpstreamNodes (juce::Array<RoutingNode*>& nodes)
{
    appendOtherEnds (inputs, nodes);
}

void RoutingNode::getDownstreamNodes (juce::Array<RoutingNode*>& nodes)
{
    appendOtherEnds (outputs, nodes);
}

// The first call must pass the root as the node, or the root is not appended. The pending array
// doubles as the visited set, so shared branches are walked once. If A feeds B and B feeds the
// root, the result is B, A, root: a set to pick from, not a running order.
void RoutingNode::collectUpstream (RoutingNode* node, RoutingNode* root, juce::Array<RoutingNode*>& pending)
{
    if (node != root)
    {
        if (pending.contains (node))
            return;

        pending.add (node);
    }

    for (int i = node->upstream.size(); --i >= 0;)
        collectUpstream (node->upstream.getUnchecked (i), root, pending);

    if (node == root)
        pending.add (root);
}

void RoutingNode::writeXml (juce::XmlElement* element, int xmlFlags)
{
    AudioItem::writeXml (element, xmlFlags);
    element->setAttribute ("position", position.toString());
    element->setAttribute ("minimized", minimized);

    for (int i = outputs.size(); --i >= 0;)
        element->setAttribute (portIdAttribute (NodePort::output, i), outputs[i]->getId().toString());

    for (int i = inputs.size(); --i >= 0;)
        element->setAttribute (portIdAttribute (NodePort::input, i), inputs[i]->getId().toString());
}

void RoutingNode::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    AudioItem::readXml (element, xmlFlags, undoManager);
    position.setFromString (element->getStringAttribute ("position"));
    minimized = element->getBoolAttribute ("minimized", false);

    auto readIds = [element] (PortList& ports, int direction)
    {
        for (int i = ports.size(); --i >= 0;)
        {
            auto attribute = portIdAttribute (direction, i);
            // Identities are matched by port index, so the ports must exist before this runs. A
            // missing attribute gives the port the null identity instead of leaving its present
            // one.
            ports[i]->setId (element->hasAttribute (attribute)
                                 ? juce::Uuid (element->getStringAttribute (attribute))
                                 : juce::Uuid::null());
        }
    };

    readIds (outputs, NodePort::output);
    readIds (inputs, NodePort::input);
}

void RoutingNode::listChanged (List* newList)
{
    AudioItem::listChanged (newList);
    // Nodes would be grouped only in a node group, which this product never makes.
    group = nullptr;
    QuickEditorWindow::closeAllFor (this);
}

void RoutingNode::trashed()
{
    // Virtual, so a derived node gives up its own resources here; the node itself is not deleted.
    releaseResources();
    QuickEditorWindow::closeAllFor (this);
}
