#pragma once

#include "FlexibleEnvelope.h"
#include "OwnedModulationSourceList.h"

#include "Orbolib/core/ModulationInfo.h"

/**
    The instrument's envelopes. Beyond an owned source list it gives every envelope its modulation
    context, and once per slice and on every note it drives the mono renderers of the envelopes
    that feed mono connections.
*/
class EnvelopeList : public OwnedModulationSourceList, public ModulationInfo
{
    ORBO_XMLABLE (EnvelopeList)

public:
    explicit EnvelopeList (juce::ChangeBroadcaster* owner = nullptr);
    ~EnvelopeList() override;

    /** A new envelope with a copy of the list's context, owned by the caller. */
    AudioItem* createNewItem (const juce::XmlElement* element) override;

    void addItem (ListItem* item, int index) override;

    /** Only "flexibleenvelope" elements make a source here. */
    ModulationSource* createSourceFromXml (const juce::XmlElement* element, juce::UndoManager* um) override;

    juce::String getIconName() const override { return "envelope"; }
    using OwnedModulationSourceList::getIconName;
    juce::String getNewSourceName() { return "envelope"; }

    /**
        Renders the mono curve of every active envelope with mono connections into its own buffer,
        then runs its connections for the block. Audio thread, under the processing lock.
    */
    void processBlock (int numSamples);

    /** Restarts every mono envelope. Audio thread. */
    void triggerMonoEnvelopes();

    /** Releases every mono envelope. Audio thread. */
    void releaseMonoEnvelopes();

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    using ModulationInfo::copyFrom;
    using XmlAble::copyFrom;

private:
    void takeContext (FlexibleEnvelope& envelope);

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnvelopeList)
};
