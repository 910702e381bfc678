#pragma once

#include "DeferredDeleter.h"
#include "List.h"
#include "ListItem.h"
#include "ListListener.h"

#include <type_traits>

/**
    A list that owns its items: it deletes them when it is destroyed. Removing an item never
    deletes it (the item moves on, usually into the history's trash).
*/
template <class ItemType> class OwnedList : public virtual List, public juce::ListBoxModel
{
    static_assert (std::is_base_of_v<ListItem, ItemType>, "an owned list holds list items");

public:
    ~OwnedList() override { deleteAllItems(); }

    /** Takes the item out (no delete); the listeners are told also when it was not there. */
    void removeItem (ListItem* item) override
    {
        const int index = items.indexOf (dynamic_cast<ItemType*> (item));
        if (index >= 0)
        {
            items.remove (index);
            // A selection holds plain pointers: one left behind would outlive the item.
            getSelection().deselect (item);
        }

        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                l->itemRemoved (this, item);

        sendChangeMessage();
    }

    ListItem* getItem (int index) const override { return items[index]; }

    /** Inserts the item once (out of range appends); the listeners are told also when it was there. */
    void insertItem (ListItem* item, int index) override
    {
        auto* typed = dynamic_cast<ItemType*> (item);
        if (typed != nullptr && !items.contains (typed))
            items.insert (index, typed);

        for (int i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                l->itemAdded (this, item);

        sendChangeMessage();
    }

    int indexOf (const ListItem* item) const override
    {
        for (int i = 0; i < items.size(); ++i)
            if (static_cast<const ListItem*> (items.getUnchecked (i)) == item)
                return i;

        return -1;
    }

    int size() const override { return items.size(); }

    void addListListener (ListListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListListener (ListListener* listener) { listeners.removeAllInstancesOf (listener); }

    int getNumRows() override { return size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        juce::ignoreUnused (row);

        if (selected)
            g.fillAll (juce::Colours::red);

        g.setColour (juce::Colours::black);
        g.drawHorizontalLine (height - 1, 0.0f, (float)width);
    }

protected:
    /** Deletes every item, last first, without telling the listeners. */
    void deleteAllItems()
    {
        juce::Array<ItemType*> doomed;
        doomed.swapWith (items);

        for (int i = doomed.size(); --i >= 0;)
            DeferredDeleter::deleteWhenUnused (doomed.getUnchecked (i));
    }

    juce::Array<ItemType*> items;
    juce::Array<ListListener*> listeners;
};
