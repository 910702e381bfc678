/*
 * Builds the list queries on the virtual getItem and size, so a subclass that supplies those two
 * gets working defaults.
 */
#include "ListReadInterface.h"
#include "ListItem.h"

ListReadInterface::~ListReadInterface() = default;

juce::Component* ListReadInterface::createItemComponent (int index)
{
    if (auto* item = getItem (index))
        return item->createComponent();

    return nullptr;
}

int ListReadInterface::indexOf (const ListItem* item) const
{
    // Searches from the end, so an item held twice reports its highest index.
    for (int i = size(); --i >= 0;)
        if (getItem (i) == item)
            return i;

    return 0;
}

juce::Array<ListItem*> ListReadInterface::getAllItems() const
{
    juce::Array<ListItem*> all;
    const int n = size();
    all.ensureStorageAllocated (n);

    for (int i = 0; i < n; ++i)
        all.add (getItem (i));

    return all;
}
