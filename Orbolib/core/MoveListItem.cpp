#include "MoveListItem.h"
#include "List.h"
#include "ListItem.h"
#include "OrboHistory.h"

MoveListItem::MoveListItem (ListItem& i, List* target, juce::UndoManager* undoManager, int index)
    : newIndex (index)
    , item (&i)
    , newList (target)
    , history (dynamic_cast<OrboHistory*> (undoManager))
{
    if (auto* current = i.getCurrentList())
    {
        oldList = current;
        oldIndex = current->indexOf (&i);
    }
    else
    {
        oldList = getTrash();
    }

    hadOldList = oldList != nullptr;
    hadNewList = target != nullptr;
}

MoveListItem::~MoveListItem() = default;

List* MoveListItem::getTrash() const
{
    auto* h = history.get();
    return h != nullptr ? &h->getTrashList() : nullptr;
}

bool MoveListItem::perform()
{
    // moveToList has told the item before the first perform; a redo must tell it again.
    const bool tellItem = performedBefore;
    performedBefore = true;

    if (!tellItem)
    {
        auto* i = item.get();
        if (i == nullptr)
            return false;

        lastMoveList = newList;
        i->moveToList (newList.get(), newIndex, nullptr);
        return true;
    }

    return moveTo (newList, hadNewList, newIndex);
}

bool MoveListItem::undo()
{
    return moveTo (oldList, hadOldList, oldIndex);
}

bool MoveListItem::moveTo (const juce::WeakReference<List>& destination, bool hadDestination, int index)
{
    auto* i = item.get();
    if (i == nullptr)
        return false;

    auto* target = destination.get();

    // A list deleted since would leave the item in no list, owned by nobody: the trash keeps it.
    if (target == nullptr && hadDestination)
        target = getTrash();

    // Without an undo manager moveToList never tells the item, yet it must learn where it goes
    // (an item coming back selects itself again, one going to the trash lets its editor go).
    if (target != i->getCurrentList())
        i->listWillChange (target, nullptr);

    lastMoveList = target;
    i->moveToList (target, index, nullptr);
    return true;
}

List* MoveListItem::getLastMoveList() const
{
    return lastMoveList.get();
}
