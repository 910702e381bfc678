#pragma once

#include "Orbolib/core/ListItem.h"

/**
    The items a list view made its rows for. Held weakly as well: an item deleted and a new one
    made at the same address (a cleared and refilled list) is a change, not the same item.
*/
class ShownItems
{
public:
    /** Same pointers in the same order, every one of them still the item it was. */
    bool matches (const juce::Array<ListItem*>& items) const
    {
        if (items != pointers)
            return false;

        for (int i = pointers.size(); --i >= 0;)
            if (pointers.getUnchecked (i) != nullptr && alive.getReference (i).get() == nullptr)
                return false;

        return true;
    }

    void set (const juce::Array<ListItem*>& items)
    {
        pointers = items;
        alive.clearQuick();
        for (auto* item : items)
            alive.add (item);
    }

    const juce::Array<ListItem*>& get() const { return pointers; }

private:
    juce::Array<ListItem*> pointers;
    juce::Array<juce::WeakReference<ListItem>> alive;
};
