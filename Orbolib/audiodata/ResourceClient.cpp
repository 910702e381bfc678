/*
 * Keeps the two sides of a holding in step: the client's own pointer and the resource's client
 * list. Requests go to the manager, which calls back into offerResource and setResource. The
 * destructor unlinks the resource first and then has the manager drop this client from its lists.
 */
#include "ResourceClient.h"
#include "Resource.h"
#include "ResourceManager.h"

ResourceClient::ResourceClient (ResourceManager* m)
    : manager (m != nullptr ? m : ResourceManager::getInstance().get())
{
    manager->clients.add (this);
}

ResourceClient::~ResourceClient()
{
    // Unlinked by hand: offerResource is pure virtual in this class, so releaseResource and
    // setResource must not be used from here.
    if (resource != nullptr)
    {
        resource->clients.removeAllInstancesOf (this);

        // A resource whose last client is gone is no longer offered; the next purge deletes it.
        if (resource->clients.isEmpty() && manager->resources.contains (resource))
        {
            manager->resources.removeAllInstancesOf (resource);
            manager->orphans.addIfNotAlreadyThere (resource);
        }

        resource = nullptr;
    }

    manager->clientLeft (this);
}

ResourceManager* ResourceClient::getManager() const noexcept
{
    return manager.get();
}

void ResourceClient::requestResource (bool wait)
{
    manager->request (this, wait);
}

void ResourceClient::releaseResource()
{
    if (resource == nullptr)
        return;

    resource->clients.removeAllInstancesOf (this);
    resource = nullptr;
    offerResource (nullptr);
}

void ResourceClient::setResource (Resource* newResource)
{
    if (newResource == resource)
        return;

    if (resource != nullptr)
        resource->clients.removeAllInstancesOf (this);

    // Stored before the callback below, so getResource already answers null while offerResource
    // (nullptr) runs.
    resource = newResource;

    if (resource != nullptr)
        resource->clients.addIfNotAlreadyThere (this);
    else
        offerResource (nullptr);
}
