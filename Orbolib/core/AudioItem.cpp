/*
 * Ties an item to its owning list, its clients and the trash. The owning list is remembered apart
 * from the current one and survives a move to the trash, so select and setActive compare the two
 * before touching the list. A move calls listWillChange first, which records the selection or the
 * return, and listChanged afterwards, which acts on it. Duplicating and replacing both go through
 * XML, which carries the id, so the new item gets a fresh one. Loops that call clients walk a copy
 * of the client list.
 */
#include "AudioItem.h"
#include "AudioItemClient.h"
#include "AudioItemList.h"
#include "DragPayload.h"
#include "ErrorAlert.h"
#include "GuardedReader.h"
#include "HistorySource.h"
#include "OrboHistory.h"
#include "TaggedItemBase.h"

#include <utility>

AudioItem::AudioItem()
{
    locked.setIconName ("lock");
}

AudioItem::~AudioItem()
{
    // The member list is emptied before the calls, so a client that unregisters in itemDeleted
    // does not disturb the walk.
    const auto registered = clients;
    clients.clearQuick();

    for (int i = registered.size(); --i >= 0;)
        registered.getUnchecked (i)->itemDeleted();
}

// Does nothing here; attachToList calls it with the list's block size and sample rate.
void AudioItem::prepare (int, double) {}

void AudioItem::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    MuteSoloItem::writeXml (element, xmlFlags);
    element->setAttribute ("name", getName());
    element->setAttribute ("id", getId().toString());
}

void AudioItem::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    if (element == nullptr)
        return;

    MuteSoloItem::readXml (element, xmlFlags, undoManager);
    // A missing name or id attribute leaves the current value in place.
    setName (element->getStringAttribute ("name", getName()), false);
    setId (juce::Uuid (element->getStringAttribute ("id", getId().toString())));
    sendChangeMessage();
}

void AudioItem::listChanged (List* newList)
{
    // Reset on every arrival, so a return is acted on once and a later ordinary move does not
    // select the item again.
    const bool cameBack = std::exchange (returningFromTrash, false);

    if (List::isTrashList (newList))
    {
        releaseWhenTrashed();
        return; // the owning list stays, so undo can restore the selection there
    }

    owningList = dynamic_cast<AudioItemList*> (newList);
    // The clients are pointed at this item again after any move outside the trash, once owningList
    // is up to date.
    reattachClients();

    // Done on arrival rather than before the move, so the list's selection never holds an
    // item that is not in the list.
    if (cameBack && owningList != nullptr)
    {
        showIfPending();

        if (wasSelectedWhenTrashed)
            select (true);
    }
}

void AudioItem::listWillChange (List* newList, juce::UndoManager*)
{
    // Leaving the trash is tested first; the selection state saved on the way in must stay
    // untouched until listChanged uses it.
    if (List::isTrashList (getCurrentList()))
    {
        returningFromTrash = true;
        return;
    }

    if (List::isTrashList (newList))
    {
        // Read while the item is still in its list, since the selection can't be asked once it has
        // moved.
        wasSelectedWhenTrashed = isSelected();
        removeFromScene();
    }
}

namespace
{
AudioItem::ComponentFactory& componentFactory()
{
    static AudioItem::ComponentFactory factory = nullptr;
    return factory;
}
} // namespace

void AudioItem::setComponentFactory (ComponentFactory factory)
{
    componentFactory() = factory;
}

juce::Component* AudioItem::createComponent()
{
    auto installed = componentFactory();
    // Null without an installed factory, so callers must cope with having no component.
    return installed != nullptr ? installed (*this) : nullptr;
}

List* AudioItem::getList() const
{
    return owningList.get();
}

AudioItemList* AudioItem::getOwningList() const
{
    return owningList.get();
}

void AudioItem::detachClients (juce::UndoManager* undoManager)
{
    // setItem may add or remove clients of this item, which would upset a walk over the member
    // list.
    const auto registered = clients;
    for (int i = registered.size(); --i >= 0;)
        registered.getUnchecked (i)->setItem (nullptr, undoManager);
}

void AudioItem::reattachClients()
{
    const auto registered = clients;
    for (int i = registered.size(); --i >= 0;)
        registered.getUnchecked (i)->setItem (this, nullptr);
}

std::unique_ptr<Preset> AudioItem::createPreset (PresetListBase*, int xmlFlags)
{
    auto preset = std::make_unique<Preset> (*createXml());
    writeXml (preset.get(), xmlFlags);
    return preset;
}

bool AudioItem::canHandleTaggedItem (TaggedItemBase& item)
{
    return item.isOfType (getTypeName());
}

