/*
 * Implements the parts of an editable list that do not depend on how its items are stored:
 * creating, moving and clearing them. Subclasses supply removeItem and insertItem, and additions
 * go through ListItem::moveToList, which keeps the item's own list pointer in step.
 */
#include "List.h"
#include "AddButtonListener.h"
#include "ClearButtonListener.h"
#include "DeferredDeleter.h"
#include "ListItem.h"
#include "TrashList.h"

List::List()
{
    // Made here, not in the initialiser list: they refer to the list weakly, and its weak-reference
    // master is only built after them.
    addButtonListener = std::make_unique<AddButtonListener> (*this);
    clearButtonListener = std::make_unique<ClearButtonListener> (*this);
}

List::~List() = default;

ListItem* List::addNewItem (juce::UndoManager* undoManager)
{
    auto* factory = itemFactory.get();
    if (factory == nullptr)
        return nullptr;

    auto* item = factory->createItem (nullptr);
    if (item != nullptr)
        item->moveToList (this, -1, undoManager);

    return item;
}

void List::moveAllTo (List& target, juce::UndoManager* undoManager)
{
    for (auto* item : getAllItems())
        if (item != nullptr)
            item->moveToList (&target, -1, undoManager);
}

void List::clear (juce::UndoManager* undoManager)
{
    getSelection().deselectAll();

    // Backwards, because a removal shifts later items down: going forwards through A, B, C,
    // removing A would put B at 0 and the loop would skip it.
    for (int i = size(); --i >= 0;)
    {
        auto* item = getItem (i);
        if (item == nullptr || !item->isRemovable())
            continue;

        if (undoManager != nullptr)
        {
            item->removeToTrash (undoManager);
        }
        else
        {
            // Taken out before deletion, as the item's destructor asserts that its list no longer
            // holds it.
            removeItem (item);
            DeferredDeleter::deleteWhenUnused (item);
        }
    }
}

bool List::isTrashList (const List* list)
{
    return dynamic_cast<const TrashList*> (list) != nullptr;
}

juce::Button::Listener& List::getAddButtonListener()
{
    return *addButtonListener;
}

juce::Button::Listener& List::getClearButtonListener()
{
    return *clearButtonListener;
}
