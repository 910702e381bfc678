/*
 * Keeps a context's change-listener registration in step with its weakly held list, and merges or
 * removes the source lists and factories of another context. Every switch of list goes through
 * listenTo, and setFrom empties this context before it copies the other in.
 */
#include "ModulationInfo.h"
#include "ModulationList.h"

ModulationInfo::~ModulationInfo()
{
    detachFrom (*this);
}

ModulationList* ModulationInfo::getModulationList() const
{
    return modulationList.get();
}

void ModulationInfo::listenTo (ModulationList* list)
{
    // The weak reference reads null once the old list is destroyed, so there is then nothing to
    // unregister from.
    if (auto* old = modulationList.get())
        old->removeChangeListener (this);

    modulationList = list;

    if (list != nullptr)
        list->addChangeListener (this);
}

void ModulationInfo::setModulationList (ModulationList* list)
{
    listenTo (list);
}

void ModulationInfo::copyFrom (ModulationInfo& other)
{
    listenTo (other.modulationList.get());

    // A copy of the other's arrays: other may be this context.
    const auto otherLists = other.sourceLists;
    const auto otherFactories = other.factories;
    sourceLists.addArray (otherLists);
    factories.addArray (otherFactories);

    contextChanged (other);
}

void ModulationInfo::detachFrom (ModulationInfo& other)
{
    listenTo (nullptr);

    // The loops below would remove entries from the very arrays they walk, so this case clears
    // them whole.
    if (&other == this)
    {
        sourceLists.clear();
        factories.clear();
        return;
    }

    for (auto* l : other.sourceLists)
        sourceLists.removeAllInstancesOf (l);

    for (auto* f : other.factories)
        factories.removeAllInstancesOf (f);
}

void ModulationInfo::setFrom (ModulationInfo& other)
{
    detachFrom (*this);
    copyFrom (other);
}
