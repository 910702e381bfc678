/*
 * Keeps both ends of the link between client and map in step: setMap moves the client from one
 * map's array to another's, and the destructor takes it out.
 */
#include "VeloMapClient.h"
#include "VeloMap.h"

VeloMapClient::~VeloMapClient()
{
    if (auto* m = map.get())
        m->clients.removeAllInstancesOf (this);
}

void VeloMapClient::mapChanged (VeloMap* m)
{
    // Counting down with a null check lets a listener remove itself while being told.
    for (int i = mapListeners.size(); --i >= 0;)
        if (auto* l = mapListeners[i])
            l->mapChanged (this, m);
}

void VeloMapClient::setMap (VeloMap* newMap)
{
    // Setting the same map again would otherwise add the client twice.
    if (newMap == map.get())
        return;

    if (auto* old = map.get())
        old->clients.removeAllInstancesOf (this);

    map = newMap;
    if (newMap != nullptr)
        newMap->clients.add (this);

    mapChanged (newMap);
    sendChangeMessage();
}

VeloMap* VeloMapClient::getMap() const
{
    return map.get();
}
