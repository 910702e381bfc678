/*
 * Keeps an analyser's reference entries in step with its group and with the elements read from a
 * file. Messages from the group or an analyser lead to update(), which pairs each group member
 * with an entry and a stored element, while user actions go through toggleReference() and
 * deleteReference(). Matching an entry can call back into this list, so update() may run inside
 * itself; the order of its steps is what makes that end. The id map points into the stored copy,
 * so the two have to be replaced together.
 */
#include "AnalyserReferences.h"

#include "Analyser.h"
#include "AnalyzerList.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"

AnalyserReferences::AnalyserReferences (Analyser* own, AnalyzerList* g)
    : group (g)
    , ownAnalyser (own)
{
    if (g != nullptr)
        g->addChangeListener (this);
    update();
}

AnalyserReferences::~AnalyserReferences()
{
    if (auto* g = group.get())
        g->removeChangeListener (this);

    // Entries go now, not deferred: they must stop calling this list before it is gone.
    juce::Array<AnalyserReference*> doomed;
    doomed.swapWith (items);
    for (int i = doomed.size(); --i >= 0;)
        delete doomed.getUnchecked (i);
}

Analyser* AnalyserReferences::getOwnAnalyser() const
{
    return ownAnalyser.get();
}

AnalyzerList* AnalyserReferences::getGroup() const
{
    return group.get();
}

AnalyserReference* AnalyserReferences::findReference (Analyser* analyser) const
{
    if (analyser == nullptr)
        return nullptr;

    const auto wanted = analyser->getId().toString();
    for (int i = size(); --i >= 0;)
        if (auto* entry = getReference (i))
            if (entry->getStoredId() == wanted || entry->getAnalyser() == analyser)
                return entry;

    return nullptr;
}

void AnalyserReferences::update()
{
    auto* own = ownAnalyser.get();

    if (ownReference == nullptr && own != nullptr)
    {
        if (auto* entry = own->createReference())
        {
            entry->setOwner (this);
            entry->moveToList (this, -1, nullptr);
            // Recorded before setAnalyser(), which can lead back into update() through the owner.
            // Were it still null then, the nested call would create another own reference, and so
            // on without end.
            ownReference = entry;
            entry->setAnalyser (own);
        }
    }

    auto* g = group.get();
    if (g == nullptr)
        return;

    // Copied: applying a state or matching an entry may send messages that change the group.
    const auto members = g->getMembers();
    for (auto* a : members)
    {
        if (a == nullptr)
            continue;

        auto* entry = findReference (a);
        const auto found = idMap.find (a->getId().toString());
        auto* stored = found != idMap.end() ? found->second : nullptr;
        // A "master" element describes the own row, so its state goes to the own reference and it
        // creates no entry, whichever analyser carries its id.
        const bool master = stored != nullptr && stored->getBoolAttribute ("master", false);

        // Group members without a stored element get no entry here; those are added by the user
        // through toggleReference().
        if (entry == nullptr && stored != nullptr && ! master)
        {
            entry = a->createReference();
            if (entry != nullptr)
            {
                entry->setOwner (this);
                entry->moveToList (this, -1, nullptr);
            }
        }

        if (stored != nullptr)
        {
            if (master && ownReference != nullptr)
                ownReference->readState (*stored);
            else if (entry != nullptr)
                entry->readState (*stored);

            // Applied once: later change messages must not undo the user's switch changes.
            idMap.erase (found);
        }

        // Comes after the state is applied and the element dropped, since it may start a nested
        // update() that must not apply the same element again.
        if (entry != nullptr)
            entry->setAnalyser (a);
    }
}

void AnalyserReferences::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* g = group.get();
    // A message from a name source that is not an analyser changes no pairing, so it is just
    // passed on.
    if (source != nullptr
        && ((g != nullptr && source == static_cast<juce::ChangeBroadcaster*> (g))
            || dynamic_cast<Analyser*> (source) != nullptr))
        update();

    sendChangeMessage();
}

