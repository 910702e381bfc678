#pragma once

#include "ListReadInterface.h"

/** A read-only list over a plain array of items it does not own; it may share another list's selection. */
class ListReadInterfaceArrayWrapper : public ListReadInterface
{
public:
    /** The selection owner's selection is used while the owner exists. */
    explicit ListReadInterfaceArrayWrapper (ListReadInterface* selectionOwner = nullptr);
    ~ListReadInterfaceArrayWrapper() override;

    juce::CriticalSection& getLock() override { return lock; }
    ListItem* getItem (int index) const override { return items[index]; }
    int size() const override { return items.size(); }
    juce::SelectedItemSet<ListItem*>& getSelection() override;

    /** Replaces the items by a copy of the array and sends a change message. */
    void setItems (const juce::Array<ListItem*>& newItems);

private:
    juce::WeakReference<ListReadInterface> selectionOwner;
    juce::Array<ListItem*> items;
    juce::CriticalSection lock;
};
