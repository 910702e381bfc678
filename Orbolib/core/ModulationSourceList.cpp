/*
 * Gathers modulation sources from connections or source lists, finds them by id and turns a list
 * into menu entries. A menu id carries only the list and source index, which
 * ModulationTarget::handleModulationMenuResult decodes to connect or disconnect the source. Lists
 * that own no sources inherit a creation method that returns null.
 */
#include "ModulationSourceList.h"
#include "MenuIcons.h"
#include "ModulationConnection.h"
#include "ModulationSource.h"
#include "ModulationTarget.h"

juce::Array<ModulationSource*> ModulationConnectionSource::getSources()
{
    juce::Array<ModulationSource*> sources;
    const auto all = getConnections();

    for (int i = all.size(); --i >= 0;)
        if (auto* s = all.getUnchecked (i)->getSource(); s != nullptr && !s->isFixed())
            sources.addIfNotAlreadyThere (s);

    return sources;
}

std::unique_ptr<juce::Drawable> ModulationSourceFactory::getIcon()
{
    return MenuIcons::create (getIconName(), false);
}

ModulationSourceList::~ModulationSourceList() = default;

// Null entries are dropped, so a position in the result can be lower than the index getSource
// takes.
juce::Array<ModulationSource*> ModulationSourceList::getSources()
{
    juce::Array<ModulationSource*> sources;
    const int n = getNumSources();

    for (int i = 0; i < n; ++i)
        if (auto* s = getSource (i))
            sources.add (s);

    return sources;
}

ModulationSource* ModulationSourceList::findSourceById (const juce::String& id)
{
    for (int i = getNumSources(); --i >= 0;)
        if (auto* s = getSource (i); s != nullptr && s->matchesId (id))
            return s;

    return nullptr;
}

void ModulationSourceList::addSourcesToMenu (juce::PopupMenu& menu, int listIndex, ModulationTarget* target,
                                             int targetIndex)
{
    using Ids = ModulationTarget::MenuIds;
    if (target == nullptr || listIndex < 0 || listIndex >= Ids::maxLists)
        return;

    for (int b = 0; b < juce::jmin (getNumSources(), Ids::maxSourcesPerList); ++b)
    {
        auto* source = getSource (b);
        if (source == nullptr)
            continue;

        // List 1, source 5 gives 205, read back as 205 / 100 - 1 and 205 % 100. The highest id,
        // 999, stays below the factory ids. Skipped null sources still use up their index.
        const int id = (listIndex + 1) * Ids::listStep + b;

        // Both branches use the same id, because connectFromMenu looks the connection up again to
        // choose between removing and adding.
        if (target->findConnection (source, targetIndex) != nullptr)
        {
            juce::PopupMenu connected;
            connected.addItem (id, "remove connection", true, false, MenuIcons::create ("delete"));
            menu.addSubMenu (source->getName(), connected, true, MenuIcons::create ("star"));
        }
        else
        {
            const bool allowed = target->listIfCanConnect (source) != nullptr;
            menu.addItem (id, source->getName(), allowed, false, MenuIcons::create ("star"));
        }
    }
}

ModulationSource* ModulationSourceList::createSourceFromXml (const juce::XmlElement*, juce::UndoManager*)
{
    return nullptr;
}
