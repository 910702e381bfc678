/*
 * Keeps a list of modulation sources, tells an optional owner when one is added or removed, and
 * supplies the rows, highlight and popup menu of the list box that shows them. In both addItem()
 * and removeItem() the base changes the list before the owner's message is sent, so its listeners
 * find the new state. Row methods look the source up by index and treat a row without one as
 * empty.
 */
#include "OwnedModulationSourceList.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

OwnedModulationSourceList::OwnedModulationSourceList (juce::ChangeBroadcaster* o)
    : owner (o)
{
}

// Runs before the base destructors, while the sources can still be reached through the typed
// items.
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
        // The history found from the component wins; the list's own is used only when there is
        // none.
        auto* history = findHistory (component);

        // The audio thread walks the sources under the processing lock.
        const juce::ScopedLock sl (findLock (component));
        source->moveToList (this, -1, history != nullptr ? history : getHistory());
    }

    return source;
}

ModulationSource* OwnedModulationSourceList::createSourceFromXml (const juce::XmlElement* element,
                                                                  juce::UndoManager* um)
{
    if (element == nullptr)
        return nullptr;

    // Runs the mute and solo update at once, before the new item is built, rather than leaving it
    // to the message loop.
    getMuteSoloSet().handleAsyncUpdate();
    // An undo manager that isn't an OrboHistory becomes null in the cast, so the item is then
    // created without a history.
    return dynamic_cast<ModulationSource*> (
        createItemFromXml (dynamic_cast<OrboHistory*> (um), element, XmlFlags::preset));
}

void OwnedModulationSourceList::prepareBuffers (int numSamples)
{
    const auto& sources = getTypedItems();
    for (int i = sources.size(); --i >= 0;)
        sources.getUnchecked (i)->prepareBuffers (numSamples);
}

void OwnedModulationSourceList::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                  bool selected)
{
    // Only the highlight is painted here; the row's content is the component from
    // refreshComponentForRow().
    if (selected && getSource (row) != nullptr)
        g.fillAll (BriskoLook::getInstance()->accentColour);

    juce::ignoreUnused (width, height);
}

juce::Component* OwnedModulationSourceList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // ListBox hands over the existing component, which must be deleted if it isn't returned.
    // Building the row anew on each refresh keeps a reused row from showing the source that was
    // there before.
    delete existing;

    auto* source = getSource (row);
    return source != nullptr ? source->createGUI() : nullptr;
}

void OwnedModulationSourceList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    auto* source = getSource (row);
    if (source == nullptr || !e.mods.isPopupMenu())
        return;

    // The menu gets the enclosing list box where there is one, else the component clicked: a row
    // component can be deleted by the next refresh, while the box stays.
    const juce::Component* from = e.eventComponent;
    if (from != nullptr)
        if (auto* box = from->findParentComponentOfClass<juce::ListBox>())
            from = box;

    source->showSourceMenu (from);
}
