/*
 * Turns the index a MIDI source delivers into a held value, keeping a float copy of its own map
 * for that. The audio side calls setIndex under the source's lock, and map edits reach mapChanged,
 * which refreshes the copy and the held value under the same lock. Saving, restoring and deleting
 * extend the base connection with the map and with trashing a controller source left without
 * connections.
 */
#include "MidiModulationConnection.h"
#include "ClassicMidiModulationSources.h"
#include "MidiModulationConnectionGUI.h"
#include "MidiModulationNode.h"
#include "NodeDeleteMenu.h"

#include "Orbolib/core/HistorySource.h"

#include "Orbolib/core/List.h"

MidiModulationConnection::MidiModulationConnection (MidiModulationNode* s, ModulationTarget* t, int n)
    : ModulationConnection (s, t, 0)
    , map (std::make_unique<VeloMap> ("map", juce::jmax (1, n), 1.0))
    , entryCount (juce::jmax (1, n))
{
    mappedValues.calloc ((size_t)entryCount);
    setMap (map.get());
    // Starts switched off, so a new connection takes its values from the source's table.
    map->setMode (VeloMap::disabledMode);
    map->getLoop().addLoopListener (this);
}

// The base classes outlive the map member, so the client lets go of the map here while it still
// exists.
MidiModulationConnection::~MidiModulationConnection()
{
    map->getLoop().removeLoopListener (this);
    setMap (nullptr);
}

float MidiModulationConnection::valueFor (int index) const
{
    // An index outside the table uses its nearest end: with 128 entries, 200 reads entry 127 and
    // -1 reads entry 0. The constructor's minimum of one entry keeps the range valid.
    index = juce::jlimit (0, entryCount - 1, index);
    if (ownMapOn)
        return mappedValues[index];

    if (auto* node = dynamic_cast<MidiModulationNode*> (getSource()))
        return (float)node->getTableValue (index);

    return 0.0f;
}

void MidiModulationConnection::setIndex (int index)
{
    currentIndex = index;
    value = valueFor (index);
    notifier.requestNotification();
}

void MidiModulationConnection::mapChanged (VeloMap* m)
{
    if (m == nullptr || m != map.get())
        return;

    {
        // Audio reads the copy and the switch in setIndex, under the source's lock.
        auto* node = dynamic_cast<MidiModulationNode*> (getSource());
        const juce::ScopedLock sl (node != nullptr ? node->getNodeLock() : noNodeLock);

        const auto& t = m->getTable();
        // A table shorter than the copy overwrites only its own length; later entries keep their
        // earlier values.
        const int k = juce::jmin (entryCount, t.size());
        for (int i = 0; i < k; ++i)
            mappedValues[i] = (float)t.getUnchecked (i);

        ownMapOn = m->isEnabled();

        // The connection's own index: a controller source's index never moves.
        value = valueFor (currentIndex);
    }

    VeloMapClient::mapChanged (m);
}

juce::Component* MidiModulationConnection::createGUI()
{
    return new MidiModulationConnectionGUI (this);
}

std::unique_ptr<juce::XmlElement> MidiModulationConnection::createXml (int xmlFlags)
{
    auto element = ModulationConnection::createXml (xmlFlags);
    element->setAttribute ("type", "midi");
    element->addChildElement (map->createXml (xmlFlags).release());
    return element;
}

void MidiModulationConnection::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    ModulationConnection::readXml (element, xmlFlags, um);
    if (auto* child = element->getChildByName ("velomap"))
        map->readXml (child, xmlFlags, um);

    map->refresh();
}

void MidiModulationConnection::detachClients (juce::UndoManager* um)
{
    // Fetched before the base class detaches, since the connection may no longer name its source
    // afterwards.
    auto* controller = dynamic_cast<ControllerModulationSource*> (getSource());
    ModulationConnection::detachClients (um);

    // The same transaction takes a source that has no other connection left; a source already on
    // its way to the trash takes its connections itself.
    if (um == nullptr || controller == nullptr || controller->isBeingTrashed() ||
        controller->hasConnections())
        return;

    auto* current = controller->getCurrentList();
    if (current != nullptr && !List::isTrashList (current))
        controller->removeToTrash (um);
}

void MidiModulationConnection::nodeClicked (AutomationNode* node, const juce::MouseEvent& event)
{
    if (node == nullptr || !event.mods.isPopupMenu())
        return;

    auto menu = NodeDeleteMenu::build (*node);
    // The menu runs to its end first; the chosen id then acts on the own map's loop, with the
    // history found from the clicked component.
    NodeDeleteMenu::apply (map->getLoop(), runNodeMenu (menu), findHistory (event.eventComponent));
}
