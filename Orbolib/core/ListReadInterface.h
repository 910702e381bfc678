#pragma once

#include "LockSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ListItem;

/** The read-only view of an ordered list of items with a selection. */
class ListReadInterface : public virtual juce::ChangeBroadcaster, public virtual LockSource
{
public:
    ~ListReadInterface() override;

    juce::CriticalSection& getLock() override = 0;

    /** The item at the index; owning lists answer null outside 0 … size − 1. */
    virtual ListItem* getItem (int index) const = 0;
    virtual int size() const = 0;

    /** The selection; its last selected item is the current one. */
    virtual juce::SelectedItemSet<ListItem*>& getSelection() { return selection; }

    /** A new component for the item at the index (owned by the caller), or null. */
    virtual juce::Component* createItemComponent (int index);

    virtual ListItem* getLastItem() const { return getItem (size() - 1); }

    /** The item's index; a read-only view answers 0 for an item it does not hold, owning lists −1. */
    virtual int indexOf (const ListItem* item) const;

    /** All items in list order. */
    juce::Array<ListItem*> getAllItems() const;

private:
    juce::SelectedItemSet<ListItem*> selection;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ListReadInterface)
};
