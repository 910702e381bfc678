#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

class ResourceClient;
class ResourceManager;

/**
    Something shared through the resource cache, for instance the loaded samples of one file. The
    manager owns it; its clients are not owned and are set to no resource when it goes.
*/
class Resource : private juce::Timer
{
public:
    /** Uses the process-wide manager when none is given. The resource does not join its list. */
    explicit Resource (ResourceManager* manager = nullptr);
    ~Resource() override;

    virtual bool canBeKept() const { return false; }

    /** A new element describing the resource, or null. */
    virtual std::unique_ptr<juce::XmlElement> createXml() { return nullptr; }

    virtual bool isKept() const { return false; }
    virtual void setKept (bool shouldBeKept) { (void) shouldBeKept; }

    virtual juce::String getName() const = 0;

    virtual void startLoading() {}

    virtual void paintPreview (juce::Graphics& g, juce::Rectangle<int> area) { (void) g, (void) area; }

    virtual void* getOwner() const { return nullptr; }

    /** 0 .. 1; 1 once loaded. */
    virtual double getProgress() const { return 1.0; }

    ResourceManager* getManager() const noexcept;

    /** The clients that hold the resource (not owned). */
    const juce::Array<ResourceClient*>& getClients() const noexcept { return clients; }

protected:
    /** Sets every client to no resource, last first; subclasses call it before their data goes. */
    void detachClients();

private:
    friend class ResourceClient;
    friend class ResourceManager;

    void timerCallback() override {}

    juce::ReferenceCountedObjectPtr<ResourceManager> manager;
    juce::Array<ResourceClient*> clients;

    JUCE_DECLARE_NON_COPYABLE (Resource)
};
