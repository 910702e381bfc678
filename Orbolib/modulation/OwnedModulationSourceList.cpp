#include "OwnedModulationSourceList.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"

OwnedModulationSourceList::OwnedModulationSourceList (juce::ChangeBroadcaster* o)
    : owner (o)
{
}

OwnedModulationSourceList::~OwnedModulationSourceList()
{
    const auto& sources = getTypedItems();
    for (int i = sources.size(); --i >= 0;)
        sources.getUnchecked (i)->closeQuickEditorWindows();
}

void OwnedModulationSourceList::addItem (ListItem* item, int index)
{
    TypedAudioItemList<ModulationSource>::addItem (item, index);

    if (auto* o = owner)
        o->sendChangeMessage();
}

void OwnedModulationSourceList::removeItem (ListItem* item)
{
    TypedAudioItemList<ModulationSource>::removeItem (item);

    if (auto* o = owner)
        o->sendChangeMessage();
}

ModulationSource* OwnedModulationSourceList::createDefaultSource (juce::Component* component)
{
    auto* source = dynamic_cast<ModulationSource*> (createNewItem (nullptr));
    if (source != nullptr)
    {
        auto* history = findHistory (component);
        source->moveToList (this, -1, history != nullptr ? history : getHistory());
    }

    return source;
}

ModulationSource* OwnedModulationSourceList::createSourceFromXml (const juce::XmlElement* element,
                                                                  juce::UndoManager* um)
{
    if (element == nullptr)
        return nullptr;

    getMuteSoloSet().handleAsyncUpdate();
    return dynamic_cast<ModulationSource*> (
        createItemFromXml (dynamic_cast<OrboHistory*> (um), element, XmlFlags::preset));
}

void OwnedModulationSourceList::prepareBuffers (int numSamples)
{
    const auto& sources = getTypedItems();
    for (int i = sources.size(); --i >= 0;)
        sources.getUnchecked (i)->prepareBuffers (numSamples);
}
