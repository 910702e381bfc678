#include "AudioItem.h"
#include "AudioItemClient.h"
#include "AudioItemList.h"
#include "AudioItemRowStandIn.h"
#include "DragPayload.h"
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
    const auto registered = clients;
    clients.clearQuick();

    for (int i = registered.size(); --i >= 0;)
        registered.getUnchecked (i)->itemDeleted();
}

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
    setName (element->getStringAttribute ("name", getName()), false);
    setId (juce::Uuid (element->getStringAttribute ("id", getId().toString())));
    sendChangeMessage();
}

void AudioItem::listChanged (List* newList)
{
    const bool cameBack = std::exchange (returningFromTrash, false);

    if (List::isTrashList (newList))
    {
        releaseWhenTrashed();
        return; // the owning list stays, so undo can restore the selection there
    }

    owningList = dynamic_cast<AudioItemList*> (newList);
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
    if (List::isTrashList (getCurrentList()))
    {
        returningFromTrash = true;
        return;
    }

    if (List::isTrashList (newList))
    {
        wasSelectedWhenTrashed = isSelected();
        removeFromScene();
    }
}

juce::Component* AudioItem::createComponent()
{
    return new AudioItemRowStandIn (*this);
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
    auto* destination = targetList != nullptr ? targetList : owningList.get();
    if (destination == nullptr)
        return nullptr;

    juce::XmlElement element (getTagName());
    writeXml (&element, XmlFlags::preset);

    auto* copy = destination->createItemFromXml (undoManager, &element, XmlFlags::duplicate);
    if (copy != nullptr)
    {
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
    if (payload == nullptr)
        return;

    auto* history = payload->getHistory();
    if (history != nullptr)
        beginTransactionOn (*history, "replace " + getName());

    removeToTrash (history);

    // The earliest added matching item, read through the guarded reader: a refused document
    // counts as one that does not parse, and the item is replaced by a default one.
    std::unique_ptr<juce::XmlElement> element;
    const auto tagged = payload->getTaggedItems();
    for (int i = tagged.size(); --i >= 0;)
    {
        auto* t = tagged.getUnchecked (i);
        if (t != nullptr && t->isOfType (getTagName()))
        {
            element = GuardedReader::parseXml (t->getFile());
            break;
        }
    }

    if (auto* owner = owningList.get())
        if (auto* replacement = owner->createItemFromXml (nullptr, element.get(), XmlFlags::fullState))
            replacement->renewId(); // the dropped file's id may already be in use (a second drop of it)
}

void AudioItem::select (bool exclusive)
{
    auto* owner = owningList.get();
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

    if (auto* owner = owningList.get(); owner != nullptr && getCurrentList() == owner)
        owner->updateActive (this, false);
}

void AudioItem::addClient (AudioItemClient* client)
{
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

    owningList = newList;
    setMuteSoloSet (&newList->getMuteSoloSet());
    prepare (newList->getBlockSize(), newList->getSampleRate());
}

void AudioItem::setOwned (bool shouldBeOwned)
{
    owned = shouldBeOwned;
    sendChangeMessage();
}
