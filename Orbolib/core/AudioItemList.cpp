/*
 * Keeps the items of one list and connects them to a list box, XML, menus, drag and drop and the
 * audio settings. Loading, dropped presets and the "new" entries make items with
 * createItemFromXml, while moves and default items use moveToList; addItem attaches an item before
 * it becomes visible in the list. The list owns one mute/solo set that its items join, and
 * remembers the last block size and rate for items that arrive later. Methods that take an undo
 * manager or history also accept null and then work without undo.
 */
#include "AudioItemList.h"
#include "AudioItemClient.h"
#include "DeferredDeleter.h"
#include "DragPayload.h"
#include "GuardedReader.h"
#include "HeldModifiers.h"
#include "HistorySource.h"
#include "OrboHistory.h"
#include "TaggedItemBase.h"

// The look's accent colour; the model cannot include the look-and-feel's header.
static const juce::Colour selectedRowColour (108, 150, 196);

AudioItemList::AudioItemList()
    : muteSoloSet (std::make_unique<MuteSoloSet>())
{
    muteSoloSet->addListener (this);
}

AudioItemList::~AudioItemList() = default;

void AudioItemList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for a row the list does not have, for instance just after a removal.
    auto* item = dynamic_cast<AudioItem*> (getItem (row));
    if (item == nullptr)
        return;

    if (selected)
        g.fillAll (selectedRowColour);

    g.setColour (juce::Colours::white);
    g.drawText (juce::String (row) + " " + item->getName(), 0, 0, width, height,
                juce::Justification::centredLeft, true);
}

juce::Component* AudioItemList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<AudioItem*> (getItem (row));
    if (item == nullptr)
        return existing;

    // A ListBoxModel must either return the existing component or delete it. Here each refresh of
    // a valid row builds a new one, so row components keep no state of their own; when
    // createComponent gives null, the row drawn by paintListBoxItem shows instead.
    delete existing;
    return item->createComponent();
}

void AudioItemList::selectedRowsChanged (int lastRowSelected)
{
    if (auto* item = dynamic_cast<AudioItem*> (getItem (lastRowSelected)))
        select (item);
}

void AudioItemList::addItem (ListItem* item, int index)
{
    auto* audioItem = dynamic_cast<AudioItem*> (item);
    if (audioItem == nullptr)
        return;

    {
        // Attaching and inserting share one lock, and attaching comes first, so code that reads
        // the items under this lock never finds one that is not yet prepared.
        const juce::ScopedLock sl (getLock());
        audioItem->attachToList (this);

        // Adding an item that is already here does not insert it twice, but the listeners and the
        // change message still follow.
        if (!items.contains (item))
            items.insert (index, item);
    }

    // Outside the list's lock: a listener may take the processing lock.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
            l->itemAdded (this, item);

    sendChangeMessage();
}

void AudioItemList::removeItem (ListItem* item)
{
    auto* audioItem = dynamic_cast<AudioItem*> (item);
    if (audioItem == nullptr)
        return;

    XmlAbleList<AudioItem>::removeItem (item);

    // The item may already belong to another list's set by now; only a link to this list's set is
    // cut.
    if (audioItem->getMuteSoloSet() == muteSoloSet.get())
        audioItem->setMuteSoloSet (nullptr);
}

void AudioItemList::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    // The old items go first, so a null element leaves the list empty. With an undo manager the
    // clearing is passed to it like the additions that follow.
    clear (undoManager);

    if (element != nullptr)
        for (auto* child : element->getChildIterator())
            if (!child->isTextElement() && acceptsChildElement (*child))
                createItemFromXml (undoManager, child, xmlFlags);

    // The selection comes after the loop because it refers to items that must exist by then. The
    // mute/solo update is then called directly instead of waiting for the message loop, so it is
    // done before the change message is sent.
    restoreSelection (element, xmlFlags);
    muteSoloSet->handleAsyncUpdate();
    sendChangeMessage();
}

void AudioItemList::select (AudioItem* item)
{
    if (item != nullptr)
        getSelection().selectOnly (item);
}

void AudioItemList::clear (juce::UndoManager* undoManager)
{
    currentClient = nullptr;
    XmlAbleList<AudioItem>::clear (undoManager);
}

bool AudioItemList::acceptsChildElement (const juce::XmlElement& element)
{
    // This child belongs to the list itself; without the test readXml would try to make an item
    // from it.
    return !element.hasTagName ("selecteditems");
}

bool AudioItemList::canHandleTaggedItem (TaggedItemBase& item)
{
    return item.isOfType (getItemTypeName());
}

