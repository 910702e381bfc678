/*
 * Turns a list into rows and adds items on a double click. Changes of the list or a filter arrive
 * in changeListenerCallback and lead to rebuild, which nulls rejected entries in a copy of the
 * items and remakes the rows only if that result differs from the last one. Rows are added from
 * the last index down, an order getSelectionRange relies on to match rows with list indexes.
 */
#include "ListComp.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/AudioItemList.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/List.h"
#include "Orbolib/core/ListItem.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"

ListComp::ListComp (ListReadInterface& reader, int listOrientation)
    : ContentSizedComponent (listOrientation)
    , list (&reader)
{
    reader.addChangeListener (this);
    rebuild();
}

ListComp::~ListComp()
{
    if (auto* reader = list.get())
        reader->removeChangeListener (this);

    // Every filter still alive is left, whether or not the reader lives: a filter that changes
    // later must not call this deleted component.
    for (int i = filters.size(); --i >= 0;)
        if (auto* f = filters.getReference (i).get())
            f->removeChangeListener (this);
}

void ListComp::addFilter (ListItemFilter* filter)
{
    if (filter == nullptr)
        return;

    for (auto& f : filters)
        if (f.get() == filter)
            return;

    filters.add (filter);
    filter->addChangeListener (this);
    rebuild();
}

ListReadInterface* ListComp::getList() const
{
    return list.get();
}

void ListComp::rebuild()
{
    auto* reader = list.get();
    if (reader == nullptr)
        return;

    auto result = reader->getAllItems();

    for (int i = result.size(); --i >= 0;)
    {
        for (int f = filters.size(); --f >= 0;)
        {
            // Deleted filters leave null entries, which reject nothing; one refusal by a living
            // filter is enough to hide the item.
            auto* filter = filters.getReference (f).get();
            if (filter != nullptr && !filter->accepts (result.getUnchecked (i)))
            {
                result.set (i, nullptr);
                break;
            }
        }
    }

    // Change messages that leave what is shown as it is keep the rows (and their state).
    if (built && shownItems.matches (result))
        return;

    // Until this is set the early return above is closed, so the first rebuild runs in full even
    // for an empty list.
    built = true;
    shownItems.set (result);
    clearItems();

    for (int i = result.size(); --i >= 0;)
        if (result.getUnchecked (i) != nullptr)
            addItem (reader->createItemComponent (i));

    updateSize();
}

juce::Range<float> ListComp::getSelectionRange()
{
    auto* reader = list.get();
    if (reader == nullptr || getNumItems() != reader->size())
        return {0.0f, 1.0f};

    const juce::ScopedLock sl (reader->getLock());
    auto& selection = reader->getSelection();

    // Start and end begin reversed so that the first selected row sets both. Three rows of 20
    // pixels in an extent of 60, the last two selected: start becomes min(60, 20) = 20 and end
    // grows to 60. Unselected rows between selected ones fall inside the range.
    float start = (float)getExtent();
    float end = 0.0f;
    float offset = 0.0f;
    const int n = getNumItems();

    for (int i = 0; i < n; ++i)
    {
        auto* row = getItem (n - 1 - i); // the last added row stands first
        const bool selected = selection.isSelected (reader->getItem (i));

        if (selected)
            start = juce::jmin (start, offset);

        offset += (float)getItemExtent (row);

        if (selected)
            end = juce::jmax (end, offset);
    }

    // With nothing selected, start is still the full extent and end 0; raising end to start gives
    // an empty range instead of a reversed one.
    return {start, juce::jmax (end, start)};
}

void ListComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void ListComp::mouseUp (const juce::MouseEvent&)
{
    auto* reader = list.get();
    if (reader == nullptr)
        return;

    auto& selection = reader->getSelection();
    // With nothing to deselect a message is still sent, so the selection's listeners react to this
    // click too.
    if (selection.getNumSelected() == 0)
        selection.sendChangeMessage();
    else
        selection.deselectAll();
}

void ListComp::mouseDoubleClick (const juce::MouseEvent&)
{
    addFromMenu (*this, list.get(), "add item");
}

ListItem* ListComp::addFromMenu (juce::Component& view, ListReadInterface* reader,
                                 const juce::String& transactionName)
{
    auto* items = dynamic_cast<AudioItemList*> (reader);
    if (items == nullptr)
    {
        // A plain list makes its item without a menu.
        auto* editable = dynamic_cast<List*> (reader);
        if (editable == nullptr)
            return nullptr;

        auto* history = beginTransaction (transactionName, &view);
        const juce::ScopedLock sl (findLock (&view));
        return editable->addNewItem (history);
    }

    auto* history = beginTransaction (transactionName, &view);

    // The menu runs first, with the lock free: the audio thread must not wait for the user.
    juce::Component::SafePointer<juce::Component> self (&view);
    juce::WeakReference<ListReadInterface> guard (reader);
    // No history is passed: the item joins the step only through moveToList below.
    std::unique_ptr<AudioItem> made (items->createNewItem (nullptr));

    if (self == nullptr || guard == nullptr)
        return nullptr;

    if (made == nullptr)
    {
        if (history != nullptr)
            history->undoCurrentTransactionOnly();
        return nullptr;
    }

    history = findHistory (&view);
    // Given up by the unique_ptr, which would otherwise delete the item on return although the
    // list now has it.
    auto* item = made.release();
    {
        const juce::ScopedLock sl (findLock (&view));
        item->moveToList (items, -1, history);
    }

    // Both calls come after the inner block, so the lock taken there is free again.
    item->newItemCreated();
    item->select (true);
    return item;
}
