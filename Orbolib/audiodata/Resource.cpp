#include "Resource.h"
#include "ResourceClient.h"
#include "ResourceManager.h"

Resource::Resource (ResourceManager* m)
    : manager (m != nullptr ? m : ResourceManager::getInstance().get())
{
}

Resource::~Resource()
{
    detachClients();

    // Also a resource deleted by its owner rather than by the manager leaves the manager's lists.
    manager->resourceGone (this);
}

ResourceManager* Resource::getManager() const noexcept
{
    return manager.get();
}

void Resource::detachClients()
{
    while (! clients.isEmpty())
    {
        auto* client = clients.getLast();

        if (client->getResource() == this)
            client->setResource (nullptr);

        clients.removeAllInstancesOf (client);
    }
}
