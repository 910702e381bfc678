#pragma once

#include <juce_events/juce_events.h>

class ModulationList;
class ModulationSourceFactory;
class ModulationSourceList;

/**
    The modulation context handed down through effect chains and editors: the list connections
    made here go to, and the source lists and source factories on offer.
*/
class ModulationInfo : public juce::ChangeListener
{
public:
    ModulationInfo() = default;
    ~ModulationInfo() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** Takes the other's list and appends its source lists and factories. */
    virtual void copyFrom (ModulationInfo& other);

    /** Drops the list and removes what the other offers (everything when other is this context). */
    virtual void detachFrom (ModulationInfo& other);

    virtual void setFrom (ModulationInfo& other);

    /** Called at the end of copyFrom. */
    virtual void contextChanged (ModulationInfo& other) { juce::ignoreUnused (other); }

    ModulationList* getModulationList() const;
    void setModulationList (ModulationList* list);

    const juce::Array<ModulationSourceList*>& getSourceLists() const { return sourceLists; }
    const juce::Array<ModulationSourceFactory*>& getFactories() const { return factories; }
    void addSourceList (ModulationSourceList* list) { sourceLists.addIfNotAlreadyThere (list); }
    void addFactory (ModulationSourceFactory* factory) { factories.addIfNotAlreadyThere (factory); }

protected:
    juce::WeakReference<ModulationList> modulationList;
    juce::Array<ModulationSourceList*> sourceLists;
    juce::Array<ModulationSourceFactory*> factories;

private:
    void listenTo (ModulationList* list);

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationInfo)
};
