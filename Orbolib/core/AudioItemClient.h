#pragma once

#include "AudioItemClientListener.h"
#include "XmlAble.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioItem;
class AudioItemList;

/**
    A persistent, undoable reference from an owner item to one item of a list. It stores the
    item's id ("refid") and a full copy of its element, so that a load either reconnects to the
    item in the list or recreates it there (a layer preset loaded into another instrument).
*/
class AudioItemClient : public virtual XmlAble, public virtual juce::ChangeBroadcaster
{
    ORBO_XMLABLE (AudioItemClient)

public:
    /** References no item until it is read or set. */
    AudioItemClient (AudioItemList& list, AudioItem* owner);

    /** Unregisters from the item. */
    ~AudioItemClient() override;

    /** The item's element, then "refid"; nothing without an item. */
    void writeXml (juce::XmlElement* element, int xmlFlags) override;

    /**
        With flags 0 or 2 a "refid" found in the list is reconnected; otherwise (or when the id is
        not found) an embedded element makes a new item with a fresh id at the end of the list.
    */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** Changes the item, undoably with an undo manager; the current item changes nothing. */
    virtual void setItem (AudioItem* newItem, juce::UndoManager* undoManager);

    /** Changes the item at once: registrations, itemChanged, listeners, change message. */
    virtual void setItemNow (AudioItem* newItem);

    /** Called after every change of item. */
    virtual void itemChanged() {}

    /** The element of the referenced item inside the reference's element: its first child element. */
    virtual const juce::XmlElement* getItemElement (const juce::XmlElement& element) const;

    AudioItem* getItem() const;
    AudioItemList* getList() const;
    AudioItem* getOwner() const;

    void addListener (AudioItemClientListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (AudioItemClientListener* listener) { listeners.removeAllInstancesOf (listener); }

    /** Called by the item's destructor: the reference empties without telling its listeners. */
    void itemDeleted();

    /** Without an item: the list makes its minimum items, and the first becomes the item. */
    void ensureItem();

    /** Makes the item the list's only selected item. */
    void selectItemInList();

    bool isOnlyClientOfItem() const;

    /** The items last first (index + 1 + offset), "none" (size + 1 + offset), "new" (size + 2 + offset). */
    void fillMenu (juce::PopupMenu& menu, int idOffset);

    /** Applies a result of fillMenu (ids without offset); 0 and ids past "new" change nothing. */
    void applyMenuChoice (int result, juce::UndoManager* undoManager);

    /** Shows the menu synchronously and applies the choice. */
    void chooseFromMenu (juce::UndoManager* undoManager);

    /** The list makes a default item at its end, which becomes the item. */
    void createNewItem (juce::UndoManager* undoManager);

protected:
    /** Shows a menu synchronously; tests replace it, as they never run a modal loop. */
    virtual int showMenu (juce::PopupMenu& menu);

private:
    juce::Array<AudioItemClientListener*> listeners;
    juce::WeakReference<AudioItemList> list;
    juce::WeakReference<AudioItem> item;
    juce::WeakReference<AudioItem> owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioItemClient)
    JUCE_DECLARE_NON_COPYABLE (AudioItemClient)
};
