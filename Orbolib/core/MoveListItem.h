#pragma once

#include <juce_data_structures/juce_data_structures.h>

class List;
class ListItem;
class OrboHistory;

/** The undoable move of one item to a place in a list (or into the trash). */
class MoveListItem : public juce::UndoableAction
{
public:
    /**
        Remembers where the item is now. An item that belongs to no list is taken to come from the
        history's trash, so undoing its creation moves it there instead of losing it.
    */
    MoveListItem (ListItem& item, List* target, juce::UndoManager* undoManager, int index);
    ~MoveListItem() override;

    /** Moves the item to the target; false once the item is gone. */
    bool perform() override;

    /** Moves the item back to its old place; false once the item is gone. */
    bool undo() override;

    /** The list the item was last moved to, or null. */
    List* getLastMoveList() const;

private:
    bool moveTo (const juce::WeakReference<List>& destination, bool hadDestination, int index);
    List* getTrash() const;

    int oldIndex = -1;
    int newIndex;
    juce::WeakReference<ListItem> item;
    juce::WeakReference<List> oldList;
    juce::WeakReference<List> newList;
    juce::WeakReference<List> lastMoveList;
    juce::WeakReference<OrboHistory> history;
    bool hadOldList = false;
    bool hadNewList = false;
    bool performedBefore = false;
};