AudioItem* AudioItemList::chooseItemFromMenu (AudioItem* current)
{
    juce::PopupMenu menu;
    fillItemMenu (menu, current);
    return applyItemMenuChoice (showMenu (menu), current);
}

// An item's id is its index plus firstItemMenuId, so index 2 gets firstItemMenuId + 2 and
// applyItemMenuChoice subtracts the same constant. "none" and "new" have fixed ids that do not
// depend on the size of the list.
void AudioItemList::fillItemMenu (juce::PopupMenu& menu, AudioItem* current)
{
    for (int i = size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (getItem (i)))
            menu.addItem (i + firstItemMenuId, item->getName(), true, item == current);

    if (minimumItemCount == 0)
        menu.addItem (noItemMenuId, "none", true, current == nullptr);

    menu.addSeparator();
    menu.addItem (newItemMenuId, "new");
}

// Returns the choice and leaves using it to the caller. A dismissed menu, an index without an item
// or a failed creation gives back current, so the caller can assign the result unconditionally.
AudioItem* AudioItemList::applyItemMenuChoice (int result, AudioItem* current)
{
    if (result == newItemMenuId)
    {
        if (auto* made = createItemFromXml (nullptr, nullptr, XmlFlags::fullState))
            return made;

        return current;
    }

    // "none" is only offered by a list that may be empty.
    if (result == noItemMenuId)
        return minimumItemCount == 0 ? nullptr : current;

    if (result >= firstItemMenuId)
        if (auto* item = dynamic_cast<AudioItem*> (getItem (result - firstItemMenuId)))
            return item;

    return current;
}

AudioItem* AudioItemList::getSelectedItem()
{
    return dynamic_cast<AudioItem*> (getSelection().getSelectedItem (0));
}

AudioItem* AudioItemList::addNewItem (juce::UndoManager* undoManager)
{
    if (auto* item = createItemFromXml (undoManager, nullptr, XmlFlags::fullState))
    {
        item->newItemCreated();
        item->select (true);
        return item;
    }

    // This rolls back the whole current transaction, including steps the caller recorded in it
    // before this call.
    if (undoManager != nullptr)
        undoManager->undoCurrentTransactionOnly();

    return nullptr;
}

AudioItem* AudioItemList::findById (const juce::Uuid& wantedId) const
{
    // Searches from the end, so if two items shared an id the later one would be found.
    for (int i = size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (getItem (i)); item != nullptr && item->getId() == wantedId)
            return item;

    return nullptr;
}

AudioItem* AudioItemList::getDefaultItem()
{
    // A list that may be empty has no default, even while it holds items.
    return minimumItemCount == 0 ? nullptr : dynamic_cast<AudioItem*> (getItem (0));
}

bool AudioItemList::canLoadDroppedPresets (DragPayload* payload)
{
    if (payload == nullptr)
        return false;

    // One fitting item is enough to accept a mixed payload; readDroppedPresets passes over those
    // of another type.
    for (auto* tagged : payload->getTaggedItems())
        if (tagged != nullptr && canHandleTaggedItem (*tagged))
            return true;

    return false;
}

void AudioItemList::loadDroppedPresets (int, int, DragPayload* payload)
{
    if (payload == nullptr)
        return;

    // The arguments are complete before the call, so all files are read and parsed before the
    // first item is made.
    addDroppedPresets (readDroppedPresets (payload), payload->getHistory());
}

juce::OwnedArray<juce::XmlElement> AudioItemList::readDroppedPresets (DragPayload* payload)
{
    juce::OwnedArray<juce::XmlElement> elements;
    if (payload == nullptr)
        return elements;

    const auto tagged = payload->getTaggedItems();

    // Walks backwards: a payload of A, B, C gives the elements C, B, A, and addDroppedPresets
    // makes the items in that order.
    for (int i = tagged.size(); --i >= 0;)
    {
        auto* t = tagged.getUnchecked (i);
        if (t == nullptr || !t->isOfType (getItemTypeName()))
            continue;

        // Dropped files are outside input: a refused document counts as one that does not parse.
        if (auto element = GuardedReader::parseXml (t->getFile()))
            elements.add (element.release());
    }

    return elements;
}

void AudioItemList::addDroppedPresets (const juce::OwnedArray<juce::XmlElement>& elements, OrboHistory* undoHistory)
{
    for (auto* element : elements)
    {
        // Opened once per element, so three dropped presets are three separate undo steps.
        if (undoHistory != nullptr)
            beginTransactionOn (*undoHistory, "load preset");

        // A file dropped twice would otherwise give two items one id.
        if (auto* item = createItemFromXml (undoHistory, element, XmlFlags::preset))
            item->renewId();
    }
}

