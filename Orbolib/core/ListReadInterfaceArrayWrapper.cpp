/*
 * Presents a replaceable array of item pointers as a list.
 */
#include "ListReadInterfaceArrayWrapper.h"

ListReadInterfaceArrayWrapper::ListReadInterfaceArrayWrapper (ListReadInterface* owner)
    : selectionOwner (owner)
{
}

ListReadInterfaceArrayWrapper::~ListReadInterfaceArrayWrapper() = default;

juce::SelectedItemSet<ListItem*>& ListReadInterfaceArrayWrapper::getSelection()
{
    // The owner is held weakly: once it is deleted, this list's own selection, which received none
    // of the owner's entries, takes over.
    if (auto* owner = selectionOwner.get())
        return owner->getSelection();

    return ListReadInterface::getSelection();
}

void ListReadInterfaceArrayWrapper::setItems (const juce::Array<ListItem*>& newItems)
{
    items = newItems;
    sendChangeMessage();
}
