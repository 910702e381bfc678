/*
 * Keeps one owner's references to EQ instances and derives sibling, child and band views from that
 * list. Registry changes run synchronise(), which adds missing references, resolves their targets
 * again, fills the two readers and hands the owner its children sorted by dependency. A changed
 * reference selection runs rebuildBandReader(), which points the band reader at the selected
 * instances' scenes. Readers and selections hold plain pointers, so the removal callbacks must
 * take an item out as soon as its list reports it gone. Presets store one state per reference and
 * find their way back by id, then by name.
 */
#include "EQScenesChildren.h"

#include "EQScene.h"
#include "EQScenes.h"
#include "EQInstanceList.h"

#include <algorithm>

namespace
{
// Compared with == in synchronise(), so two instances share a group only when their values are
// exactly equal.
double groupOf (EQScenes& instance)
{
    return instance.getReferenceGroup().getValue();
}
} // namespace

EQScenesChildren::EQScenesChildren (EQScenes& o)
    : owner (&o)
    , siblingReferences (this)
    , childReferences (this)
{
    // Creates the registry if there is none. Both registrations are needed: the change message
    // leads to synchronise(), while the list callback names the single instance that is leaving.
    auto* registry = EQInstanceList::getInstance();
    registry->addChangeListener (this);
    registry->addListListener (this);

    getSelection().addChangeListener (this);
    presetList.addListener (this);
    presetList.setSource (this);

    // No selection change has arrived yet, so the reader is filled once by hand.
    rebuildBandReader();
}

EQScenesChildren::~EQScenesChildren()
{
    // Never recreates the registry: the list may outlive it at shut-down.
    if (auto* registry = EQInstanceList::getInstanceWithoutCreating())
    {
        registry->removeChangeListener (this);
        registry->removeListListener (this);
    }

    // The scenes' lists can outlive this object and would go on calling it as a listener.
    stopListeningToBandLists();
    bandReader.removeAllReaders();
    getSelection().removeChangeListener (this);
    presetList.removeListener (this);
    presetList.setSource (nullptr);
    masterReference.clear();
}

// Scans in list order: with duplicate ids or names the earliest reference wins, and without a
// match the result is null.
EQScenesInstanceReference* EQScenesChildren::findFirst (
    std::function<bool (EQScenesInstanceReference&)> matches) const
{
    for (auto* r : getTypedItems())
        if (matches (*r))
            return r;

    return nullptr;
}

EQScenesInstanceReference* EQScenesChildren::findById (const juce::Uuid& wantedId) const
{
    return findFirst ([&] (EQScenesInstanceReference& r) { return r.getId() == wantedId; });
}

EQScenesInstanceReference* EQScenesChildren::findByName (const juce::String& wantedName) const
{
    return findFirst ([&] (EQScenesInstanceReference& r) { return r.getName() == wantedName; });
}

EQScenesInstanceReference* EQScenesChildren::getOrCreateReference (EQScenes& instance)
{
    auto* reference = findById (instance.getId());
    if (reference == nullptr)
        reference = new EQScenesInstanceReference (instance, owner.get());

    // A reference found by id is already listed, so only a new one moves in; the null undo manager
    // keeps this automatic step out of the undo history.
    if (indexOf (reference) < 0)
        reference->moveToList (this, -1, nullptr);

    return reference;
}

EQScenesInstanceReference* EQScenesChildren::getOwnReference()
{
    if (auto* o = owner.get())
        return getOrCreateReference (*o);

    return nullptr;
}

// Only the last selected reference counts. With three selected, item 2 decides; if its target is
// null, items 0 and 1 are not tried and the owner is returned, which is itself null once the owner
// is gone.
EQScenes* EQScenesChildren::getEditedScenes() const
{
    auto& chosen = const_cast<EQScenesChildren*> (this)->getSelection();
    const int n = chosen.getNumSelected();
    if (n > 0)
        if (auto* last = dynamic_cast<EQScenesInstanceReference*> (chosen.getSelectedItem (n - 1)))
            if (auto* t = last->getTarget())
                return t;

    return owner.get();
}

// Only the id is read here; the target is resolved by the update() that synchronise() runs after a
// load.
EQScenesInstanceReference* EQScenesChildren::createNewItem (const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    return new EQScenesInstanceReference (juce::Uuid (element->getStringAttribute ("id")), owner.get());
}

void EQScenesChildren::readXml (const juce::XmlElement* element, int xmlFlags, juce::UndoManager* undoManager)
{
    // Held over both steps, so no other holder of the lock sees loaded references with readers
    // that don't match them yet. synchronise() takes it again, which a juce::CriticalSection
    // allows on the same thread.
    const juce::ScopedLock sl (getLock());
    TypedAudioItemList<EQScenesInstanceReference>::readXml (element, xmlFlags, undoManager);
    synchronise();
}