int AudioItemList::chooseDropAction (DragPayload& payload)
{
    // A drag with the popup-menu button asks the user, and a dismissed menu returns 0, which
    // applyDropChoice ignores. Otherwise Alt decides between copy and move.
    if (payload.getDragModifiers().isPopupMenu())
    {
        juce::PopupMenu menu;
        fillDropMenu (menu);
        return showMenu (menu);
    }

    return HeldModifiers::isAltHeld() ? copyDropId : moveDropId;
}

void AudioItemList::loadDroppedItem (AudioItem& item, DragPayload& payload)
{
    applyDropChoice (chooseDropAction (payload), item, payload.getHistory());
}

void AudioItemList::fillDropMenu (juce::PopupMenu& menu)
{
    menu.addItem (moveDropId, "move");
    menu.addItem (copyDropId, "copy");
}

// The transaction is opened only inside a recognised choice, so a dismissed menu starts none.
void AudioItemList::applyDropChoice (int choice, AudioItem& item, OrboHistory* history)
{
    if (choice == copyDropId)
    {
        if (history != nullptr)
            beginTransactionOn (*history, "copy");

        item.duplicate (this, history);
    }
    else if (choice == moveDropId)
    {
        if (history != nullptr)
            beginTransactionOn (*history, "move");

        item.moveToList (this, -1, history);
    }
}

void AudioItemList::prepare (int newBlockSize, double newSampleRate)
{
    // Stored before the loop, because attachToList prepares items added later with these values.
    blockSize = newBlockSize;
    sampleRate = newSampleRate;

    for (int i = size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (getItem (i)))
            item->prepare (newBlockSize, newSampleRate);
}

void AudioItemList::releaseResources()
{
    for (int i = size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (getItem (i)))
            item->releaseResources();
}

void AudioItemList::setMutedForSelection (bool muted)
{
    // Works on its own copy of the array, so a change of selection caused by setMuted cannot
    // disturb the loop.
    const auto selected = getSelection().getItemArray();
    for (int i = selected.size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (selected.getUnchecked (i)))
            item->setMuted (muted);
}

void AudioItemList::setSoloedForSelection (bool soloed)
{
    const auto selected = getSelection().getItemArray();
    for (int i = selected.size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (selected.getUnchecked (i)))
            item->setSoloed (soloed);
}

void AudioItemList::setCurrentClient (AudioItemClient* client)
{
    currentClient = client;
    // Sent even when the selection stays the same, so whoever watches it also learns of the new
    // client.
    getSelection().sendChangeMessage();

    if (client != nullptr)
        if (auto* item = client->getItem(); item != nullptr && indexOf (item) >= 0)
            select (item);
}

AudioItemClient* AudioItemList::getCurrentClient() const
{
    return currentClient.get();
}

void AudioItemList::ensureMinimumItems()
{
    while (size() < minimumItemCount)
    {
        auto* item = createNewItem (nullptr);
        if (item == nullptr)
            return;

        const int before = size();
        item->moveToList (this, -1, nullptr);

        // A list that refuses its own default item would loop for ever.
        if (size() == before)
        {
            // The item is detached from any list before the deleter gets it, and deletion waits
            // until nothing holds it.
            item->moveToList (nullptr, -1, nullptr);
            DeferredDeleter::deleteWhenUnused (item);
            return;
        }
    }
}

void AudioItemList::copyItemsFrom (AudioItemList& source, juce::UndoManager* undoManager)
{
    for (auto* item : source.getAllItems())
        if (auto* audioItem = dynamic_cast<AudioItem*> (item))
            audioItem->duplicate (this, undoManager);
}

void AudioItemList::swapItemsWith (AudioItemList& other, juce::UndoManager* undoManager)
{
    if (&other == this)
        return;

    // Both arrays are taken before anything moves. Read after the first loop, the other list would
    // also contain this list's former items, and the second loop would bring them straight back.
    const auto theirs = other.getAllItems();
    const auto mine = getAllItems();

    for (int i = mine.size(); --i >= 0;)
        mine.getUnchecked (i)->moveToList (&other, -1, undoManager);

    for (auto* item : theirs)
        item->moveToList (this, -1, undoManager);
}

int AudioItemList::showMenu (juce::PopupMenu& menu)
{
    return menu.show();
}

void AudioItemList::setHistory (OrboHistory* newHistory)
{
    history = newHistory;
}

OrboHistory* AudioItemList::getHistory() const
{
    return history.get();
}
