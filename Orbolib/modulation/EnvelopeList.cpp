/*
 * Owns the envelopes and drives their mono renderers. Every envelope that is created or added here
 * first receives a copy of the list's modulation context. The block, trigger and release methods
 * walk the active items with the same filter, so an envelope without mono connections costs
 * nothing there.
 */
#include "EnvelopeList.h"

EnvelopeList::EnvelopeList (juce::ChangeBroadcaster* listOwner)
    : OwnedModulationSourceList (listOwner)
{
    setName ("envelopes");
    setListName ("envelopes");
}

EnvelopeList::~EnvelopeList() = default;

void EnvelopeList::takeContext (FlexibleEnvelope& envelope)
{
    envelope.setFrom (*this);
}

// The new envelope is not yet in the list; it gets its context now so that it is usable before
// addItem() is called.
AudioItem* EnvelopeList::createNewItem (const juce::XmlElement*)
{
    auto* envelope = new FlexibleEnvelope (this);
    takeContext (*envelope);
    return envelope;
}

void EnvelopeList::addItem (ListItem* item, int index)
{
    // The context is handed over before the base class inserts the item, so an envelope that came
    // from elsewhere does not enter the list with a foreign context.
    if (auto* envelope = dynamic_cast<FlexibleEnvelope*> (item))
        takeContext (*envelope);

    OwnedModulationSourceList::addItem (item, index);
}

ModulationSource* EnvelopeList::createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um)
{
    if (element == nullptr || !element->hasTagName (FlexibleEnvelope::getXmlClassName().toLowerCase()))
        return nullptr;

    return OwnedModulationSourceList::createSourceFromXml (element, um);
}

void EnvelopeList::processBlock (int numSamples)
{
    const auto& active = getActiveItems();
    for (int i = active.size(); --i >= 0;)
        if (auto* envelope = dynamic_cast<FlexibleEnvelope*> (active.getUnchecked (i)))
            if (!envelope->getMonoConnections().isEmpty())
            {
                envelope->getMonoRenderer().render (numSamples, 0, nullptr);

                // Right after the render: the lags of mono connections run on what it wrote.
                envelope->processConnections (numSamples);
            }
}

void EnvelopeList::triggerMonoEnvelopes()
{
    const auto& active = getActiveItems();
    for (int i = active.size(); --i >= 0;)
        if (auto* envelope = dynamic_cast<FlexibleEnvelope*> (active.getUnchecked (i)))
            if (!envelope->getMonoConnections().isEmpty())
                envelope->getMonoRenderer().start();
}

void EnvelopeList::releaseMonoEnvelopes()
{
    const auto& active = getActiveItems();
    for (int i = active.size(); --i >= 0;)
        if (auto* envelope = dynamic_cast<FlexibleEnvelope*> (active.getUnchecked (i)))
            if (!envelope->getMonoConnections().isEmpty())
                envelope->getMonoRenderer().release();
}
