#pragma once

#include "ResourceFactory.h"

#include <juce_core/juce_core.h>

class ResourceManager;

/**
    Holds at most one shared resource of the cache. On request the manager offers the resources it
    has, or makes a new one through the client's createResource.
*/
class ResourceClient : public ResourceFactory
{
public:
    /** Registers with the manager, or with the process-wide one when none is given. */
    explicit ResourceClient (ResourceManager* manager = nullptr);
    ~ResourceClient() override;

    /** Answers whether the client takes the resource; null tells it that it has none. */
    virtual bool offerResource (Resource* resource) = 0;

    /** Asks the manager for a resource; with wait, polls until it has loaded. */
    void requestResource (bool wait);

    /** Leaves the held resource (it stays cached until a purge) and offers null to itself. */
    void releaseResource();

    /** Leaves the held resource for another one; null offers null to itself instead. */
    void setResource (Resource* resource);

    Resource* getResource() const noexcept { return resource; }
    ResourceManager* getManager() const noexcept;

private:
    friend class ResourceManager;

    juce::ReferenceCountedObjectPtr<ResourceManager> manager;
    Resource* resource = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ResourceClient)
};
