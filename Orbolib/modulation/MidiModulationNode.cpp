/*
 * Turns a MIDI value into modulation through a lookup table: setIndex() stores the index and
 * passes it to the connections, while the value map fills the table by way of mapChanged(). The
 * node's lock guards the table refills and the connection walks, which can come from different
 * threads. setIndex() sends no change messages itself; it asks the notifier, which sends them
 * later. The controller source adds a mode and moves its connections directly instead of going
 * through setIndex().
 */
#include "MidiModulationNode.h"
#include "ClassicMidiModulationSources.h"
#include "ControllerModulationSourceEditor.h"
#include "MidiModulationConnection.h"

#include "Orbolib/core/List.h"
#include "Orbolib/core/ModulationTarget.h"

MidiModulationNode::MidiModulationNode()
{
    blockRate = true;
    fixed = true;
    voiceCapable = true;
    polyphonic = false;
    setNameLocked (true);
    // The table has to exist before makeMap(), because refreshing the map copies its entries into
    // it.
    table.calloc ((size_t)tableSize);
    makeMap();
}

MidiModulationNode::~MidiModulationNode()
{
    // The client lets go of the map before the valueMap member is destroyed, as the base part
    // outlives that member and would otherwise still refer to a deleted map.
    setMap (nullptr);
}

void MidiModulationNode::makeMap()
{
    auto next = std::make_unique<VeloMap> ("", tableSize, 1.0);
    // The client moves to the new map before the assignment below deletes the old one.
    setMap (next.get());
    valueMap = std::move (next);
    valueMap->refresh();
}

void MidiModulationNode::setTableSize (int n)
{
    // At least one entry keeps the limits 0 to n - 1 valid. Shrinking pulls the index in: with n =
    // 2, an index of 64 becomes 1.
    n = juce::jmax (1, n);
    {
        const juce::ScopedLock sl (lock);
        tableSize = n;
        table.calloc ((size_t)n);
        currentIndex = juce::jlimit (0, n - 1, currentIndex);
    }
    // The table holds zeros until the new map's refresh refills it; mapChanged() takes the lock
    // itself for that copy.
    makeMap();
}

void MidiModulationNode::Notifier::handleNotification()
{
    node.ModulationSource::sendChangeMessage();
    if (node.valueMap != nullptr)
        node.valueMap->getPositionBroadcaster().sendChangeMessage();
}

void MidiModulationNode::setIndex (int index)
{
    const juce::ScopedLock sl (lock);
    // Stored as given, without a limit; getTableValue() clamps when it reads.
    currentIndex = index;

    for (int i = connections.size(); --i >= 0;)
        if (auto* c = dynamic_cast<MidiModulationConnection*> (connections.getUnchecked (i)))
            c->setIndex (index);

    notifier.requestNotification();
}

juce::Component* MidiModulationNode::createEditor()
{
    return valueMap->createEditor();
}

double MidiModulationNode::getTableValue (int i) const
{
    return (double)table[juce::jlimit (0, tableSize - 1, i)];
}

void MidiModulationNode::mapChanged (VeloMap* m)
{
    if (m != nullptr)
    {
        const auto& t = m->getTable();
        const juce::ScopedLock sl (lock);
        // Copies only what both sides have: a map of 128 entries and a table of 2 copy 2, and a
        // shorter map leaves the remaining table entries as they were.
        const int k = juce::jmin (tableSize, t.size());
        for (int i = 0; i < k; ++i)
            table[i] = (float)t.getUnchecked (i);
    }

    VeloMapClient::mapChanged (m);
}

juce::String MidiModulationNode::getDisplayName() const
{
    const auto n = getName();
    // The fallback also serves as the base identifier, so a source without a name is stored as
    // "unnamed".
    return n.isEmpty() ? juce::String ("unnamed") : n;
}

ModulationConnection* MidiModulationNode::createConnection (ModulationTarget* target, int targetIndex)
{
    auto* c = new MidiModulationConnection (this, target, tableSize);
    c->setTargetIndex (targetIndex);
    // True for a polyphonic target and for a monophonic one that refuses per-sample connections;
    // false without a target.
    c->setVoiceConstant (target != nullptr &&
                         (target->isPolyphonic() || !target->allowsPerSampleConnections()));
    return c;
}

