/*
 * Gives the row of any ListItem its name label, delete button, selection and arrow keys. The row
 * listens to its item and to up to two selections, that of its reader and that of the list it was
 * built in; their changes meet in changeListenerCallback, which updates name, focus and painting.
 * Clicks, keys and painting work on the one selection that getSelection picks. A click is split
 * between mouseDown and mouseUp, with deferredSelect carrying the decision across, so both must
 * arrive; ChildMouseWatcher passes on those that land on children.
 */
#include "AudioItemCompLight.h"

#include "BriskoLook.h"
#include "ListComp.h"
#include "ParameterSlider.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/List.h"
#include "Orbolib/core/ListItem.h"
#include "Orbolib/core/LockSource.h"
#include "Orbolib/core/OrboHistory.h"

namespace
{
// Serves rows that have neither reader nor list; lives until the program exits.
juce::SelectedItemSet<ListItem*>& sharedEmptySelection()
{
    static juce::SelectedItemSet<ListItem*> empty;
    return empty;
}
} // namespace

/** Hands the row the mouse events of the children whose clicks it shares (the name label, a
    slider), as if they had happened on the row. */
class AudioItemCompLight::ChildMouseWatcher : public juce::MouseListener
{
public:
    explicit ChildMouseWatcher (AudioItemCompLight& r)
        : row (r)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // The converted event has positions relative to the row but keeps originalComponent, which
        // startedOnSlider relies on.
        if (row.isForwardedChildEvent (e))
            row.mouseDown (e.getEventRelativeTo (&row));
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (row.isForwardedChildEvent (e))
            row.mouseDrag (e.getEventRelativeTo (&row));
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (row.isForwardedChildEvent (e))
            row.mouseUp (e.getEventRelativeTo (&row));
    }

private:
    AudioItemCompLight& row;
};

AudioItemCompLight::AudioItemCompLight (ListItem& i)
    : juce::Component (i.getName())
    , item (&i)
    , listAtConstruction (i.getList())
    , nameLabel (i)
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setWantsKeyboardFocus (false);
    nameLabel.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (nameLabel);

    deleteButton.setTooltip ({});
    deleteButton.addListener (this);
    addAndMakeVisible (deleteButton);

    childWatcher = std::make_unique<ChildMouseWatcher> (*this);
    // The true brings in the events of nested children. The row's own events reach the watcher as
    // well, and isForwardedChildEvent turns them away, or each click would be handled twice.
    addMouseListener (childWatcher.get(), true);

    static_cast<juce::ChangeBroadcaster&> (i).addChangeListener (this);
    follow (listSelection, i.getList());

    setWantsKeyboardFocus (true);
}

AudioItemCompLight::~AudioItemCompLight()
{
    removeMouseListener (childWatcher.get());
    deleteButton.removeListener (this);

    stopFollowing (readerSelection);
    stopFollowing (listSelection);

    if (auto* i = item.get())
        static_cast<juce::ChangeBroadcaster*> (i)->removeChangeListener (this);
}

void AudioItemCompLight::follow (FollowedSelection& followed, ListReadInterface* owner)
{
    if (owner != nullptr && followed.owner.get() == owner && followed.set == &owner->getSelection())
        return;

    stopFollowing (followed);

    if (owner == nullptr)
        return;

    followed.owner = owner;
    followed.set = &owner->getSelection();
    followed.set->addChangeListener (this);
}

void AudioItemCompLight::stopFollowing (FollowedSelection& followed)
{
    // The set is a plain pointer, used only while its owner is alive; with the owner gone there is
    // no registration left to remove.
    if (followed.owner.get() != nullptr && followed.set != nullptr)
        followed.set->removeChangeListener (this);

    followed.owner = nullptr;
    followed.set = nullptr;
}

List* AudioItemCompLight::getListAtConstruction() const
{
    return dynamic_cast<List*> (listAtConstruction.get());
}

ListReadInterface* AudioItemCompLight::getReader() const
{
    return reader.get();
}

void AudioItemCompLight::setReader (ListReadInterface* newReader)
{
    if (newReader == nullptr)
        return;

    reader = newReader;
    follow (readerSelection, newReader);
    // Called by hand so that the row shows the new selection at once, without waiting for its next
    // change.
    changeListenerCallback (&newReader->getSelection());
}

juce::SelectedItemSet<ListItem*>& AudioItemCompLight::getSelection() const
{
    // The view's reader comes first, then the item's current list. An item taken out of its list
    // falls back on the list the row was built with, so its row still finds a selection.
    if (auto* r = reader.get())
        return r->getSelection();

    if (auto* i = item.get())
        if (auto* now = i->getList())
            return now->getSelection();

    if (auto* atConstruction = listAtConstruction.get())
        return atConstruction->getSelection();

    return sharedEmptySelection();
}

