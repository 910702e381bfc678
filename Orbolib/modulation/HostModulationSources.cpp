/*
 * Adds host-automation sources to the frame's plugin parameter list and manages which parameter
 * their slots hold. A new source takes the next slot; binding puts a connected parameter there,
 * and unbinding puts the source's own one back. The frame is held weakly, so slot calls do nothing
 * once it is gone.
 */
#include "HostModulationSources.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/frame/OrboFrame.h"

HostModulationSources::HostModulationSources (OrboFrame* f, int count)
    : frame (f)
{
    setName ("host automation");
    setListName ("host automation");

    // Taken before the sources add their own parameters: with 10 already listed, source 0 gets
    // slot 10 and source 1 slot 11.
    if (f != nullptr)
        parameterOffset = f->getPluginParameters().getCount();

    setNumSources (count);
}

HostModulationSources::~HostModulationSources()
{
    auto* f = frame.get();
    if (f == nullptr)
        return;

    auto& list = f->getPluginParameters();
    const auto& sources = getTypedItems();
    for (int i = sources.size(); --i >= 0;)
    {
        auto* own = sources.getUnchecked (i)->getHostParameter();
        if (own == nullptr)
            continue;

        // A bound slot holds the connected parameter, so the source's own one goes back first for
        // the removal by name to find it.
        const auto index = sources.getUnchecked (i)->getSlotIndex();
        if (list.getParameter (index) != own)
            list.setParameter (index, own, false);

        list.removeParameter (own->getDisplayName(), false);
    }
}

OrboFrame* HostModulationSources::getFrame() const
{
    return frame.get();
}

AudioItem* HostModulationSources::createNewItem (const juce::XmlElement*)
{
    // The index counts the items already listed, so a source must join the list before the next is
    // created, or two would share a slot.
    return new HostModulationSource (this, parameterOffset + getTypedItems().size());
}

void HostModulationSources::setNumSources (int n)
{
    while (getTypedItems().size() < n)
    {
        auto* source = dynamic_cast<HostModulationSource*> (createNewItem (nullptr));
        if (source == nullptr)
            return;

        source->moveToList (this, -1, nullptr);

        if (auto* f = frame.get())
            f->getPluginParameters().addParameter (source->getHostParameter());
    }
}

void HostModulationSources::bindSlot (int index, Parameter& parameter)
{
    if (auto* f = frame.get())
    {
        f->getPluginParameters().setParameter (index, &parameter, false);
        f->sendParameterChange (index, (float)parameter.getNormalisedValue());
    }
}

void HostModulationSources::unbindSlot (int index, Parameter& ownParameter)
{
    if (auto* f = frame.get())
        f->getPluginParameters().setParameter (index, &ownParameter, false);
}

void HostModulationSources::reportSlot (int index, const Parameter& reported, float v)
{
    auto* f = frame.get();
    if (f == nullptr)
        return;

    auto* slot = f->getHostSlot (index);
    if (slot == nullptr)
        return;

    // The host's own write, or a slot that holds the reported parameter already at its value:
    // tell the host without writing it back through the float, which would round the value.
    if (slot->isApplyingWrite() || slot->getBoundParameter() == &reported)
        slot->sendValueChangedMessageToListeners (v);
    else
        slot->setValueNotifyingHost (v);
}