AudioItem* AudioItem::duplicate (AudioItemList* targetList, juce::UndoManager* undoManager)
{
    // Without a target the copy goes to the owning list, even while this item is in the trash;
    // with neither, the result is null.
    auto* destination = targetList != nullptr ? targetList : owningList.get();
    if (destination == nullptr)
        return nullptr;

    juce::XmlElement element (getTagName());
    writeXml (&element, XmlFlags::preset);

    auto* copy = destination->createItemFromXml (undoManager, &element, XmlFlags::duplicate);
    if (copy != nullptr)
    {
        // The XML brought the original's id and name along; a copy of "Kick" becomes "Kick copy"
        // with an id of its own.
        copy->renewId();
        copy->setName (copy->getName() + " copy");
    }

    return copy;
}

bool AudioItem::isInterestedInDrag (DragPayload* payload)
{
    if (payload == nullptr)
        return false;

    for (auto* tagged : payload->getTaggedItems())
        if (tagged != nullptr && tagged->isOfType (getTagName()))
            return true;

    return false;
}

void AudioItem::replaceFromDrop (int, int, DragPayload* payload)
{
    juce::String error;
    auto element = readDroppedPreset (payload, &error);

    // No matching file leaves the error empty and is passed over silently; a matching file that
    // fails to parse is shown. Either way this item stays where it is.
    if (element == nullptr)
    {
        if (error.isNotEmpty())
            ErrorAlert::show (error);
        return;
    }

    // The payload can't be null here, as a null one gives no element.
    replaceWith (*element, payload->getHistory());
}

std::unique_ptr<juce::XmlElement> AudioItem::readDroppedPreset (DragPayload* payload, juce::String* error) const
{
    if (payload == nullptr)
        return nullptr;

    const auto tagged = payload->getTaggedItems();
    // The last matching file decides: with matches at 0 and 2, file 2 is read, and if it fails,
    // file 0 is not tried.
    for (int i = tagged.size(); --i >= 0;)
    {
        auto* t = tagged.getUnchecked (i);
        if (t == nullptr || !t->isOfType (getTagName()))
            continue;

        // Outside input: a refused document counts as one that does not parse.
        juce::String reason;
        auto element = GuardedReader::parseXml (t->getFile(), &reason);

        if (element == nullptr && error != nullptr)
            *error = "could not read: " + t->getFile().getFullPathName() + " (" + reason + ")";

        return element;
    }

    return nullptr;
}

void AudioItem::replaceWith (const juce::XmlElement& element, OrboHistory* history)
{
    // Held across the move, which may let the last outside reference go.
    juce::WeakReference<AudioItemList> owner (owningList.get());

    if (history != nullptr)
        beginTransactionOn (*history, "replace " + getName());

    // This object may be deleted by the call, so the code after it uses only locals and
    // parameters. The name for the transaction was read beforehand.
    removeToTrash (history);

    // Made in the history, so one undo takes the new item away and brings the old one back.
    if (auto* target = owner.get())
        if (auto* replacement = target->createItemFromXml (history, &element, XmlFlags::fullState))
            replacement->renewId(); // the dropped file's id may already be in use (a second drop of it)
}

void AudioItem::select (bool exclusive)
{
    auto* owner = owningList.get();
    // A trashed item still has an owning list but is not in it, and must not enter its selection.
    if (owner == nullptr || getCurrentList() != owner)
        return;

    auto& selection = owner->getSelection();
    auto* self = static_cast<ListItem*> (this);

    if (exclusive)
        selection.selectOnly (self);
    else if (!selection.isSelected (self))
        selection.addToSelection (self);
}

void AudioItem::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;

    // An item outside its owning list just stores the flag; the list is not told.
    if (auto* owner = owningList.get(); owner != nullptr && getCurrentList() == owner)
        owner->updateActive (this, false);
}

void AudioItem::addClient (AudioItemClient* client)
{
    // Adding a client twice lists it once, but the change message is sent each time.
    clients.addIfNotAlreadyThere (client);
    sendChangeMessage();
}

void AudioItem::removeClient (AudioItemClient* client)
{
    clients.removeAllInstancesOf (client);
    sendChangeMessage();
}

bool AudioItem::hasOnlyClient (const AudioItemClient* client) const
{
    return clients.size() == 1 && clients.getFirst() == client;
}

void AudioItem::attachToList (AudioItemList* newList)
{
    if (newList == nullptr)
        return;

    // The list and the mute/solo set are in place before prepare runs, so an override can rely on
    // both. A null list was turned away above and leaves the earlier attachment as it was.
    owningList = newList;
    setMuteSoloSet (&newList->getMuteSoloSet());
    prepare (newList->getBlockSize(), newList->getSampleRate());
}

void AudioItem::setOwned (bool shouldBeOwned)
{
    owned = shouldBeOwned;
    sendChangeMessage();
}
