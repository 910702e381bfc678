#include "HostModulationSource.h"
#include "ModulationTarget.h"
#include "SimpleParameter.h"

HostModulationSource::HostModulationSource (NamableObject* o)
    : ModulationSource (o)
{
    blockRate = true;
}

HostModulationSource::HostModulationSource (HostSlotOwner* slotOwnerToUse, int index)
    : slotOwner (slotOwnerToUse)
    , hostParameter (std::make_unique<SimpleParameter> ("parameter-" + juce::String (index), 0.0, 1.0, 0.0))
    , slotIndex (index)
{
    blockRate = true;
    hostParameter->addParameterListener (this);
    setId (idForSlot (index));
}

HostModulationSource::~HostModulationSource()
{
    if (hostParameter != nullptr)
        hostParameter->removeParameterListener (this);
}

juce::Uuid HostModulationSource::textParsedId (int index)
{
    return juce::Uuid ("hostparameter" + juce::String (index));
}

juce::Uuid HostModulationSource::idForSlot (int index)
{
    if (juce::isPositiveAndBelow (index, 10))
        return textParsedId (index);

    // The text parse keeps only the hex digits, so two-digit slots collapse onto one-digit ones.
    // These bytes carry a tag the parsed ids cannot have (their leading bytes are the digits).
    juce::uint8 raw[16] = {0x68, 0x6f, 0x73, 0x74, 0x73, 0x6c, 0x6f, 0x74, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto v = (juce::uint32)index;
    raw[12] = (juce::uint8) (v >> 24);
    raw[13] = (juce::uint8) (v >> 16);
    raw[14] = (juce::uint8) (v >> 8);
    raw[15] = (juce::uint8)v;
    return juce::Uuid (raw);
}

juce::String HostModulationSource::getName() const
{
    if (slotIndex < 0)
        return ModulationSource::getName();

    // Read from the target when asked: reports run on the host's thread too, where writing a
    // String that the message thread reads would race.
    for (int i = connections.size(); --i >= 0;)
        if (auto* t = connections.getUnchecked (i)->getTarget())
            return t->getName();

    return "--";
}

void HostModulationSource::connectionAdded (ModulationConnection* connection)
{
    if (connection == nullptr)
        return;

    if (auto* p = dynamic_cast<Parameter*> (connection->getTarget()))
        if (auto* slots = slotOwner.get())
            slots->bindSlot (slotIndex, *p);
}

void HostModulationSource::connectionRemoved (ModulationConnection*)
{
    if (auto* slots = slotOwner.get(); slots != nullptr && hostParameter != nullptr)
        slots->unbindSlot (slotIndex, *hostParameter);
}

ModulationConnection* HostModulationSource::createConnection (ModulationTarget* target, int targetIndex)
{
    return new HostModulationConnection (this, target, targetIndex);
}

void HostModulationSource::parameterChanged (Parameter& parameter, juce::UndoManager*)
{
    const auto v = (float)parameter.getNormalisedValue();
    for (int i = connections.size(); --i >= 0;)
        connections.getUnchecked (i)->value = v;
}

namespace
{
// The source whose report runs on this thread. The host and the editor report at the same time
// on their own threads; only the report's own echo on one thread is to be stopped.
thread_local const HostModulationSource* reportingOnThisThread = nullptr;
} // namespace

void HostModulationSource::report (const Parameter& target, float v)
{
    hostValue.store (v, std::memory_order_relaxed);

    // The slot's write below sets the same value again, whose report would come back here.
    if (reportingOnThisThread == this)
        return;

    if (auto* slots = slotOwner.get())
    {
        const juce::ScopedValueSetter<const HostModulationSource*> guard (reportingOnThisThread, this);
        slots->reportSlot (slotIndex, target, v);
    }
}

//==============================================================================
HostModulationConnection::HostModulationConnection (HostModulationSource* s, ModulationTarget* t, int index)
    : ModulationConnection (s, t, index)
{
    reportToHost();
}

void HostModulationConnection::dependantUpdate()
{
    reportToHost();
}

void HostModulationConnection::reportToHost()
{
    // Weak references: a binding in the trash may outlive its target and its source.
    auto* s = dynamic_cast<HostModulationSource*> (getSource());
    auto* p = dynamic_cast<Parameter*> (getTarget());
    if (s != nullptr && p != nullptr)
        s->report (*p, (float)p->getNormalisedValue());
}