void AnalyserReferences::writeXml (juce::XmlElement* element, int)
{
    if (element == nullptr)
        return;

    for (int i = 0; i < size(); ++i)
    {
        auto* entry = getReference (i);
        if (entry == nullptr)
            continue;

        auto* ref = new juce::XmlElement ("ref");
        ref->setAttribute ("id", entry->getStoredId());
        ref->setAttribute ("master", entry->isOwnReference() ? "1" : "0");
        entry->writeState (*ref);
        element->addChildElement (ref);
    }

    // Stored elements whose id no entry has written are carried over, so references to analysers
    // absent from the group survive a save.
    if (storedCopy != nullptr)
        for (int i = storedCopy->getNumChildElements(); --i >= 0;)
        {
            auto* child = storedCopy->getChildElement (i);
            const auto childId = child->getStringAttribute ("id");
            bool present = false;
            // Copies added by this loop are checked too. An id stored twice is therefore written
            // once, from its last element, the same one that wins in the id map.
            for (auto* existing : element->getChildIterator())
                present = present || existing->getStringAttribute ("id") == childId;

            if (! present)
                element->addChildElement (new juce::XmlElement (*child));
        }
}

void AnalyserReferences::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    // The own reference goes as well; its weak pointer becomes null on deletion, which makes the
    // closing update() create a new one.
    while (size() > 0)
    {
        auto* entry = getReference (size() - 1);
        entry->moveToList (nullptr, -1, nullptr);
        delete entry;
    }

    // The map holds raw pointers into the stored copy, so it is emptied before that copy is
    // replaced.
    idMap.clear();
    storedCopy = std::make_unique<juce::XmlElement> (*element);
    for (auto* child : storedCopy->getChildIterator())
        idMap[child->getStringAttribute ("id")] = child;

    update();
}

AnalyserReferences::ListedAnalysers AnalyserReferences::fillAddMenu (juce::PopupMenu& menu) const
{
    ListedAnalysers listed;
    auto* g = group.get();
    if (g == nullptr)
        return listed;

    for (int i = 0; i < g->size(); ++i)
    {
        auto* a = g->getAnalyser (i);
        if (a == nullptr || a == ownAnalyser.get())
            continue;

        menu.addItem (i + 1, a->getNameSource()->getName(), true, findReference (a) != nullptr);
        // Positions are counted with the own analyser included: if it sits at index 0, the next
        // two get ids 2 and 3. Starting at 1 leaves 0 free for a dismissed menu.
        listed[i + 1] = a;
    }

    return listed;
}

void AnalyserReferences::applyAddMenuChoice (int chosenId, OrboHistory* history)
{
    auto* g = group.get();
    if (g != nullptr && chosenId >= 1 && chosenId <= g->size())
        toggleReference (g->getAnalyser (chosenId - 1), history);
}

void AnalyserReferences::toggleReference (Analyser* a, OrboHistory* history)
{
    auto* g = group.get();
    // Membership is tested again because the analyser may have left the group since the menu was
    // filled.
    if (a == nullptr || g == nullptr || a == ownAnalyser.get() || ! g->contains (a))
        return;

    if (auto* existing = findReference (a))
    {
        deleteReference (existing, history);
        return;
    }

    auto* entry = a->createReference();
    if (entry == nullptr)
        return;

    if (history != nullptr)
        beginTransactionOn (*history, "add reference");
    // Done while the entry has no owner, so the callback inside fills in name and id without
    // running update() on this list.
    entry->setAnalyser (a);
    entry->setOwner (this);
    entry->moveToList (this, -1, history);
}

void AnalyserReferences::deleteReference (AnalyserReference* entry, OrboHistory* history)
{
    // Removal works through the history's trash, so without a history the entry stays; adding has
    // no such need.
    if (entry == nullptr || history == nullptr || indexOf (entry) < 0)
        return;

    beginTransactionOn (*history, "remove reference");
    entry->removeToTrash (history);
}