void MidiModulationNode::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    ModulationSource::writeXml (element, xmlFlags);
    // The XML element takes ownership of the released child.
    element->addChildElement (valueMap->createXml (xmlFlags).release());
    element->setAttribute ("id", getIdentifier());
}

void MidiModulationNode::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    // The identity stays: fixed sources are found by name, controllers by number.
    const auto keep = getId();
    ModulationSource::readXml (element, xmlFlags, um);
    setId (keep);

    if (auto* child = element->getChildByName ("velomap"))
        valueMap->readXml (child, xmlFlags, um);

    valueMap->refresh();
}

//==============================================================================
ControllerModulationSource::ControllerModulationSource (int number, ClassicMidiModulationSources* o)
    : controllerNumber (number)
    , owner (o)
{
    fixed = false;
    // The base constructor locked the name, so it is unlocked just long enough to set it.
    setNameLocked (false);
    setName (nameForController (number));
    setNameLocked (true);
}

juce::String ControllerModulationSource::nameForController (int number)
{
    if (const char* name = juce::MidiMessage::getControllerName (number))
        return name;

    return "CC:" + juce::String (number);
}

ClassicMidiModulationSources* ControllerModulationSource::getOwner() const
{
    return owner.get();
}

juce::Component* ControllerModulationSource::createEditor()
{
    auto* editor = new ControllerModulationSourceEditor (*this);
    editor->setSize (100, 100);
    return editor;
}

void ControllerModulationSource::setMode (int newMode)
{
    const juce::ScopedLock sl (lock);
    mode = newMode;
}

void ControllerModulationSource::applyControllerValue (int v)
{
    const juce::ScopedLock sl (lock);

    if (mode == absoluteMode)
    {
        for (int i = connections.size(); --i >= 0;)
            if (auto* c = dynamic_cast<MidiModulationConnection*> (connections.getUnchecked (i)))
                c->setIndex (v);
    }
    else if (mode == encoderMode)
    {
        // Only the direction counts, not the size: 65 and 127 both step up by one, 64 and 1 both
        // step down. The limits hold the index at the ends, so entry 127 of 128 stays at 127 on a
        // further step up.
        const int step = v > 64 ? 1 : -1;
        for (int i = connections.size(); --i >= 0;)
            if (auto* c = dynamic_cast<MidiModulationConnection*> (connections.getUnchecked (i)))
                c->setIndex (juce::jlimit (0, c->getEntryCount() - 1, c->getCurrentIndex() + step));
    }
}

void ControllerModulationSource::detachClients (juce::UndoManager* um)
{
    // The flag is raised while the base detaches the clients; ScopedValueSetter then restores its
    // earlier value.
    const juce::ScopedValueSetter<bool> trashing (beingTrashed, true);
    MidiModulationNode::detachClients (um);
}

void ControllerModulationSource::listChanged (List* newList)
{
    MidiModulationNode::listChanged (newList);
    if (newList != nullptr && !List::isTrashList (newList))
        beingTrashed = false;
}

void ControllerModulationSource::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    MidiModulationNode::writeXml (element, xmlFlags);
    // The base has already written "id" through the virtual getIdentifier(), so controller 7
    // carries "cc7" as well as its number.
    element->setAttribute ("ccno", controllerNumber);
    element->setAttribute ("encodermode", mode);
}

void ControllerModulationSource::readXml (const juce::XmlElement* element, int xmlFlags,
                                          juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    MidiModulationNode::readXml (element, xmlFlags, um);
    // A missing number reads as 0, and 200 becomes 127. The name is rebuilt from the result, so a
    // name set by the base call doesn't last.
    controllerNumber = juce::jlimit (0, 127, element->getIntAttribute ("ccno", 0));
    setMode (element->getIntAttribute ("encodermode", 0));

    setNameLocked (false);
    setName (nameForController (controllerNumber));
    setNameLocked (true);
}
