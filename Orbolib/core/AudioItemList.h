#pragma once

#include "AudioItem.h"
#include "MuteSoloSet.h"
#include "PresetListListener.h"
#include "TaggedItemHandler.h"
#include "XmlAbleList.h"

class AudioItemClient;
class DragPayload;
class OrboHistory;

/**
    The owning, ordered, selectable list of items every model list is built on. It gives its
    items one mute/solo set, prepares new items with the block size and rate it stored, reads
    and writes them, and takes dropped items and presets.

    Locks: audio reads a list (its active items) under the processing lock, the frame's callback
    lock. Every change of a list audio reads is made while that lock is held (GUI code takes it
    with findLock), and the list's own lock is taken only inside it: processing lock first, then
    the list's lock, never the other way round (addItem prepares items under the list's lock).
*/
class AudioItemList : public XmlAbleList<AudioItem>,
                      public TaggedItemHandler,
                      public PresetListListener,
                      public MuteSoloSet::Listener
{
    ORBO_XMLABLE (AudioItemList)

public:
    /** Ids of the menu that chooses an item; an item's id is its index + firstItemMenuId. */
    static constexpr int newItemMenuId = 1;
    static constexpr int noItemMenuId = 2;
    static constexpr int firstItemMenuId = 3;

    /** Ids of the menu a popup-click drop of an item shows. */
    static constexpr int moveDropId = 1;
    static constexpr int copyDropId = 2;

    AudioItemList();
    ~AudioItemList() override;

    // juce::ListBoxModel
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int) override {}

    /** The list part's insertion ends here. */
    void insertItem (ListItem* item, int index) override { addItem (item, index); }

    /** Under the list's lock the item is attached (set, prepare) and inserted once; then listeners. */
    virtual void addItem (ListItem* item, int index);

    /** Takes the item out (never deletes it); it leaves the mute/solo set and the selection. */
    void removeItem (ListItem* item) override;

    /**
        Clears the list (locked items stay in front), appends one item per accepted child, restores
        the selection for a full-state read and recomputes mute and solo.
    */
    void readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager) override;

    /** The item becomes the only selected one. */
    virtual void select (AudioItem* item);

    /** Forgets the current reference, then clears as every list does. */
    void clear (juce::UndoManager* undoManager) override;

    /** Every child except the stored selection makes an item. */
    virtual bool acceptsChildElement (const juce::XmlElement& element);

    /** Keeps the active items after an add, a removal or a change of the item's active flag. */
    virtual void updateActive (AudioItem* item, bool remove) = 0;

    /** The type name of the items the list makes, compared with dropped tagged items. */
    virtual juce::String getItemTypeName() const { return "audioitem"; }

    bool canHandleTaggedItem (TaggedItemBase& item) override;
    void taggedItemHandled (TaggedItemBase&) override {}

    /** Shows the item menu synchronously and answers the chosen item (current when dismissed). */
    virtual AudioItem* chooseItemFromMenu (AudioItem* current);

    /** The item menu: the items last first (index + 3), "none" (2) when the list may be empty, "new" (1). */
    void fillItemMenu (juce::PopupMenu& menu, AudioItem* current);

    /** The item a result of the item menu stands for; ids that name nothing keep the current item. */
    AudioItem* applyItemMenuChoice (int result, AudioItem* current);

    /** The first selected item, or null. */
    virtual AudioItem* getSelectedItem();

    /** Appends a new default item and selects it alone; without one the open transaction is undone. */
    AudioItem* addNewItem (juce::UndoManager* undoManager) override;

    /** The last item with the id, or null. */
    virtual AudioItem* findById (const juce::Uuid& wantedId) const;

    /** The first item of a list that must not be empty, else null. */
    virtual AudioItem* getDefaultItem();
    virtual AudioItem* createBlankItem() { return createNewItem (nullptr); }

    /** Whether the payload holds a tagged item this list accepts. */
    virtual bool canLoadDroppedPresets (DragPayload* payload);

    /** Appends one item per dropped preset file of the list's item type. */
    virtual void loadDroppedPresets (int x, int y, DragPayload* payload);

    /** The dropped preset files of the list's item type, read through the guarded reader;
        files that do not parse are left out. */
    juce::OwnedArray<juce::XmlElement> readDroppedPresets (DragPayload* payload);

    /** One item per element, each in its own "load preset" with a new id. */
    void addDroppedPresets (const juce::OwnedArray<juce::XmlElement>& elements, OrboHistory* undoHistory);

    /** Whether a dropped item is of the kind this list moves or copies in. */
    virtual bool takesDroppedItem (AudioItem* item) const
    {
        juce::ignoreUnused (item);
        return false;
    }

    bool isInterestedInDrag (DragPayload* payload) override { return canLoadDroppedPresets (payload); }
    void itemDropped (int x, int y, DragPayload* payload) override { loadDroppedPresets (x, y, payload); }

    /** Stores the values new items are prepared with, then prepares every item, last first. */
    virtual void prepare (int newBlockSize, double newSampleRate);
    virtual void releaseResources();

    int getMinimumItemCount() const { return minimumItemCount; }
    int getBlockSize() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }
    MuteSoloSet& getMuteSoloSet() { return *muteSoloSet; }

    void setMutedForSelection (bool muted);
    void setSoloedForSelection (bool soloed);

    /** Remembers the reference weakly and selects its item alone. */
    void setCurrentClient (AudioItemClient* client);
    AudioItemClient* getCurrentClient() const;

    /** Appends default items until the minimum count is reached (or no item is made). */
    void ensureMinimumItems();

    /** The history the list's own edits use where no component leads to one; held weakly. */
    void setHistory (OrboHistory* newHistory);
    OrboHistory* getHistory() const;

    /** Duplicates every item of the source into this list, in order. */
    void copyItemsFrom (AudioItemList& source, juce::UndoManager* undoManager);

    /** This list ends with the other's items in order, the other with this list's in reverse order. */
    void swapItemsWith (AudioItemList& other, juce::UndoManager* undoManager);

    /** The menu of a popup-click drop of an item: "move" and "copy". */
    void fillDropMenu (juce::PopupMenu& menu);

    /** The action of a dropped item: a popup-click drag asks ("move", "copy"), alt copies,
        otherwise it moves; 0 when the menu is dismissed. */
    int chooseDropAction (DragPayload& payload);

    /** Moves ("move") or copies ("copy") the dropped item to the end of this list; other ids do nothing. */
    void applyDropChoice (int choice, AudioItem& item, OrboHistory* history);

protected:
    void setMinimumItemCount (int count) { minimumItemCount = juce::jmax (0, count); }

    /** Drops an item of the list's own kind: a popup-click drag asks, alt copies, otherwise it moves. */
    void loadDroppedItem (AudioItem& item, DragPayload& payload);

    /** Shows a menu synchronously; tests replace it, as they never run a modal loop. */
    virtual int showMenu (juce::PopupMenu& menu);

private:
    juce::WeakReference<AudioItemClient> currentClient;
    juce::WeakReference<OrboHistory> history;
    double sampleRate = 0.0;
    int blockSize = 0;
    int minimumItemCount = 0;
    std::unique_ptr<MuteSoloSet> muteSoloSet;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioItemList)
    JUCE_DECLARE_NON_COPYABLE (AudioItemList)
};
