#pragma once

#include <functional>
#include <juce_events/juce_events.h>

class Resource;
class ResourceClient;

/**
    The process-wide cache of shared resources: each file's samples are loaded once, on the thread
    that asks, and shared by every client of that file. Requests, releases and purges run on one
    thread at a time; the manager takes no lock.
*/
class ResourceManager : public juce::ReferenceCountedObject, public juce::ChangeBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ResourceManager>;
    using ErrorHook = std::function<void (const juce::String&)>;

    ResourceManager();
    ~ResourceManager() override;

    /** The process-wide manager, created on first use; it goes when the last reference does, and
        its resources at framework shutdown. */
    static Ptr getInstance();

    /** Gives the client a cached resource it accepts, or makes, loads and offers a new one. */
    void request (ResourceClient* client, bool wait);

    /** Deletes every resource without clients that is not kept, and every orphan. */
    void purge();

    int getNumResources() const noexcept { return resources.size(); }
    Resource* getResource (int index) const noexcept { return resources[index]; }
    int getNumOrphans() const noexcept { return orphans.size(); }
    int getNumClients() const noexcept { return clients.size(); }

    /** Appends the resource unless it is there. */
    void addResource (Resource* resource);

    /** Sends a loading error (the file and the reason) to the error hook, by default juce::Logger. */
    static void reportError (const juce::String& message);

    /** Replaces the error hook (null restores the default); returns the previous one. */
    static ErrorHook setErrorHook (ErrorHook hook);

private:
    friend class Resource;
    friend class ResourceClient;

    void clientLeft (ResourceClient* client);
    void resourceGone (Resource* resource);
    void deleteAllResources();

    struct ShutdownRelease;

    juce::Array<ResourceClient*> clients;
    juce::Array<Resource*> orphans;
    juce::Array<Resource*> resources;

    JUCE_DECLARE_NON_COPYABLE (ResourceManager)
};
