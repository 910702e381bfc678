/*
 * Shows one AudioItem as a list row and turns clicks, menu choices and drops into changes of the
 * model. The item and its list are held weakly, so the handlers fetch them afresh and give up once
 * the item is gone. A change finds the history above the row first, then takes the lock, then
 * touches the model; preset files are read before that lock. Selection, focus and the name label
 * are left to AudioItemCompLight, which gets the events first or whatever is not dealt with here.
 */
#include "AudioItemComp.h"

#include "BriskoLook.h"
#include "ContextEditorSourceForwarder.h"
#include "ListComp.h"
#include "SVGIcon.h"
#include "TallmarkTreeItemDragAndDropComponent.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/AudioItemList.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/UndoAbleMutoSoloChange.h"

std::function<int (juce::PopupMenu&)> AudioItemComp::menuHook;

// itemList is fixed here and does not follow the item into another list, so inserting compares it
// with the item's current list first.
AudioItemComp::AudioItemComp (AudioItem& i)
    : AudioItemCompLight (i)
    , TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , audioItem (&i)
    , itemList (i.getOwningList())
    , muteButton (&i)
    , soloButton (&i)
{
    muteButton.addListener (this);
    soloButton.addListener (this);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (soloButton);

    addZone (&dropBefore);
    addZone (&dropAfter);

    // Must exist before ignoreChildMouseEvents is called, which uses it without a null test.
    contextForwarder = std::make_unique<ContextEditorSourceForwarder> (&i, *this);
}

AudioItemComp::~AudioItemComp()
{
    contextForwarder.reset();
    muteButton.removeListener (this);
    soloButton.removeListener (this);
    // dropBefore and dropAfter are members and die before the base class that was given their
    // addresses, so they are taken out of it here.
    clearZones();
}

void AudioItemComp::ignoreChildMouseEvents (juce::Component& child)
{
    AudioItemCompLight::ignoreChildMouseEvents (child);
    contextForwarder->ignoreEventsInside (child);
}

// contextMenuResult compares with the bare enum values, so a caller that passes an idBase other
// than 0 has to subtract it from the chosen id first.
void AudioItemComp::addContextMenuItems (juce::PopupMenu& menu, int idBase)
{
    auto* i = audioItem.get();
    if (i == nullptr)
        return;

    auto* list = itemList.get();

    if (i->isRemovable())
    {
        // With a minimum of 1, a list of two items offers the entry enabled, a list of one shows
        // it disabled. Without a list there is no minimum.
        const bool aboveMinimum = list == nullptr || list->size() > list->getMinimumItemCount();
        menu.addItem (idBase + removeId, "remove", aboveMinimum, false,
                      SVGIcon::getInstance()->createIconDrawable ("delete", false));
    }

    menu.addItem (idBase + duplicateId, "duplicate", true, false,
                  SVGIcon::getInstance()->createIconDrawable ("duplicate", false));
    menu.addSectionHeader ("insert new");
    menu.addItem (idBase + insertBeforeId, "before", true, false,
                  SVGIcon::getInstance()->createIconDrawable ("top", false));
    menu.addItem (idBase + insertAfterId, "after", true, false,
                  SVGIcon::getInstance()->createIconDrawable ("bottom", false));
}

void AudioItemComp::contextMenuResult (int id)
{
    auto* i = audioItem.get();
    if (i == nullptr)
        return;

    auto* history = findHistory (this);
    auto* list = itemList.get();

    switch (id)
    {
        case removeId:
        {
            // The menu offered it enabled only then; the list may have changed meanwhile.
            if (!i->isRemovable() || (list != nullptr && list->size() <= list->getMinimumItemCount()))
                return;

            if (history != nullptr)
                beginTransactionOn (*history, "remove " + i->getName());

            const juce::ScopedLock sl (findLock (this));
            i->removeToTrash (history);
            return;
        }

        case duplicateId:
        {
            if (history != nullptr)
                beginTransactionOn (*history, "duplicate " + i->getName());

            const juce::ScopedLock sl (findLock (this));
            i->duplicate (nullptr, history);
            return;
        }

        case insertBeforeId:
        case insertAfterId:
        {
            if (list == nullptr)
                return;

            // The new item's menu runs with the lock free; the row's item may go meanwhile.
            juce::WeakReference<AudioItem> anchor (i);
            // The new item is made first and moved beside the row's item afterwards. If nothing
            // was made, or the row's item has gone or changed lists, the method stops and does not
            // move what addFromMenu added.
            auto* made = dynamic_cast<AudioItem*> (ListComp::addFromMenu (*this, list, "insert item"));
            i = anchor.get();
            if (made == nullptr || i == nullptr || i->getList() != list)
                return;

            {
                // Recorded, so that a redo puts the new item back here and not at the end.
                const juce::ScopedLock sl (findLock (this));
                // Read only now, since the list may have changed while the menu was open. For a
                // row at index 2, "before" gives 2 and "after" gives 3.
                const int index = i->getIndex() + (id == insertAfterId ? 1 : 0);
                made->moveToList (list, index, findHistory (this));
            }
            made->select (true); // taking it out of the list for the move deselected it
            return;
        }

        default:
            return;
    }
}

int AudioItemComp::runMenu (juce::PopupMenu& menu)
{
    if (menuHook)
        return menuHook (menu);

    // showMenu blocks until the menu closes, and the row may be deleted meanwhile. Nothing here
    // touches a member afterwards, and callers need a SafePointer, as in showContextMenu.
    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this));
}

void AudioItemComp::showContextMenu()
{
    if (audioItem.get() == nullptr)
        return;

    juce::PopupMenu menu;
    addContextMenuItems (menu, 0);

    juce::Component::SafePointer<AudioItemComp> self (this);
    const int chosen = runMenu (menu);

    if (self != nullptr)
        contextMenuResult (chosen);
}