// Puts an instance after those it depends on. With A depending on B and B on C, the input A, B, C
// gives C in the first round, then B, then A.
juce::Array<EQScenes*> EQScenesChildren::sortByDependencies (const juce::Array<EQScenes*>& instances)
{
    juce::Array<EQScenes*> remaining (instances), sorted;

    // Each round takes the first instance that waits for none of the rest; with a cycle, the first.
    while (!remaining.isEmpty())
    {
        int chosen = 0;
        for (int i = 0; i < remaining.size(); ++i)
        {
            bool waits = false;
            for (int j = 0; j < remaining.size() && !waits; ++j)
                waits = j != i && remaining.getUnchecked (i)->dependsOn (*remaining.getUnchecked (j));

            if (!waits)
            {
                chosen = i;
                break;
            }
        }

        // One instance leaves in every round, even when all wait for each other, so the loop ends.
        sorted.add (remaining.removeAndReturn (chosen));
    }

    return sorted;
}

// Only adds references: one whose instance has left or changed its group stays listed here. Those
// without a target go in purgeUnresolved().
void EQScenesChildren::synchronise()
{
    auto* o = owner.get();
    if (o == nullptr)
        return;

    const juce::ScopedLock sl (getLock());

    auto* registry = EQInstanceList::getInstanceWithoutCreating();

    // A private owner's references all resolve to itself: one of them is enough.
    if (!o->isRegistered())
        getOwnReference();
    else if (registry != nullptr)
        for (int i = registry->size(); --i >= 0;)
            if (auto* instance = registry->getInstanceAt (i))
                if (groupOf (*instance) == groupOf (*o))
                    getOrCreateReference (*instance);

    juce::Array<ListItem*> siblings, children;
    juce::Array<EQScenes*> childInstances;
    auto* ownParent = o->getParentScenes();

    // Copied: an update may send messages that change the list.
    const auto references = getTypedItems();
    for (auto* r : references)
    {
        // Must come before getTarget(), which would otherwise give the target from before the
        // registry changed.
        r->update();

        auto* t = r->getTarget();
        if (t == nullptr)
            continue;

        auto* parent = t->getParentScenes();
        // Two null parents count as equal. For an owner O without a parent, beside A without one
        // and B whose parent is O, the siblings are O, A and B, and the only child is B.
        if (parent == ownParent)
            siblings.add (r);

        if (parent == o)
        {
            siblings.addIfNotAlreadyThere (r);
            children.add (r);
            // Two references can resolve to one instance. Both stay in the child reader, but the
            // owner gets the instance once.
            childInstances.addIfNotAlreadyThere (t);
        }
    }

    // Registry order first, so instances in a cycle keep it.
    if (registry != nullptr)
        std::stable_sort (childInstances.begin(), childInstances.end(),
                          [registry] (EQScenes* a, EQScenes* b) { return registry->indexOf (a) < registry->indexOf (b); });

    o->setChildInstances (sortByDependencies (childInstances));

    siblingReferences.setItems (siblings);
    childReferences.setItems (children);
    sendChangeMessage();
}

// A list that is not an OwnedList<ListItem> is passed over: its bands can still be read, but its
// changes are not reported here.
void EQScenesChildren::listenToBandList (List& bandList)
{
    if (auto* owned = dynamic_cast<OwnedList<ListItem>*> (&bandList))
    {
        owned->addListListener (this);
        listenedBandLists.addIfNotAlreadyThere (&bandList);
    }
}

void EQScenesChildren::stopListeningToBandLists()
{
    for (auto& listened : listenedBandLists)
        if (auto* owned = dynamic_cast<OwnedList<ListItem>*> (listened.get()))
            owned->removeListListener (this);

    listenedBandLists.clear();
}

void EQScenesChildren::rebuildBandReader()
{
    // Leaves the old lists before the reader changes, or scenes no longer read would go on
    // triggering updates.
    stopListeningToBandLists();
    bandReader.removeAllReaders();

    auto& chosen = getSelection();
    // Runs from the last selected to the first, so the scene getEditedScenes() prefers is added
    // first.
    for (int i = chosen.getNumSelected(); --i >= 0;)
        if (auto* r = dynamic_cast<EQScenesInstanceReference*> (chosen.getSelectedItem (i)))
            if (auto* t = r->getTarget())
            {
                bandReader.addReader (&t->getScene());
                listenToBandList (t->getScene());
            }

    // The owner's scene stands in only for an empty selection. If references are selected but none
    // resolves, the reader stays empty.
    if (bandReader.getNumReaders() == 0 && chosen.getNumSelected() == 0)
        if (auto* o = owner.get())
        {
            bandReader.addReader (&o->getScene());
            listenToBandList (o->getScene());
        }

    // Bands no longer read leave the band selection: their lists are not followed any more, so
    // the selection's plain pointers would outlive them.
    auto& selected = bandReader.getSelection();
    const auto read = bandReader.getAllItems();
    // Counts down because deselecting shortens the selection.
    for (int i = selected.getNumSelected(); --i >= 0;)
        if (auto* item = selected.getSelectedItem (i); !read.contains (item))
            selected.deselect (item);
}

