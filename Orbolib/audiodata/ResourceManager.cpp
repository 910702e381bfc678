/*
 * Caches resources as raw pointers in two lists: those on offer, and orphans waiting for deletion.
 * A request offers the cached ones first and makes a new one when none is accepted. Client and
 * resource code called from here may change the lists or drop references to the manager, so loops
 * recheck their index or walk a swapped-out list, and methods hold a reference to the manager.
 * Separate locks guard the instance pointer and the error hook, not the lists.
 */
#include "ResourceManager.h"
#include "Resource.h"
#include "ResourceClient.h"

#include <utility>

namespace
{
juce::CriticalSection& instanceLock()
{
    // A function-local static is built on first use, so the lock is ready even for callers in
    // other static initialisers.
    static juce::CriticalSection lock;
    return lock;
}

// Not counted, so it does not keep the manager alive; the destructor resets it.
ResourceManager* instance = nullptr;

juce::CriticalSection& errorHookLock()
{
    static juce::CriticalSection lock;
    return lock;
}

ResourceManager::ErrorHook& errorHook()
{
    static ResourceManager::ErrorHook hook;
    return hook;
}
} // namespace

// Resources hold the manager, so the process-wide one would outlive the framework with every
// sample it cached; at shutdown it lets them go.
struct ResourceManager::ShutdownRelease : public juce::DeletedAtShutdown
{
    ~ShutdownRelease() override
    {
        // Declared outside the locked scope, so the resources, and perhaps the manager, are
        // deleted after the lock is released.
        Ptr manager;
        {
            const juce::ScopedLock sl (instanceLock());
            manager = instance;
        }

        if (manager != nullptr)
            manager->deleteAllResources();
    }
};

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager()
{
    // Every client and every resource holds a reference, so none is left by now.
    jassert (clients.isEmpty() && resources.isEmpty() && orphans.isEmpty());

    const juce::ScopedLock sl (instanceLock());

    // Managers can also be constructed directly; one of those must not clear the pointer to the
    // shared one.
    if (instance == this)
        instance = nullptr;
}

ResourceManager::Ptr ResourceManager::getInstance()
{
    const juce::ScopedLock sl (instanceLock());

    if (instance == nullptr)
    {
        instance = new ResourceManager();

        // Outlives the manager, so one created again later does not register a second release
        // object.
        static bool releaseRegistered = false;

        if (! std::exchange (releaseRegistered, true))
            new ShutdownRelease();
    }

    return instance;
}

void ResourceManager::request (ResourceClient* client, bool wait)
{
    if (client == nullptr)
        return;

    const Ptr keepAlive (this);
    bool accepted = false;

    // The scan continues after an acceptance: if the resources at 2 and 0 are both accepted, the
    // client ends up holding 0.
    for (int i = resources.size(); --i >= 0;)
    {
        // offerResource may have shortened the list.
        if (i >= resources.size())
            continue;

        auto* resource = resources.getUnchecked (i);

        if (client->offerResource (resource))
        {
            client->setResource (resource);
            accepted = true;
        }
    }

    if (accepted)
        return;

    auto* resource = client->createResource();

    if (resource == nullptr)
        return;

    addResource (resource);
    // Listed before loading starts, because purge deletes a resource that has no clients and is
    // not kept.
    resource->clients.addIfNotAlreadyThere (client);
    resource->startLoading();

    // Also ends when the thread is asked to exit, so the offer below can come before progress
    // reaches 1.0.
    if (wait)
        while (resource->getProgress() < 1.0 && ! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (5);

    // offerResource may itself have called setResource, hence the check of the held resource
    // before unlisting.
    if (client->offerResource (resource))
        client->setResource (resource);
    else if (client->getResource() != resource)
        resource->clients.removeAllInstancesOf (client); // else it would stay listed after the client is gone
}

void ResourceManager::purge()
{
    const Ptr keepAlive (this);

    for (int i = resources.size(); --i >= 0;)
    {
        if (i >= resources.size())
            continue;

        auto* resource = resources.getUnchecked (i);

        if (resource->clients.isEmpty() && ! resource->isKept())
        {
            resources.remove (i);
            delete resource;
        }
    }

    juce::Array<Resource*> gone;
    // Swapped out first, so a destructor that changes orphans does not disturb the loop.
    gone.swapWith (orphans);

    for (int i = gone.size(); --i >= 0;)
        delete gone.getUnchecked (i);
}

void ResourceManager::addResource (Resource* resource)
{
    if (resource != nullptr)
        resources.addIfNotAlreadyThere (resource);
}

void ResourceManager::clientLeft (ResourceClient* client)
{
    clients.removeAllInstancesOf (client);

    // Covers every listing, not just the held resource: request lists a client before it has
    // accepted.
    for (auto* resource : resources)
        resource->clients.removeAllInstancesOf (client);

    for (auto* resource : orphans)
        resource->clients.removeAllInstancesOf (client);
}

void ResourceManager::resourceGone (Resource* resource)
{
    resources.removeAllInstancesOf (resource);
    orphans.removeAllInstancesOf (resource);
}

void ResourceManager::deleteAllResources()
{
    const Ptr keepAlive (this);

    juce::Array<Resource*> gone;
    gone.swapWith (orphans);

    for (int i = gone.size(); --i >= 0;)
        delete gone.getUnchecked (i);

    gone.swapWith (resources);

    for (int i = gone.size(); --i >= 0;)
        delete gone.getUnchecked (i);
}

void ResourceManager::reportError (const juce::String& message)
{
    ErrorHook hook;
    {
        // Copied under the lock and called outside it, so a slow hook does not block other threads
        // that report or replace it.
        const juce::ScopedLock sl (errorHookLock());
        hook = errorHook();
    }

    if (hook)
        hook (message);
    else
        juce::Logger::writeToLog (message);
}

ResourceManager::ErrorHook ResourceManager::setErrorHook (ErrorHook hook)
{
    const juce::ScopedLock sl (errorHookLock());
    return std::exchange (errorHook(), std::move (hook));
}
