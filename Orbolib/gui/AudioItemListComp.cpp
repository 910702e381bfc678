/*
 * Turns a list into a strip of row components, one for each item that makes one, and passes keys,
 * commands and drops back to the list. setList() and the list's change messages lead to rebuild(),
 * which remakes the rows only when needed; checkSize() then either resizes the component to its
 * content or lays it out again. The rows report their own resizing back to checkSize(), so layout
 * and row sizes settle between them. Selection lives in the list, not here, and removals and drops
 * change the model under the lock found from the component.
 */
#include "AudioItemListComp.h"

#include "BriskoLook.h"
#include "ListComp.h"
#include "TallmarkTreeItemDragAndDropComponent.h"

#include "Orbolib/core/AudioItem.h"
#include "Orbolib/core/AudioItemList.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/List.h"
#include "Orbolib/core/ListItem.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"

std::function<int (juce::PopupMenu&)> AudioItemListComp::menuHook;

AudioItemListComp::AudioItemListComp (ListReadInterface* l, bool withLabel, bool withAddButton,
                                      bool isHorizontal)
    : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , showLabel (withLabel)
    , showAddButton (withAddButton)
    , horizontal (isHorizontal)
    , minimumItemSize (BriskoLook::getInstance()->rowHeight)
{
    for (auto* b : {&forwardButton, &backButton})
    {
        // Rows are added later than these buttons and would otherwise cover them, since both share
        // the strip's first and last unit.
        b->setAlwaysOnTop (true);
        b->addListener (this);
        addChildComponent (b);
    }

    addButton.addListener (this);
    if (showAddButton)
        addAndMakeVisible (addButton);

    if (showLabel)
        addAndMakeVisible (label);

    setWantsKeyboardFocus (true);
    commands = {selectAllCommand, removeCommand};

    // Comes last because it builds and lays out the rows, which needs the flags, the unit size and
    // the buttons set up above.
    setList (l);
}

AudioItemListComp::~AudioItemListComp()
{
    setList (nullptr);

    for (auto* row : itemComponents)
        row->removeComponentListener (this);
    itemComponents.clear();

    addButton.removeListener (this);
    forwardButton.removeListener (this);
    backButton.removeListener (this);
}

void AudioItemListComp::setList (ListReadInterface* newList)
{
    if (newList == list.get() && newList != nullptr)
        return;

    if (auto* old = list.get())
        old->removeChangeListener (this);

    list = newList;

    if (newList != nullptr)
    {
        newList->addChangeListener (this);
        rebuild();
    }
}

ListReadInterface* AudioItemListComp::getList() const
{
    return list.get();
}

void AudioItemListComp::setHorizontal (bool shouldBeHorizontal)
{
    horizontal = shouldBeHorizontal;

    if (!getLocalBounds().isEmpty())
        resized();
}

void AudioItemListComp::setAutoHeight (bool shouldFollowContent)
{
    autoHeight = shouldFollowContent;
    checkSize();
}

void AudioItemListComp::rebuild()
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    const auto items = l->getAllItems();

    // The second test remakes the rows when the list has items but no row exists, or the reverse,
    // even if the remembered items match. Where no item makes a component, each change message
    // thus tries again.
    if (!shownItems.matches (items) || itemComponents.isEmpty() != items.isEmpty())
    {
        shownItems.set (items);

        for (auto* row : itemComponents)
            row->removeComponentListener (this);
        itemComponents.clear();

        for (auto* item : items)
        {
            if (item == nullptr)
                continue;

            if (auto* row = item->createComponent())
            {
                itemComponents.add (row);
                row->addComponentListener (this);
                addAndMakeVisible (row);
            }
        }
    }

    checkSize();
}

int AudioItemListComp::getContentSize() const
{
    // With a unit of 20, label and add button shown and rows 20, 50 and 10 high, the vertical sum
    // is 20 + (20 + 50 + 20) + 20 = 130: the short row counts as a full unit, just as
    // layoutVertical() places it.
    const int unit = minimumItemSize;
    int sum = 0;

    if (horizontal)
    {
        if (showLabel)
            sum += juce::jmax (unit, label.getWidth());
        for (auto* row : itemComponents)
            sum += juce::jmax (unit, row->getWidth());
        if (showAddButton)
            sum += juce::jmax (unit, addButton.getWidth());
    }
    else
    {
        if (showLabel)
            sum += unit;
        for (auto* row : itemComponents)
            sum += juce::jmax (unit, row->getHeight());
        if (showAddButton)
            sum += unit;
    }

    return sum;
}

void AudioItemListComp::checkSize()
{
    const int content = getContentSize();

    // setSize() calls resized() itself when the height changes; in the other case the layout has
    // to be asked for, as the rows may have changed while the component's size did not.
    if (content != getHeight() && autoHeight && !horizontal)
        setSize (getWidth(), content);
    else
        resized();
}

void AudioItemListComp::resized()
{
    if (horizontal)
        layoutHorizontal();
    else
        layoutVertical();
}

