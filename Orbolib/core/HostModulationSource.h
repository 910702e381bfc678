#pragma once

#include "ModulationConnection.h"
#include "ModulationSource.h"
#include "ParameterListener.h"

#include <atomic>
#include <memory>

class Parameter;
class SimpleParameter;

/** What a host source needs of the host: its slots of the frame's host parameter list. */
class HostSlotOwner
{
public:
    virtual ~HostSlotOwner() = default;

    /** The slot's parameter becomes the given one (nothing is deleted) and the host learns its value. */
    virtual void bindSlot (int index, Parameter& parameter) = 0;

    /** The slot takes the source's own parameter back; no value is sent. */
    virtual void unbindSlot (int index, Parameter& ownParameter) = 0;

    /** The host is told the reported parameter's normalised value. A slot that holds another
        parameter (a binding being made) takes the value too; one holding the reported parameter
        is not written back, as its float would round the parameter's own value. */
    virtual void reportSlot (int index, const Parameter& reported, float normalisedValue) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (HostSlotOwner)
};

/**
    A source driven by one host-automatable parameter. It is block-rate: its value reaches its
    connections as their held value, and it has no per-block work of its own. While connected, its
    host slot holds the connected parameter itself, so the host reads and writes that one.
*/
class HostModulationSource : public ModulationSource, public ParameterListener
{
    ORBO_XMLABLE (HostModulationSource)

public:
    /** A source without a host slot. */
    explicit HostModulationSource (NamableObject* owner = nullptr);

    /** The source of host slot index, with its own parameter "parameter-" + index and fixed id. */
    HostModulationSource (HostSlotOwner* slotOwner, int index);
    ~HostModulationSource() override;

    /** The fixed identity of slot index: the text-parsed one for 0 .. 9 (those share none), for
        every other slot one derived from the index, distinct from all others. */
    static juce::Uuid idForSlot (int index);

    /** The identity slots 0 .. 9 keep (and that older states stored for every slot). */
    static juce::Uuid textParsedId (int index);

    /** The bound parameter's name while connected, else "--" (for a slot's source). Message thread. */
    juce::String getName() const override;
    juce::String getIconName() const override { return "automation"; }
    juce::String getBaseTypeName() const override { return "hostparameter"; }

    void connectionAdded (ModulationConnection* connection) override;
    void connectionRemoved (ModulationConnection* connection) override;

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override;
    ModulationSourceRenderer* createRenderer() override { return nullptr; }

    void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) override;

    /** A connection reports its target's value: stored and sent to the host, on whichever
        thread set the value (the host's or the message thread). */
    void report (const Parameter& target, float normalisedValue);

    int getSlotIndex() const { return slotIndex; }
    float getHostValue() const { return hostValue.load (std::memory_order_relaxed); }
    SimpleParameter* getHostParameter() const { return hostParameter.get(); }

private:
    juce::WeakReference<HostSlotOwner> slotOwner;
    std::unique_ptr<SimpleParameter> hostParameter;
    std::atomic<float> hostValue{0.0f};
    int slotIndex = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HostModulationSource)
};

/** The record of a host binding; it carries no per-sample modulation. */
class HostModulationConnection : public ModulationConnection
{
public:
    HostModulationConnection (HostModulationSource* source, ModulationTarget* target, int targetIndex);

    /** The target's value changed: the report. */
    void dependantUpdate() override;

    /** Depth, lag or flag changes do not re-evaluate a binding. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    void reportToHost();
};
