/*
 * Ties a port to its list and node through weak references, so a port can outlive both, and walks
 * connections through the virtual accessors of the typed ports.
 */
#include "NodePort.h"

#include "PortList.h"
#include "RoutingConnection.h"
#include "RoutingNode.h"

NodePort::NodePort (PortList& ownerList, int portDirection)
    : direction (portDirection)
    , portList (&ownerList)
    , owner (ownerList.getOwner())
{
    renewId();
    ownerList.add (this);
}

NodePort::~NodePort()
{
    // The list may have been destroyed first; then there is nothing to leave.
    if (auto* ownerList = portList.get())
        ownerList->remove (this);
}

bool NodePort::isConnectedTo (const NodePort* other) const
{
    for (int i = getNumConnections(); --i >= 0;)
        if (getOtherEnd (i) == other)
            return true;

    return false;
}

NodePort* NodePort::getOtherEnd (int index) const
{
    auto* connection = getConnection (index);
    return connection->getOutputEnd() == this ? connection->getInputEnd() : connection->getOutputEnd();
}

bool NodePort::isInputPort() const
{
    auto* ownerList = portList.get();
    auto* node = owner.get();

    if (ownerList == nullptr || node == nullptr)
        return direction == input;

    return ownerList == &node->getInputs();
}

PortList* NodePort::getPortList() const
{
    return portList.get();
}

RoutingNode* NodePort::getOwnerNode() const
{
    return owner.get();
}

void NodePort::disconnectAll()
{
    // The loop ends only because disconnect shortens this port's list. It needs the derived
    // overrides, so the base destructor would be too late.
    while (getNumConnections() > 0)
        RoutingConnection::disconnect (getConnection (getNumConnections() - 1));
}