void AudioItemListComp::layoutVertical()
{
    const int w = getWidth();
    const int h = getHeight();
    const int unit = minimumItemSize;

    // Content of 130 in a height of 80 allows offsets from 0 to 50, and content that fits forces
    // 0, so shrinking the list or growing the view leaves no gap from an old offset.
    scrollOffset = juce::jlimit (0, juce::jmax (0, getContentSize() - h), scrollOffset);

    backButton.setVisible (scrollOffset > 0);
    backButton.setBounds (0, 0, w, unit);

    int y = -scrollOffset;

    if (showLabel)
    {
        label.setBounds (0, y, w, unit);
        y += unit;
    }

    if (showAddButton)
    {
        // Callers may have moved the button into a toolbar of their own; its place stays.
        if (addButton.getParentComponent() == this)
            addButton.setBounds (0, y, w, unit);
        y += unit;
    }

    for (auto* row : itemComponents)
    {
        const int rowHeight = juce::jmax (unit, row->getHeight());
        row->setBounds (8, y, juce::jmax (0, w - 8), rowHeight);
        y += rowHeight;
    }

    // y is now the content's lower end as seen in the view. With 130 of content in a height of 80
    // it is 130 at offset 0, so the button shows; at offset 50 it is 80 and the button hides.
    forwardButton.setVisible (y > h);
    forwardButton.setBounds (0, h - unit, w, unit);
}

void AudioItemListComp::layoutHorizontal()
{
    const int w = getWidth();
    const int h = getHeight();
    const int unit = minimumItemSize;

    scrollOffset = juce::jlimit (0, juce::jmax (0, getContentSize() - w), scrollOffset);

    int x = -scrollOffset;

    if (showLabel)
    {
        label.setBounds (x, 0, unit, h);
        x += juce::jmax (unit, label.getWidth());
    }

    for (auto* row : itemComponents)
    {
        const int rowWidth = juce::jmax (unit, row->getWidth());
        row->setBounds (x, 0, rowWidth, h);
        x += rowWidth;
    }

    if (showAddButton && addButton.getParentComponent() == this)
        addButton.setBounds (x, 0, unit, h);

    // Rows that do not fit are cut off.
    backButton.setVisible (false);
    forwardButton.setVisible (false);
}

void AudioItemListComp::buttonClicked (juce::Button* button)
{
    const int page = horizontal ? getWidth() : getHeight();

    if (button == &forwardButton)
    {
        // No range check here: resized() limits the offset. From 0, a page of 80 over 130 of
        // content ends at 50, not 80.
        scrollOffset += page;
        resized();
    }
    else if (button == &backButton)
    {
        scrollOffset -= page;
        resized();
    }
    else if (button == &addButton)
        ListComp::addFromMenu (*this, list.get(), addButton.getButtonText());
}

void AudioItemListComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void AudioItemListComp::componentMovedOrResized (juce::Component& changed, bool, bool wasResized)
{
    // layoutVertical() and layoutHorizontal() resize rows themselves and so come back here. It
    // ends because JUCE reports no move or resize when the bounds set are the ones already there.
    if (wasResized && itemComponents.contains (&changed))
        checkSize();
}

bool AudioItemListComp::keyPressed (const juce::KeyPress& key)
{
    auto* l = list.get();
    if (l == nullptr)
        return false;

    const int code = key.getKeyCode();
    const int previousKey = horizontal ? juce::KeyPress::leftKey : juce::KeyPress::upKey;
    const int nextKey = horizontal ? juce::KeyPress::rightKey : juce::KeyPress::downKey;
    if (code != previousKey && code != nextKey)
        return false;

    auto& selection = l->getSelection();
    // Steps start at the item selected last, or at item 0 when nothing is selected. Without an
    // item to start from, the key stays unhandled.
    auto* from = selection.getNumSelected() > 0 ? selection.getSelectedItem (selection.getNumSelected() - 1)
                                                : l->getItem (0);
    if (from == nullptr)
        return false;

    auto* found = code == nextKey ? from->getNextWrapped() : from->getPreviousWrapped();
    if (found != nullptr)
        selection.addToSelectionBasedOnModifiers (found, HeldModifiers::selectionModifiers());

    return true;
}

//==============================================================================
juce::ApplicationCommandTarget* AudioItemListComp::getNextCommandTarget()
{
    return OrboCommandTarget::getNextCommandTarget();
}

void AudioItemListComp::getAllCommands (juce::Array<juce::CommandID>& result)
{
    OrboCommandTarget::getAllCommands (result);
}

void AudioItemListComp::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id == selectAllCommand || id == removeCommand)
        describeCommand (id, info);
    else
        info.setActive (false);
}

bool AudioItemListComp::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    if (info.commandID == removeCommand)
    {
        removeSelectedItems (info.originatingComponent != nullptr ? info.originatingComponent : this);
        return true;
    }

    if (info.commandID == selectAllCommand)
    {
        selectAllItems();
        return true;
    }

    return invokeOnTarget (this, info);
}

