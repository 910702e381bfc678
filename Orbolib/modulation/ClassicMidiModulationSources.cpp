/*
 * Keeps the MIDI modulation sources in one list, with an additional index from controller number
 * to source. The constructor adds four named sources; controller sources join on request, from XML
 * or through the learn action. Whatever the route, addItem() and removeItem() are where list and
 * index are kept in step, the index being changed under the list's lock. The index holds plain
 * pointers, so an entry must not outlast its source.
 */
#include "ClassicMidiModulationSources.h"

ClassicMidiModulationSources::ClassicMidiModulationSources (juce::ChangeBroadcaster* o)
    : OwnedModulationSourceList (o)
{
    createFixedSources();
}

ClassicMidiModulationSources::~ClassicMidiModulationSources()
{
    controllers.clear();
}

void ClassicMidiModulationSources::createFixedSources()
{
    setName ("MIDI");
    setListName ("MIDI");

    // Each row ties a name and table size to the weak member that later gives direct access to the
    // node. Sizes other than 128 are set explicitly; a new node is otherwise left with the table
    // it comes with.
    const struct
    {
        const char* name;
        int entries;
        juce::WeakReference<MidiModulationNode>* member;
    } fixedSources[] = {{"bendUp", 8192, &bendUp},
                        {"bendDown", 8193, &bendDown},
                        {"velocity", 128, &velocity},
                        {"key", 128, &key}};

    for (const auto& f : fixedSources)
    {
        auto* node = new MidiModulationNode();
        *f.member = node;
        if (f.entries != 128)
            node->setTableSize (f.entries);

        node->setName (f.name);
        node->moveToList (this, -1, nullptr);
    }
}

// Null means either that the number was never used or that its source has left, as removeItem()
// leaves an entry with a null value. No lock is taken here.
ControllerModulationSource* ClassicMidiModulationSources::findController (int number) const
{
    return controllers.contains (number) ? controllers[number] : nullptr;
}

ControllerModulationSource* ClassicMidiModulationSources::getOrCreateController (int number)
{
    if (auto* c = findController (number))
        return c;

    // Joining the list runs addItem(), which also enters the source in the index, so the next call
    // with this number finds it.
    auto* c = new ControllerModulationSource (number, this);
    c->moveToList (this, -1, nullptr);
    return c;
}

void ClassicMidiModulationSources::addItem (ListItem* item, int index)
{
    if (auto* c = dynamic_cast<ControllerModulationSource*> (item))
    {
        // A second source with the same number takes over the entry, while both remain in the
        // list.
        const juce::ScopedLock sl (getLock());
        controllers.set (c->getControllerNumber(), c);
    }

    OwnedModulationSourceList::addItem (item, index);
}

void ClassicMidiModulationSources::removeItem (ListItem* item)
{
    if (auto* c = dynamic_cast<ControllerModulationSource*> (item))
    {
        const juce::ScopedLock sl (getLock());
        // Clears the entry only if it still points at this source. If A and then B were added for
        // number 7, the entry is B's, and removing A must not blank it. The key stays with a null
        // value, so readers of getControllerIndex() must expect nulls.
        if (findController (c->getControllerNumber()) == c)
            controllers.set (c->getControllerNumber(), nullptr);
    }

    OwnedModulationSourceList::removeItem (item);
}

MidiModulationNode* ClassicMidiModulationSources::findSourceByName (const juce::String& text)
{
    const auto& sources = getTypedItems();
    for (int i = sources.size(); --i >= 0;)
        if (auto* node = dynamic_cast<MidiModulationNode*> (sources.getUnchecked (i)))
            if (node->matchesName (text))
                return node;

    return nullptr;
}

void ClassicMidiModulationSources::writeXml (juce::XmlElement* element, int xmlFlags)
{
    if (element == nullptr)
        return;

    for (auto* source : getTypedItems())
        source->addToXml (element, xmlFlags);
}

void ClassicMidiModulationSources::readXml (const juce::XmlElement* element, int xmlFlags,
                                            juce::UndoManager* um)
{
    if (element == nullptr)
        return;

    clear (um);
    {
        // Entries emptied by removeItem() still have their keys; this drops them before the new
        // sources are read.
        const juce::ScopedLock sl (getLock());
        controllers.clear();
    }

    for (auto* child : element->getChildIterator())
    {
        // An element is matched by name first, then by tag, and otherwise becomes a new node.
        // Reading into an existing source keeps the pointers to it valid.
        if (auto* node = findSourceByName (child->getStringAttribute ("id")))
        {
            node->readXml (child, xmlFlags, um);
        }
        else if (child->hasTagName (ControllerModulationSource::getXmlClassName().toLowerCase()))
        {
            // A missing number reads as 0 and one out of range is limited, so 200 becomes 127.
            // Elements that arrive here with equal numbers share one source.
            const auto number = juce::jlimit (0, 127, child->getIntAttribute ("ccno", 0));
            getOrCreateController (number)->readXml (child, xmlFlags, um);
        }
        else
        {
            auto* added = new MidiModulationNode();
            added->readXml (child, xmlFlags, um);
            added->moveToList (this, -1, nullptr);
        }
    }
}

//==============================================================================
ClassicMidiModulationSources::UndoableControllerLearn::UndoableControllerLearn (
    ClassicMidiModulationSources* s, int from, int to)
    : set (s)
    , fromNumber (from)
    , toNumber (to)
{
}

ClassicMidiModulationSources::UndoableControllerLearn::~UndoableControllerLearn() = default;

bool ClassicMidiModulationSources::UndoableControllerLearn::perform()
{
    moveController (fromNumber, toNumber);
    return false;
}

bool ClassicMidiModulationSources::UndoableControllerLearn::undo()
{
    moveController (toNumber, fromNumber);
    return true;
}

// A number of -1 stands for no controller: (-1, 7) creates a source for 7, and the undo, (7, -1),
// takes it out again. Does nothing once the set is gone.
void ClassicMidiModulationSources::UndoableControllerLearn::moveController (int a, int b)
{
    auto* s = set.get();
    if (s == nullptr)
        return;

    auto* qa = a >= 0 ? s->findController (a) : nullptr;
    auto* qb = b >= 0 ? s->findController (b) : nullptr;

    if (qa != nullptr)
        qa->moveToList (nullptr, -1, nullptr);

    if (b == -1)
    {
        // The detached source is kept alive by this action. The comparison matters because
        // resetting a unique_ptr to the pointer it already holds would delete the object.
        if (qa != nullptr && qa != heldSource.get())
            heldSource.reset (qa);

        return;
    }

    if (qb != nullptr)
        return;

    if (qa == nullptr)
        qa = new ControllerModulationSource (b, s);
    else if (qa == heldSource.get())
        heldSource.release();

    qa->moveToList (s, -1, nullptr);
}
