#pragma once

#include "IconSource.h"
#include "ModulationSourceProvider.h"
#include "NamedObject.h"

class ModulationSource;

/** A list of modulation sources the modulation menu and the loader look into. */
class ModulationSourceList : public virtual juce::ChangeBroadcaster,
                             public virtual IconSource,
                             public ModulationSourceProvider,
                             public virtual NamedObject
{
public:
    ~ModulationSourceList() override;

    juce::String getIconName() const override { return "star"; }
    juce::String getName() const override { return listName; }
    void setListName (const juce::String& newName) { listName = newName; }

    virtual int getNumSources() = 0;
    virtual ModulationSource* getSource (int index) = 0;

    /** Hooks a connection's re-evaluation calls, source first. */
    virtual void sourceChanged (ModulationSource* source) { juce::ignoreUnused (source); }
    virtual void connectionChanged (ModulationConnection* connection) { juce::ignoreUnused (connection); }

    /** Every source, in index order. */
    juce::Array<ModulationSource*> getSources() override;

    /** The last source that answers to the id, or null. */
    virtual ModulationSource* findSourceById (const juce::String& id);

    /** One entry per source (up to the menu's limit): a connected source is a submenu "remove
        connection", any other an item, enabled when the target accepts it. */
    virtual void addSourcesToMenu (juce::PopupMenu& menu, int listIndex, ModulationTarget* target,
                                   int targetIndex);

    /** A source made from a stored source element, or null: only lists that own their sources make one. */
    virtual ModulationSource* createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um);

private:
    juce::String listName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationSourceList)
};
