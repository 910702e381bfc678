#pragma once

#include "Orbolib/core/HostModulationSource.h"
#include "Orbolib/core/ModulationSourceList.h"
#include "Orbolib/core/TypedAudioItemList.h"

class OrboFrame;

/**
    The 64 host-automation sources, "host automation" in the modulation menu. Each source's own
    parameter holds its host slot while the source is unbound; a connection puts the connected
    parameter there instead.
*/
class HostModulationSources : public ModulationSourceList,
                              public TypedAudioItemList<HostModulationSource>,
                              public virtual SimpleNamableObject,
                              public HostSlotOwner
{
    ORBO_XMLABLE (HostModulationSources)

public:
    HostModulationSources (OrboFrame* frame, int count);

    /** The sources' own parameters leave the frame's host list while the frame lives. */
    ~HostModulationSources() override;

    juce::String getName() const override { return SimpleNamableObject::getName(); }
    using SimpleNamableObject::setName;
    juce::String getIconName() const override { return "automation"; }

    /** Grows to n sources; fewer are never asked for and are refused. */
    void setNumSources (int n);

    AudioItem* createNewItem (const juce::XmlElement*) override;

    int getNumSources() override { return getTypedItems().size(); }
    ModulationSource* getSource (int index) override { return getTypedItems()[index]; }
    HostModulationSource* getHostSource (int index) const { return getTypedItems()[index]; }

    OrboFrame* getFrame() const;
    int getParameterOffset() const { return parameterOffset; }

    /** The per-slice hook; host values come from the host, so there is nothing to do. */
    void processBlock() {}

    // HostSlotOwner
    void bindSlot (int index, Parameter& parameter) override;
    void unbindSlot (int index, Parameter& ownParameter) override;
    void reportSlot (int index, const Parameter& reported, float normalisedValue) override;

private:
    juce::WeakReference<OrboFrame> frame;
    int parameterOffset = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HostModulationSources)
};
