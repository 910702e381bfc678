#pragma once

#include "ListItemFactory.h"
#include "ListReadInterface.h"
#include "VirtualDragAndDropTarget.h"

#include <memory>

class AddButtonListener;
class ClearButtonListener;

/** An editable list: items enter and leave it through ListItem::moveToList. */
class List : public virtual juce::ChangeBroadcaster,
             public virtual VirtualDragAndDropTarget,
             public ListReadInterface
{
public:
    List();
    ~List() override;

    juce::CriticalSection& getLock() override { return lock; }

    /** Makes an item with the factory and appends it, undoably with an undo manager; null when none. */
    virtual ListItem* addNewItem (juce::UndoManager* undoManager);

    /** Appends every item to the target, in order. */
    virtual void moveAllTo (List& target, juce::UndoManager* undoManager);

    /**
        Deselects everything, then removes every removable item, last first: into the history's
        trash with an undo manager, else it is deleted (DeferredDeleter).
    */
    virtual void clear (juce::UndoManager* undoManager);

    /** Takes the item out of the list without deleting it. */
    virtual void removeItem (ListItem* item) = 0;

    /** Puts the item into the list at the index (out of range appends). */
    virtual void insertItem (ListItem* item, int index) = 0;

    static bool isTrashList (const List* list);

    void setItemFactory (ListItemFactory* factory) { itemFactory = factory; }
    ListItemFactory* getItemFactory() const { return itemFactory.get(); }

    /** Listeners for an add and a clear button: they open the transactions "add item" and "clear list". */
    juce::Button::Listener& getAddButtonListener();
    juce::Button::Listener& getClearButtonListener();

private:
    std::unique_ptr<AddButtonListener> addButtonListener;
    std::unique_ptr<ClearButtonListener> clearButtonListener;
    juce::WeakReference<ListItemFactory> itemFactory;
    juce::CriticalSection lock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (List)
};
