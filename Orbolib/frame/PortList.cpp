/*
 * Holds its node weakly, so getOwner returns null once that node is gone.
 */
#include "PortList.h"

#include "RoutingNode.h"

PortList::PortList (RoutingNode* ownerNode)
    : owner (ownerNode)
{
}

PortList::~PortList()
{
    masterReference.clear();
}

RoutingNode* PortList::getOwner() const
{
    return owner.get();
}