// Runs inside the registry's removal callback, while the leaving instance's scene can still be
// reached; the later change message would be too late for that.
void EQScenesChildren::instanceLeaving (EQScenes& leaving)
{
    List& bandList = leaving.getScene();

    if (auto* owned = dynamic_cast<OwnedList<ListItem>*> (&bandList))
        owned->removeListListener (this);

    listenedBandLists.removeAllInstancesOf (&bandList);
    bandReader.removeReader (&bandList);

    // The band selection holds plain pointers: the leaving bands, removed ones too, leave it now.
    auto& selection = bandReader.getSelection();
    for (auto* list : {&bandList, static_cast<List*> (&leaving.getScene().getTrashList())})
        for (int i = list->size(); --i >= 0;)
            selection.deselect (list->getItem (i));

    // The owner's children are read by audio: the leaving one goes before its members do.
    if (auto* o = owner.get())
        if (o != &leaving)
        {
            // Works on a copy and publishes the whole array through the setter, which swaps it
            // under the element lock.
            auto childInstances = o->getChildInstances();
            if (childInstances.contains (&leaving))
            {
                childInstances.removeAllInstancesOf (&leaving);
                o->setChildInstances (childInstances);
            }
        }
}

void EQScenesChildren::purgeUnresolved (juce::UndoManager* undoManager)
{
    const auto references = getTypedItems();
    for (int i = references.size(); --i >= 0;)
    {
        auto* r = references.getUnchecked (i);
        // The loop runs over a copy, and removing one reference may take others out of the list
        // too.
        if (indexOf (r) < 0)
            continue;

        // Resolves once more first, so a reference whose instance has come back is kept.
        r->update();
        if (r->getTarget() == nullptr)
            r->removeToTrash (undoManager);
    }
}

void EQScenesChildren::itemRemoved (EQScenesInstanceReference* reference)
{
    // A removed reference is drawn no more.
    curveSelection.deselect (reference);
    analyserSelection.deselect (reference);

    // The readers hold plain pointers: a reference removed (and maybe deleted) leaves them at once.
    for (auto* reader : {&siblingReferences, &childReferences})
    {
        auto kept = reader->getAllItems();
        // A reader that never held the reference is not set again.
        if (kept.contains (reference))
        {
            kept.removeAllInstancesOf (reference);
            reader->setItems (kept);
        }
    }
}

// Additions to the registry are left to its change message and synchronise(); only a new band
// makes the band reader announce a change.
void EQScenesChildren::itemAdded (List* list, ListItem*)
{
    if (list != nullptr && list != static_cast<List*> (EQInstanceList::getInstanceWithoutCreating()))
        bandReader.sendChangeMessage();
}

void EQScenesChildren::itemRemoved (List* list, ListItem* item)
{
    if (list == nullptr)
        return;

    // Handled at once, not with the change message, because pointers to the leaving instance's
    // bands must go before the bands do.
    if (list == static_cast<List*> (EQInstanceList::getInstanceWithoutCreating()))
    {
        if (auto* leaving = dynamic_cast<EQScenes*> (item))
            instanceLeaving (*leaving);
        return;
    }

    // A band out of the edited bands (removed, or moved) leaves the band selection, as it leaves
    // its list's: a selection holds plain pointers.
    if (item != nullptr && list->indexOf (item) < 0)
        bandReader.getSelection().deselect (item);
    bandReader.sendChangeMessage();
}

void EQScenesChildren::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;

    if (source == static_cast<juce::ChangeBroadcaster*> (EQInstanceList::getInstanceWithoutCreating()))
        synchronise();
    else if (source == &getSelection())
        rebuildBandReader();
}

std::unique_ptr<Preset> EQScenesChildren::createPreset (PresetListBase*, int)
{
    auto preset = std::make_unique<Preset> ("mixpreset", 1.0);

    const auto references = getTypedItems();
    for (int i = references.size(); --i >= 0;)
    {
        auto* r = references.getUnchecked (i);
        auto* entry = new juce::XmlElement ("state");
        entry->setAttribute ("id", r->getId().toString());
        entry->setAttribute ("name", r->getName());
        // A reference without a state still writes its id and name; applyPreset() then finds no
        // child element and skips the entry. The released state belongs to the entry from here on.
        if (auto state = r->getState())
            entry->addChildElement (state.release());
        preset->addChildElement (entry);
    }

    return preset;
}

void EQScenesChildren::applyPreset (PresetListBase*, const juce::XmlElement* element, juce::UndoManager* undoManager,
                                    int)
{
    if (element == nullptr)
        return;

    auto& chosen = getSelection();

    for (auto* entry : element->getChildWithTagNameIterator ("state"))
    {
        const juce::Uuid wantedId (entry->getStringAttribute ("id"));
        // The id comes first, so a renamed instance is still found; a null or unknown id falls
        // back to the name.
        auto* r = wantedId.isNull() ? nullptr : findById (wantedId);
        if (r == nullptr)
            r = findByName (entry->getStringAttribute ("name"));

        // A selection limits the preset: with entries for A, B and C and only B selected, only B
        // changes. With nothing selected, every entry that finds a reference applies.
        if (r == nullptr || (chosen.getNumSelected() > 0 && !chosen.isSelected (r)))
            continue;

        if (auto* content = entry->getFirstChildElement())
            r->applyState (*content, undoManager);
    }
}