void AudioItemCompLight::selectItem (ListItem* itemToSelect, juce::ModifierKeys modifiers)
{
    if (itemToSelect == nullptr)
        return;

    auto& selection = getSelection();

    // Taking the item out first puts it back at the end, and the last selected item is the one
    // arrow keys and shift ranges start from. It also keeps a held command key from toggling the
    // item off.
    if (selection.isSelected (itemToSelect))
        selection.deselect (itemToSelect);

    selection.addToSelectionBasedOnModifiers (itemToSelect, modifiers);
}

void AudioItemCompLight::buttonClicked (juce::Button* button)
{
    if (button == &deleteButton)
        deleteClicked();
}

void AudioItemCompLight::deleteClicked()
{
    auto* i = item.get();
    if (i == nullptr || !i->isRemovable())
        return;

    auto* history = beginTransaction ("remove " + getName(), this);

    const juce::ScopedLock sl (findLock (this));
    i->removeToTrash (history);
}

void AudioItemCompLight::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* i = item.get();
    if (i == nullptr)
        return;

    if (source == static_cast<juce::ChangeBroadcaster*> (i))
        setName (i->getName());

    auto& selection = getSelection();

    // So that the arrow keys start from the newly selected row: with several selected, only the
    // last selected takes the focus (any other would win by its place among the listeners).
    const int numSelected = selection.getNumSelected();
    const bool lastSelected = numSelected > 0 && selection.getSelectedItem (numSelected - 1) == i;

    // The source test keeps a rename, or a change in the other followed selection, from moving the
    // focus.
    if (getWantsKeyboardFocus() && isEnabled() && lastSelected && source == &selection && isShowing())
        grabKeyboardFocus();

    repaint();
}

bool AudioItemCompLight::hideChildrenIfItemGone()
{
    if (item.get() != nullptr)
        return false;

    // Children hold the model weakly too, but still draw their faces.
    for (auto* child : getChildren())
        child->setVisible (false);

    return true;
}

void AudioItemCompLight::paint (juce::Graphics& g)
{
    if (hideChildrenIfItemGone())
        return;

    auto* i = item.get();

    auto& selection = getSelection();
    if (!selection.isSelected (i))
        return;

    // The index is valid because the item is selected, so the count is at least 1. The stronger
    // tint marks where the next arrow key starts.
    const bool last = selection.getSelectedItem (selection.getNumSelected() - 1) == i;
    const auto& look = *BriskoLook::getInstance();

    BriskoLook::fillRoundedBox (g, look.accentColour.withAlpha (last ? 0.5f : 0.25f), 0.0f, 0.0f,
                                (float)getWidth(), (float)getHeight(), BriskoLook::getCornerRadius());
}

void AudioItemCompLight::resized()
{
    const int h = getHeight();
    const int w = getWidth();

    nameLabel.setBounds (0, 0, juce::jmax (0, w - h), h);
    deleteButton.setBounds (nameLabel.getWidth(), 0, h, h);
}

bool AudioItemCompLight::startedOnSlider (const juce::MouseEvent& e) const
{
    // Walks up from the component really hit, since a press can land on a child inside the slider.
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<ParameterSlider*> (c) != nullptr)
            return true;

    return false;
}

bool AudioItemCompLight::isForwardedChildEvent (const juce::MouseEvent& e) const
{
    if (e.eventComponent == this || e.originalComponent == this)
        return false;

    // Buttons, and anything inside them, keep their clicks, so that pressing delete does not also
    // select the row.
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<const juce::Button*> (c) != nullptr)
            return false;

    for (const auto& child : ignoredChildren)
        if (auto* c = child.getComponent();
            c != nullptr && (c == e.originalComponent || c->isParentOf (e.originalComponent)))
            return false;

    return isParentOf (e.originalComponent);
}

void AudioItemCompLight::mouseDown (const juce::MouseEvent& e)
{
    auto* i = item.get();
    if (i == nullptr || !isEnabled())
        return;

    if (startedOnSlider (e))
    {
        // Mouse-up does the selecting, and only if the mouse did not move, so turning a slider
        // leaves the selection as it was.
        deferredSelect = true;
        return;
    }

    if (i->getList() == nullptr)
        return;

    // A popup click on a selected row defers nothing, so a selection of several rows survives for
    // the context menu.
    if (getSelection().isSelected (i))
    {
        // Settled at mouse-up, so that a selected row can still be dragged.
        deferredSelect = !e.mods.isPopupMenu();
    }
    else
    {
        // Selected right away, so that a drag starts on a selected row. Nothing is deferred, since
        // applying the modifiers again at mouse-up would toggle the row off with command held.
        getSelection().addToSelectionBasedOnModifiers (i, e.mods);
        deferredSelect = false;
    }
}

