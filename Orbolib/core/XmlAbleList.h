#pragma once

#include "SimpleOwnedList.h"
#include "XmlAble.h"

#include <type_traits>

/**
    A list that stores its items as child elements and rebuilds them through createNewItem.
    ItemType is a persistent list item (ListItem and XmlAble); the concrete list declares its
    own persistence (ORBO_XMLABLE) and makes its item kinds in createNewItem.
*/
template <class ItemType>
class XmlAbleList : public SimpleOwnedList, public virtual XmlAble, public ListItemFactory
{
    static_assert (std::is_base_of_v<ListItem, ItemType> && std::is_base_of_v<XmlAble, ItemType>,
                   "the items of an XML list are persistent list items");

public:
    XmlAbleList() { setItemFactory (this); }
    ~XmlAbleList() override = default;

    /** Rebuilds one item per child element, in order; the base always reads its items as a full state. */
    void readXml (const juce::XmlElement* element, int readFlags, juce::UndoManager* undoManager) override
    {
        juce::ignoreUnused (readFlags);

        if (element == nullptr)
            return;

        for (auto* child : element->getChildIterator())
            createItemFromXml (undoManager, child, XmlFlags::fullState);
    }

    /** Makes an item for the element, lets it read the element, and appends it (undoably with an undo
     * manager). */
    virtual ItemType* createItemFromXml (juce::UndoManager* undoManager, const juce::XmlElement* element,
                                         int readFlags)
    {
        auto* item = createNewItem (element);
        if (item == nullptr)
            return nullptr;

        if (element != nullptr)
            item->readXml (element, readFlags, undoManager);

        item->moveToList (this, -1, undoManager);
        return item;
    }

    /** Writes every item, in list order, as one child each. */
    void writeXml (juce::XmlElement* element, int writeFlags) override
    {
        if (element == nullptr)
            return;

        for (int i = 0; i < size(); ++i)
            if (auto* item = dynamic_cast<ItemType*> (getItem (i)))
                item->addToXml (element, writeFlags);
    }

    ListItem* createItem (const juce::XmlElement* element) override { return createNewItem (element); }

    /** A new item for the element (a default item for null), owned by the caller, or null. */
    virtual ItemType* createNewItem (const juce::XmlElement* element) = 0;

protected:
    /**
        Empties the selection, then, for a full-state read (flags 0) only, selects the items whose
        indexes the "selecteditems" child lists in its children's "value" attributes. Indexes come
        from a file: one outside the list selects nothing.
    */
    void restoreSelection (const juce::XmlElement* element, int readFlags)
    {
        auto& chosen = getSelection();
        chosen.deselectAll();

        if (element == nullptr || readFlags != XmlFlags::fullState)
            return;

        if (auto* stored = element->getChildByName ("selecteditems"))
            for (auto* child : stored->getChildIterator())
                if (auto* item = dynamic_cast<ItemType*> (getItem (child->getIntAttribute ("value", 0))))
                    chosen.addToSelection (item);
    }
};
