/*
 * Keeps a bus's sends matched to the mixer busses and guards the list against the render.
 * Attaching and a full restore both add a send for each bus that lacks one, while addSendTo and
 * removeSendsTo handle single busses. The overrides that change items or active sends take the
 * render lock around the base call. Name and selection changes are passed on to the target busses'
 * receivers, which are told to refresh.
 */
#include "Sends.h"
#include "Bus.h"
#include "BusList.h"

Sends::Sends (Bus* owningBus)
    : owner (owningBus)
{
}

Sends::~Sends()
{
    // Leaves the registry while this object is still whole and its weak references still resolve.
    registerWithBusList (false);
    masterReference.clear();
}

// Prefers the bus list of the owning bus and falls back to the attached one. Null means neither
// exists, and the callers then change the list without a lock.
juce::CriticalSection* Sends::getRenderLock() const
{
    if (owner != nullptr)
        if (auto* list = owner->getBusList())
            return &list->getCallbackLock();

    if (auto* list = busList.get())
        return &list->getCallbackLock();

    return nullptr;
}

void Sends::setBusList (BusList* list, juce::UndoManager* undoManager)
{
    // Stored before the loop because createNewItem returns null without a bus list. A null list
    // only detaches: sends already held stay.
    busList = list;
    if (list == nullptr)
        return;

    for (auto* bus : list->getTypedItems())
    {
        // Makes a repeated call harmless: busses that already have a send get no second one.
        if (hasSendTo (bus))
            continue;

        if (auto* send = dynamic_cast<Send*> (createItemFromXml (nullptr, nullptr, XmlFlags::fullState)))
            send->getTarget().setItem (bus, undoManager);
    }
}

void Sends::registerWithBusList (bool add)
{
    if (auto* list = busList.get())
        list->registerSends (this, add);
}

bool Sends::hasSendTo (const Bus* bus) const
{
    for (auto* s : getTypedItems())
        if (s->getTargetBus() == bus)
            return true;

    return false;
}

void Sends::addSendTo (Bus* bus, juce::UndoManager* undoManager)
{
    if (!isAttached())
        return;

    if (auto* send = createNewItem (nullptr))
    {
        // The target is set before the send joins the list, so it does not appear there without a
        // bus.
        send->getTarget().setItem (bus, undoManager);
        send->moveToList (this, -1, undoManager);
    }
}

void Sends::removeSendsTo (Bus* bus, juce::UndoManager* undoManager)
{
    // Works on a copy, since trashing a send may take it out of the list being walked.
    const auto current = getTypedItems();
    for (int i = current.size(); --i >= 0;)
        if (current.getUnchecked (i)->getTargetBus() == bus)
            current.getUnchecked (i)->removeToTrash (undoManager);
}

void Sends::notifyReceivers()
{
    for (auto* s : getTypedItems())
        if (auto* t = s->getTargetBus())
            t->getReceivers().sendChangeMessage();
}

void Sends::setSourceName (const juce::String& newSourceName)
{
    sourceName = newSourceName;
    notifyReceivers();
}

void Sends::setSourceSelectedAndName (bool selected, const juce::String& newName)
{
    sourceSelected = selected;
    setName (newName);
    notifyReceivers();
}

Send* Sends::createNewItem (const juce::XmlElement*)
{
    auto* list = busList.get();
    return list != nullptr ? new Send (*list, nullptr, this) : nullptr;
}

void Sends::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    // A preset or a duplicate keeps the sends of the list it lands in.
    if (xmlFlags != XmlFlags::fullState)
        return;

    AudioItemList::readXml (element, XmlFlags::fullState, undoManager);

    auto* list = busList.get();
    // Compares counts before searching: with 3 restored sends and 4 busses the loop below looks
    // for the bus left out, with 4 of each it is skipped.
    if (list == nullptr || size() >= list->size())
        return;

    const auto& busses = list->getTypedItems();
    for (int i = busses.size(); --i >= 0;)
    {
        auto* bus = busses.getUnchecked (i);
        if (hasSendTo (bus))
            continue;

        if (auto* send = dynamic_cast<Send*> (createItemFromXml (nullptr, nullptr, XmlFlags::fullState)))
            send->getTarget().setItem (bus, undoManager);
    }
}

void Sends::writeXml (juce::XmlElement* element, int xmlFlags)
{
    TypedAudioItemList<Send>::writeXml (element, xmlFlags);
}

void Sends::addItem (ListItem* item, int index)
{
    // The lock is a juce::CriticalSection, which its owning thread may enter again, so a caller
    // that already holds it does not deadlock here.
    if (auto* renderLock = getRenderLock())
    {
        const juce::ScopedLock sl (*renderLock);
        TypedAudioItemList<Send>::addItem (item, index);
        return;
    }

    TypedAudioItemList<Send>::addItem (item, index);
}

void Sends::removeItem (ListItem* item)
{
    if (auto* renderLock = getRenderLock())
    {
        const juce::ScopedLock sl (*renderLock);
        TypedAudioItemList<Send>::removeItem (item);
        return;
    }

    TypedAudioItemList<Send>::removeItem (item);
}

void Sends::updateActive (AudioItem* item, bool remove)
{
    // Muting or a gain reaching 0 can change the active sends during playback, so this takes the
    // same lock as adding and removing.
    if (auto* renderLock = getRenderLock())
    {
        const juce::ScopedLock sl (*renderLock);
        TypedAudioItemList<Send>::updateActive (item, remove);
        return;
    }

    TypedAudioItemList<Send>::updateActive (item, remove);
}

void Sends::setActiveItems (const juce::Array<MuteSoloItem*>& audibleItems)
{
    if (auto* renderLock = getRenderLock())
    {
        const juce::ScopedLock sl (*renderLock);
        TypedAudioItemList<Send>::setActiveItems (audibleItems);
        return;
    }

    TypedAudioItemList<Send>::setActiveItems (audibleItems);
}
