/*
 * Keeps each item's flags and its set's member arrays in step. A flag change that goes through,
 * and each join or leave, runs the set's handleAsyncUpdate directly on the calling thread, which
 * writes the audible flags back into the members. The set is held weakly, so it is looked up and
 * checked before use.
 */
#include "MuteSoloItem.h"
#include "MuteSoloSet.h"

MuteSoloItem::MuteSoloItem (MuteSoloSet* s)
{
    setMuteSoloSet (s);
}

MuteSoloItem::~MuteSoloItem()
{
    if (auto* s = set.get())
    {
        s->items.removeAllInstancesOf (this);
        s->soloedItems.removeAllInstancesOf (this);
        s->handleAsyncUpdate();
    }
}

void MuteSoloItem::recomputeSet()
{
    if (auto* s = set.get())
        s->handleAsyncUpdate();
}

void MuteSoloItem::setMuted (bool shouldBeMuted)
{
    if (muted == shouldBeMuted)
        return;

    muted = shouldBeMuted;
    recomputeSet();
    sendChangeMessage();
}

void MuteSoloItem::setSoloed (bool shouldBeSoloed)
{
    if (auto* s = set.get(); shouldBeSoloed && s != nullptr && s->exclusiveSolo)
    {
        // Loops over a copy, because applySoloed recomputes the set and calls out to listeners,
        // which may change the member array.
        const auto members = s->items;
        for (int i = members.size(); --i >= 0;)
            members.getUnchecked (i)->applySoloed (false);
    }

    applySoloed (shouldBeSoloed);
}

void MuteSoloItem::applySoloed (bool shouldBeSoloed)
{
    auto* s = set.get();
    const bool exclusive = s != nullptr && s->exclusiveSolo;

    // In an exclusive set an unchanged flag still recomputes and notifies: soloing one of three
    // members recomputes four times.
    if (soloed == shouldBeSoloed && !exclusive)
        return;

    soloed = shouldBeSoloed;
    recomputeSet();
    sendChangeMessage();
}

void MuteSoloItem::setMuteSoloSet (MuteSoloSet* newSet)
{
    if (auto* old = set.get())
    {
        old->items.removeAllInstancesOf (this);
        old->soloedItems.removeAllInstancesOf (this);
        // Cleared before the recomputation, so callbacks already see the item without a set. Its
        // audible flag keeps the last value, as only members are visited.
        set = nullptr;
        old->handleAsyncUpdate();
        sendChangeMessage();
    }

    if (newSet == nullptr)
        return;

    set = newSet;
    newSet->items.add (this);
    newSet->handleAsyncUpdate();
    sendChangeMessage();
}

MuteSoloSet* MuteSoloItem::getMuteSoloSet() const
{
    return set.get();
}

void MuteSoloItem::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    setSoloed (element->getBoolAttribute ("soloed", false));
    setMuted (element->getBoolAttribute ("muted", false));
}

void MuteSoloItem::writeXml (juce::XmlElement* element, int)
{
    if (element == nullptr)
        return;

    element->setAttribute ("muted", muted ? 1 : 0);
    element->setAttribute ("soloed", soloed ? 1 : 0);
}