void AudioItemListComp::removeSelectedItems (const juce::Component* origin)
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    auto* history = beginTransaction ("remove items", origin);
    // A copy, because removing items may change the live selection while the loop runs.
    const auto selected = l->getSelection().getItemArray();

    auto* itemList = dynamic_cast<AudioItemList*> (l);
    const int minimum = itemList != nullptr ? itemList->getMinimumItemCount() : 0;

    // One hold for the whole loop, so code waiting for this lock sees none of the removals or all
    // of them.
    const juce::ScopedLock sl (findLock (this));

    // The size is read anew for each item: with 5 items, a minimum of 2 and 4 removable ones
    // selected, three go and the fourth stays.
    for (auto* item : selected)
    {
        // Locked items stay, and the list keeps its minimum count, as the row menu's rule has it.
        if (item == nullptr || !item->isRemovable() || l->size() <= minimum)
            continue;

        item->removeToTrash (history);
    }
}

void AudioItemListComp::selectAllItems()
{
    auto* l = list.get();
    if (l == nullptr)
        return;

    auto& selection = l->getSelection();
    // The item selected last is the one keyPressed() steps from and AudioItemListEditorComp shows.
    // With nothing selected before, A, B, C are added as C, B, A, which gives A that part.
    for (int i = l->size(); --i >= 0;)
        if (auto* item = l->getItem (i))
            selection.addToSelection (item);
}

//==============================================================================
bool AudioItemListComp::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* target = dynamic_cast<VirtualDragAndDropTarget*> (list.get());
    return target != nullptr && target->isInterestedInDrag (&payload);
}

void AudioItemListComp::payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    if (auto* target = dynamic_cast<VirtualDragAndDropTarget*> (list.get()))
        dropIntoList (*this, *target, x, y, payload);
}

// The target's type and the payload choose the way: a target that is no AudioItemList handles the
// drop in itemDropped(), an item the list takes is moved or copied, and anything else is tried as
// preset files.
void AudioItemListComp::dropIntoList (juce::Component& view, VirtualDragAndDropTarget& dropTarget, int x,
                                      int y, TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* target = &dropTarget;
    if (!target->isInterestedInDrag (&payload))
        return;

    auto* history = findHistory (&view);
    payload.setHistory (history);

    auto* itemList = dynamic_cast<AudioItemList*> (target);
    if (itemList == nullptr)
    {
        const juce::ScopedLock sl (findLock (&view));
        target->itemDropped (x, y, &payload);
        return;
    }

    juce::WeakReference<AudioItemList> guard (itemList);

    if (auto* dragged = payload.getFirstAudioItem();
        dragged != nullptr && itemList->takesDroppedItem (dragged))
    {
        // The question comes first, with the lock free.
        int choice = AudioItemList::moveDropId;
        juce::WeakReference<AudioItem> draggedItem (dragged);
        juce::Component::SafePointer<juce::Component> self (&view);

        // A popup-click drag asks and takes no notice of Alt; otherwise Alt means copy and no key
        // means move. A menu closed without a choice gives 0, which goes on to applyDropChoice()
        // like any other id.
        if (payload.getDragModifiers().isPopupMenu())
        {
            juce::PopupMenu menu;
            itemList->fillDropMenu (menu);
            choice = menuHook ? menuHook (menu)
                              : menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&view));
        }
        else if (HeldModifiers::isAltHeld())
        {
            choice = AudioItemList::copyDropId;
        }

        // The menu may have outlived this view, the list, the item or the history.
        if (self == nullptr || guard == nullptr || draggedItem == nullptr)
            return;

        // Looked up again, since the pointer found before the menu may no longer be valid, and the
        // payload must not keep the old one.
        history = findHistory (&view);
        payload.setHistory (history);

        // A row from another editor (a second instance) leaves a list that its own audio thread
        // walks under its own lock. Taken in address order, so no two drops take them crosswise.
        auto* from = payload.getSourceComponent();
        auto* firstLock = &findLock (&view);
        auto* secondLock = &findLock (from != nullptr ? from : &view);
        if (secondLock < firstLock)
            std::swap (firstLock, secondLock);

        const juce::ScopedLock sl (*firstLock);
        // Where both pointers name the same lock, juce::CriticalSection lets the thread that holds
        // it enter again.
        const juce::ScopedLock sourceLock (*secondLock);
        itemList->applyDropChoice (choice, *draggedItem, history);
        itemList->getMuteSoloSet().handleAsyncUpdate();
        return;
    }

    // Files are read before the lock is taken.
    const auto elements = itemList->readDroppedPresets (&payload);
    if (guard == nullptr || elements.isEmpty())
        return;

    const juce::ScopedLock sl (findLock (&view));
    itemList->addDroppedPresets (elements, history);
    itemList->getMuteSoloSet().handleAsyncUpdate();
}

//==============================================================================
void AudioItemListComp::paint (juce::Graphics& g)
{
    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, (float)getWidth(), (float)getHeight(),
                             BriskoLook::getCornerRadius());
}

void AudioItemListComp::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, since the rows would hide marks drawn in paint().
    paintDropZones (g);
}
