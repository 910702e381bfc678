/*
 * Ties an owner to one item of a list and keeps both ends of the link in step: the weak pointer
 * here and the item's own array of clients. Loading, the menus and item creation lead to setItem,
 * which either records an undo action or goes straight to setItemNow, where the registrations move
 * and the notifications go out. The list and the item are held weakly, so methods fetch the
 * pointer and test it before use.
 */
#include "AudioItemClient.h"
#include "AudioItem.h"
#include "AudioItemClientItemChangeAction.h"
#include "AudioItemList.h"

AudioItemClient::AudioItemClient (AudioItemList& l, AudioItem* o)
    : list (&l)
    , owner (o)
{
}

AudioItemClient::~AudioItemClient()
{
    // The item's client array holds raw pointers, so it must lose this one before the object goes.
    if (auto* i = item.get())
        i->removeClient (this);
}

void AudioItemClient::writeXml (juce::XmlElement* element, int xmlFlags)
{
    auto* i = item.get();
    if (element == nullptr || i == nullptr)
        return;

    i->addToXml (element, xmlFlags);
    element->setAttribute ("refid", i->getId().toString());
}

void AudioItemClient::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    auto* l = list.get();
    if (element == nullptr || l == nullptr)
        return;

    AudioItem* found = nullptr;

    if (element->hasAttribute ("refid"))
    {
        found = l->findById (juce::Uuid (element->getStringAttribute ("refid")));

        // With other flags a match is only a fallback: an embedded element wins and becomes a
        // separate item, and found is used when no item was made from one.
        if (found != nullptr && (xmlFlags == XmlFlags::fullState || xmlFlags == XmlFlags::productPreset))
        {
            setItem (found, undoManager);
            return;
        }
    }

    AudioItem* candidate = nullptr;

    // The embedded element can carry the id of an item still in the list; without a fresh id
    // findById could meet two.
    if (auto* child = getItemElement (*element))
        if ((candidate = l->createItemFromXml (undoManager, child, xmlFlags)) != nullptr)
            candidate->renewId();

    // With neither a match nor a new item this passes null, so loading empties the reference.
    setItem (candidate != nullptr ? candidate : found, undoManager);
}

void AudioItemClient::setItem (AudioItem* newItem, juce::UndoManager* undoManager)
{
    if (newItem == item.get())
        return;

    if (undoManager != nullptr)
        undoManager->perform (new AudioItemClientItemChangeAction (*this, newItem));
    else
        setItemNow (newItem);
}

void AudioItemClient::setItemNow (AudioItem* newItem)
{
    auto* old = item.get();
    if (newItem == old)
        return;

    if (old != nullptr)
        old->removeClient (this);

    item = newItem;

    if (newItem != nullptr)
        newItem->addClient (this);

    // Runs before the listeners, since AudioItemClientTyped refreshes its cached pointer here and
    // a listener may ask for it.
    itemChanged();

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners[i])
            l->audioItemClientChanged (this, newItem);

    sendChangeMessage();
}

const juce::XmlElement* AudioItemClient::getItemElement (const juce::XmlElement& element) const
{
    for (auto* child : element.getChildIterator())
        if (!child->isTextElement())
            return child;

    return nullptr;
}

AudioItem* AudioItemClient::getItem() const
{
    return item.get();
}

AudioItemList* AudioItemClient::getList() const
{
    return list.get();
}

AudioItem* AudioItemClient::getOwner() const
{
    return owner.get();
}

void AudioItemClient::itemDeleted()
{
    // The item is still inside its destructor, where the weak pointer has not yet cleared itself,
    // so it is emptied by hand before itemChanged reads it.
    item = nullptr;
    itemChanged();
    sendChangeMessage();
}

void AudioItemClient::ensureItem()
{
    if (item.get() != nullptr)
        return;

    if (auto* l = list.get())
    {
        l->ensureMinimumItems();
        setItem (dynamic_cast<AudioItem*> (l->getItem (0)), nullptr);
    }
}

void AudioItemClient::selectItemInList()
{
    if (auto* l = list.get())
        l->setCurrentClient (this);
}

bool AudioItemClient::isOnlyClientOfItem() const
{
    auto* i = item.get();
    return i != nullptr && i->hasOnlyClient (this);
}

void AudioItemClient::fillMenu (juce::PopupMenu& menu, int idOffset)
{
    auto* l = list.get();
    const int count = l != nullptr ? l->size() : 0;
    auto* current = item.get();

    for (int i = count; --i >= 0;)
        if (auto* candidate = dynamic_cast<AudioItem*> (l->getItem (i)))
            menu.addItem (i + 1 + idOffset, candidate->getName(), true, candidate == current);

    menu.addSeparator();
    menu.addItem (count + 1 + idOffset, "none", true, current == nullptr);
    menu.addSeparator();
    menu.addItem (count + 2 + idOffset, "new");
}

// The list must have the size it had when fillMenu ran. With three items, 2 picks index 1, 4 is
// "none", 5 is "new" and 6 does nothing.
void AudioItemClient::applyMenuChoice (int result, juce::UndoManager* undoManager)
{
    auto* l = list.get();
    if (l == nullptr || result <= 0)
        return;

    const int count = l->size();

    if (result <= count)
    {
        if (auto* chosen = dynamic_cast<AudioItem*> (l->getItem (result - 1)))
            setItem (chosen, undoManager);
    }
    else if (result == count + 1)
    {
        setItem (nullptr, undoManager);
    }
    else if (result == count + 2)
    {
        if (auto* made = l->createItemFromXml (undoManager, nullptr, XmlFlags::fullState))
            setItem (made, undoManager);
    }
}

void AudioItemClient::chooseFromMenu (juce::UndoManager* undoManager)
{
    juce::PopupMenu menu;
    fillMenu (menu, 0);
    applyMenuChoice (showMenu (menu), undoManager);
}

void AudioItemClient::createNewItem (juce::UndoManager* undoManager)
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    if (auto* made = l->createNewItem (nullptr))
    {
        // Both steps go to the undo manager in this order, so undoing them first releases the
        // reference and then takes the item out of the list.
        made->moveToList (l, -1, undoManager);
        setItem (made, undoManager);
    }
}

int AudioItemClient::showMenu (juce::PopupMenu& menu)
{
    return menu.show();
}