bool AudioItemComp::refusesDrop (TallmarkTreeItemDragAndDropComponent& payload)
{
    // A preset of the item's kind replaces, and so removes, the item.
    auto* i = audioItem.get();
    // The qualified call skips overrides and asks AudioItem's own test, so a locked item can still
    // take drops that only its subclass understands.
    return i == nullptr || (!i->isRemovable() && i->AudioItem::isInterestedInDrag (&payload));
}

bool AudioItemComp::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    payload.setTargetComponent (this);

    auto* i = audioItem.get();
    if (i == nullptr || refusesDrop (payload))
        return false;

    return i->isInterestedInDrag (&payload);
}

void AudioItemComp::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* i = audioItem.get();
    if (i == nullptr || refusesDrop (payload) || !i->isInterestedInDrag (&payload))
        return;

    auto* history = findHistory (this);
    payload.setHistory (history);

    // Items with a drop of their own (a sound taking an audio file) perform it themselves.
    if (!i->AudioItem::isInterestedInDrag (&payload))
    {
        const juce::ScopedLock sl (findLock (this));
        i->itemDropped (x, y, &payload);
        return;
    }

    // The file is read before the lock is taken; a preset that does not parse replaces nothing.
    juce::String error;
    auto element = i->readDroppedPreset (&payload, &error);

    if (element == nullptr)
    {
        ErrorAlert::show (error);
        return;
    }

    const juce::ScopedLock sl (findLock (this));
    i->replaceWith (*element, history);
}

void AudioItemComp::payloadDraggedOver (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    if (auto* i = audioItem.get())
        i->itemDragMove (x, y, &payload);
}

void AudioItemComp::buttonClicked (juce::Button* button)
{
    auto* i = audioItem.get();
    auto* list = itemList.get();

    if (button == &muteButton || button == &soloButton)
    {
        // The button has already changed its own item; the code below only spreads that state to
        // the rest of the selection. A click on an unselected row therefore ends here.
        if (i == nullptr || list == nullptr || !getSelection().isSelected (i))
            return;

        // The button delivers its click under the processing lock; taken again for rows that
        // call this themselves.
        const juce::ScopedLock sl (findLock (this));

        if (button == &soloButton)
        {
            list->setSoloedForSelection (i->isSoloed());
            return;
        }

        // The other rows' changes join the button's "toggle mute", so one undo restores all.
        auto* history = findHistory (this);
        if (history == nullptr)
        {
            list->setMutedForSelection (i->isMuted());
            return;
        }

        // With A, B and C selected, A just muted and B muted before, only C gets a change: A is
        // left out because its button has recorded it, B because it already matches.
        const auto selected = getSelection().getItemArray();
        for (auto* s : selected)
            if (auto* other = dynamic_cast<AudioItem*> (s);
                other != nullptr && other != i && other->isMuted() != i->isMuted())
                history->perform (new UndoAbleMutoSoloChange (*other, i->isMuted()));

        return;
    }

    AudioItemCompLight::buttonClicked (button);
}

void AudioItemComp::deleteClicked()
{
    auto* i = audioItem.get();
    if (i == nullptr || !i->isRemovable())
        return;

    // The menu's rule: a list never goes below its minimum count.
    if (auto* list = itemList.get(); list != nullptr && list->size() <= list->getMinimumItemCount())
        return;

    // Opened after the checks, so a refused click leaves no empty transaction.
    auto* history = beginTransaction ("remove", this);

    const juce::ScopedLock sl (findLock (this));
    i->removeToTrash (history);
}

void AudioItemComp::paint (juce::Graphics& g)
{
    if (audioItem.get() == nullptr)
        hideChildrenIfItemGone();
    else
        AudioItemCompLight::paint (g);
}

// The zones are drawn here and not in paint, or the buttons and the name would cover them.
void AudioItemComp::paintOverChildren (juce::Graphics& g)
{
    if (audioItem.get() != nullptr)
        paintDropZones (g);
}

void AudioItemComp::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The lower zone takes the odd pixel: a height of 25 splits into 12 and 13, without a gap.
    dropBefore.area = {0, 0, w, h / 2};
    dropAfter.area = {0, h / 2, w, h - h / 2};

    muteButton.setBounds (0, 0, h, h);
    soloButton.setBounds (h, 0, h, h);
    // At 200 by 25 the name gets 125 pixels from x = 50 and the delete button starts at 175. In a
    // row narrower than three heights the name has no width and the delete button stays right of
    // solo, cut off by the row's edge.
    getNameLabel().setBounds (2 * h, 0, juce::jmax (0, w - 3 * h), h);
    getDeleteButton().setBounds (juce::jmax (2 * h, w - h), 0, h, h);
}

void AudioItemComp::mouseUp (const juce::MouseEvent& e)
{
    if (audioItem.get() == nullptr)
        return;

    AudioItemCompLight::mouseUp (e);

    // Comes last because the row may not survive the menu; the base class has settled the
    // selection by then.
    if (e.mods.isPopupMenu() && e.getDistanceFromDragStart() == 0 && !startedOnSlider (e))
        showContextMenu();
}

void AudioItemComp::mouseDrag (const juce::MouseEvent& e)
{
    auto* i = audioItem.get();
    if (i == nullptr || startedOnSlider (e) || e.getDistanceFromDragStart() == 0)
        return;

    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->setHistory (findHistory (this));
    // Only this row's item is added here, even when several rows are selected.
    payload->addDraggable (i);
    payload->setDragModifiers (e.mods);
    payload->startDrag (this);
}
