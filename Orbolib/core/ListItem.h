#pragma once

#include "NamableObject.h"
#include "Object.h"
#include "VirtualDragAndDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

class List;

/**
    An entry of an ordered list. It belongs to at most one list at a time and enters, leaves and
    changes lists only through moveToList, which is undoable when given the undo history.
*/
class ListItem : public virtual VirtualDragAndDropTarget,
                 public virtual juce::ChangeBroadcaster,
                 public virtual NamableObject,
                 public virtual Object
{
public:
    ~ListItem() override;

    /** Called after the item arrived in a list, or left all lists (null). */
    virtual void listChanged (List* newList) { juce::ignoreUnused (newList); }

    /** Moves the item into the history's trash; without an undo manager nothing happens. */
    virtual void removeToTrash (juce::UndoManager* undoManager);

    /** Called after the item arrived in a TrashList. */
    virtual void trashed() {}

    /** Called before an undoable move into a TrashList. */
    virtual void willBeTrashed (juce::UndoManager* undoManager) { juce::ignoreUnused (undoManager); }

    /** List::clear keeps items that answer false. */
    virtual bool isRemovable() { return true; }

    virtual void itemClicked (const juce::MouseEvent& event) { juce::ignoreUnused (event); }

    /** A new component for the item's row, owned by the caller, or null. */
    virtual juce::Component* createComponent() { return nullptr; }

    /** Called before a move to another list: by moveToList before an undoable move, and by the
        undo and redo of that move (then without an undo manager). */
    virtual void listWillChange (List* newList, juce::UndoManager* undoManager)
    {
        juce::ignoreUnused (newList, undoManager);
    }

    /** The list the item belongs to; subclasses may answer a list of their own kind. */
    virtual List* getList() const { return getCurrentList(); }

    /** The list that holds the item now (the trash while it is removed), or null. */
    List* getCurrentList() const;

    /**
        Moves the item to the index of the target list (−1 or past the end appends; null leaves
        all lists). With an undo manager, which must be the OrboHistory, the move is undoable.
    */
    bool moveToList (List* target, int index, juce::UndoManager* undoManager);

    /** The position in the current list, or −1. */
    int getIndex() const;

    /** Moves one place up; the first item moves to the end. Only with an undo manager. */
    void moveUp (juce::UndoManager* undoManager);

    /** Moves one place down. Only with an undo manager. */
    void moveDown (juce::UndoManager* undoManager);

    ListItem* getPreviousWrapped() const;
    ListItem* getNextWrapped() const;

    /** The next item of the list, or null past the end. */
    ListItem* getNextItem() const;

    bool isSelected() const;

    /** The hover highlight of the item's editors; a change sends a change message. */
    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const { return highlighted; }

    /** Orders items as they stand in their lists. */
    static int compareByIndex (ListItem* a, ListItem* b);

private:
    void moveWithoutUndo (List* target, int index);

    bool highlighted = false;
    juce::WeakReference<List> list;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ListItem)
};
