/*
 * Moves items between lists and keeps each item's weak list pointer in step with the list that
 * holds it. Without an undo manager moveToList acts at once through moveWithoutUndo; with one it
 * calls the hooks and performs a MoveListItem. The trash is itself a list, so an undoable removal
 * is also a move.
 */
#include "ListItem.h"
#include "List.h"
#include "MoveListItem.h"
#include "OrboHistory.h"

ListItem::~ListItem()
{
    // Items are deleted only after their list let them go (or by the list itself).
    jassert (list == nullptr || list->indexOf (this) < 0);
}

List* ListItem::getCurrentList() const
{
    return list.get();
}

void ListItem::removeToTrash (juce::UndoManager* undoManager)
{
    // A null manager leaves the item where it is; List::clear handles that case itself.
    if (auto* history = dynamic_cast<OrboHistory*> (undoManager))
        moveToList (&history->getTrashList(), -1, undoManager);
    else
        jassert (undoManager == nullptr); // only the history has a trash
}

bool ListItem::moveToList (List* target, int index, juce::UndoManager* undoManager)
{
    if (undoManager == nullptr)
    {
        moveWithoutUndo (target, index);
        return true;
    }

    // The move finds the trash through the history; a plain undo manager has none.
    jassert (dynamic_cast<OrboHistory*> (undoManager) != nullptr);

    // Both hooks run before the move, while the item is still in its old list; a reorder within
    // one list skips listWillChange.
    if (List::isTrashList (target))
        willBeTrashed (undoManager);

    if (target != list.get())
        listWillChange (target, undoManager);

    return undoManager->perform (new MoveListItem (*this, target, undoManager, index));
}

void ListItem::moveWithoutUndo (List* target, int index)
{
    auto* old = list.get();
    bool changedList = false;
    bool changedPosition = false;

    if (old != nullptr)
    {
        changedList = old != target;
        // A listed item is never at -1, so appending within the same list still moves it, while a
        // move from 2 to 2 does nothing.
        changedPosition = old->indexOf (this) != index;
    }
    else
    {
        changedList = target != nullptr;
    }

    if (changedList || changedPosition)
    {
        if (old != nullptr)
            old->removeItem (this);

        // Set between removal and insertion, so insertItem and listChanged already see the new
        // list.
        list = target;

        if (target != nullptr)
            target->insertItem (this, index);

        listChanged (target);
    }

    if (List::isTrashList (target))
        trashed();
}

int ListItem::getIndex() const
{
    auto* l = list.get();
    return l != nullptr ? l->indexOf (this) : -1;
}

void ListItem::moveUp (juce::UndoManager* undoManager)
{
    if (auto* l = list.get(); l != nullptr && undoManager != nullptr)
        moveToList (l, getIndex() - 1, undoManager);
}

void ListItem::moveDown (juce::UndoManager* undoManager)
{
    if (auto* l = list.get(); l != nullptr && undoManager != nullptr)
        moveToList (l, getIndex() + 1, undoManager);
}

ListItem* ListItem::getPreviousWrapped() const
{
    auto* l = list.get();
    if (l == nullptr || l->size() == 0)
        return nullptr;

    const int size = l->size();
    // Adding size keeps the dividend from going negative: in a list of 3, index 0 gives (0 + 3 -
    // 1) % 3 = 2, the last item.
    return l->getItem ((getIndex() + size - 1) % size);
}

ListItem* ListItem::getNextWrapped() const
{
    auto* l = list.get();
    if (l == nullptr || l->size() == 0)
        return nullptr;

    return l->getItem ((getIndex() + 1) % l->size());
}

ListItem* ListItem::getNextItem() const
{
    auto* l = list.get();
    return l != nullptr ? l->getItem (getIndex() + 1) : nullptr;
}

bool ListItem::isSelected() const
{
    auto* l = list.get();
    return l != nullptr && l->getSelection().isSelected (const_cast<ListItem*> (this));
}

void ListItem::setHighlighted (bool shouldBeHighlighted)
{
    if (highlighted == shouldBeHighlighted)
        return;

    highlighted = shouldBeHighlighted;
    sendChangeMessage();
}

int ListItem::compareByIndex (ListItem* a, ListItem* b)
{
    // Negative when a comes first; an item without a list has index -1 and sorts before listed
    // ones.
    return a->getIndex() - b->getIndex();
}