void AudioItemCompLight::mouseUp (const juce::MouseEvent& e)
{
    auto* i = item.get();
    if (i == nullptr || !isEnabled())
        return;

    if (startedOnSlider (e) && e.mods.isCommandDown())
        return;

    if (i->getList() == nullptr || e.getDistanceFromDragStart() != 0)
        return;

    auto& selection = getSelection();

    // Fills the range between the last two selected items; after a shift click on a new row these
    // are the previous last one and this row.
    if (!deferredSelect && selection.getNumSelected() >= 2 && e.mods.isShiftDown())
    {
        const int n = selection.getNumSelected();
        auto* a = selection.getSelectedItem (n - 2);
        auto* b = selection.getSelectedItem (n - 1);

        if (auto* source = getListAtConstruction(); source != nullptr && a != nullptr && b != nullptr)
        {
            const int from = juce::jmin (a->getIndex(), b->getIndex());
            const int to = juce::jmax (a->getIndex(), b->getIndex());

            // Items a filter of the view hides stay out: unseen, command 3 would trash them.
            auto* view = dynamic_cast<ListComp*> (getParentComponent());
            // The shown items are indexed like the view's own list, so they say something about
            // source only if the two are the same.
            const bool filtered = view != nullptr && view->getList() == static_cast<ListReadInterface*> (source);

            for (int k = juce::jmax (0, from); k <= to && k < source->size(); ++k)
                if (!filtered || view->getShownItems()[k] != nullptr)
                    selectItem (source->getItem (k), e.mods);
        }
    }

    // A plain click on one of several selected rows reduces the selection to that row; a command
    // click takes the row out.
    if (deferredSelect)
        selection.addToSelectionBasedOnModifiers (i, e.mods);

    // The range loop leaves the highest index last: with item 4 selected and item 1 shift-clicked,
    // the order is 1, 2, 3, 4. Moving the clicked item to the end makes it 2, 3, 4, 1, so the next
    // range or arrow key starts from it.
    if (selection.isSelected (i) && selection.getSelectedItem (selection.getNumSelected() - 1) != i)
    {
        selection.deselect (i);
        selection.addToSelection (i);
    }
}

bool AudioItemCompLight::keyPressed (const juce::KeyPress& key)
{
    auto* i = item.get();
    auto* listComp = dynamic_cast<ListComp*> (getParentComponent());
    if (i == nullptr || listComp == nullptr)
        return false;

    auto& selection = getSelection();
    if (selection.getNumSelected() == 0)
        return false;

    // From the last selected item, whichever row holds the focus: focus can stay behind on a
    // row that is no longer the last selected (a window without focus takes none).
    auto* from = selection.getSelectedItem (selection.getNumSelected() - 1);
    if (from == nullptr)
        return false;

    const bool horizontal = listComp->getOrientation() == ContentSizedComponent::horizontal;
    const int previousKey = horizontal ? juce::KeyPress::leftKey : juce::KeyPress::upKey;
    const int nextKey = horizontal ? juce::KeyPress::rightKey : juce::KeyPress::downKey;

    const int code = key.getKeyCode();
    if (code != previousKey && code != nextKey)
        return false;

    const bool forward = code == nextKey;
    ListItem* found = nullptr;

    if (auto* r = reader.get())
    {
        // Items the view's filters hide are stepped over, as the shift range leaves them out.
        const bool filtered = listComp->getList() == r;
        const auto& shown = listComp->getShownItems();
        const int size = r->size();
        const int index = r->indexOf (from);

        // The last step returns to the starting item, so it is found again when the others are
        // hidden. An empty reader skips the loop, and with it a division by zero.
        for (int step = 1; step <= size && found == nullptr; ++step)
        {
            // Adding size before the second % takes care of negative values: with 5 items, one
            // back from 0 is (-1 + 5) % 5 = 4, and one forward from 4 is 0.
            const int k = ((index + (forward ? step : -step)) % size + size) % size;
            if (!filtered || shown[k] != nullptr)
                found = r->getItem (k);
        }
    }
    else
    {
        found = forward ? from->getNextWrapped() : from->getPreviousWrapped();
    }

    // A null result is ignored by selectItem, yet the key counts as used. Without modifiers the
    // found item replaces the selection, with shift it joins it.
    selectItem (found, key.getModifiers());
    return true;
}

void AudioItemCompLight::parentHierarchyChanged()
{
    if (auto* listComp = dynamic_cast<ListComp*> (getParentComponent()))
    {
        // JUCE also calls this when an ancestor moves; the comparison limits setReader, and the
        // focus change it can cause, to a real change of list.
        if (auto* r = listComp->getList(); r != nullptr && r != reader.get())
            setReader (r);
    }
    else
    {
        stopFollowing (readerSelection);
    }
}
