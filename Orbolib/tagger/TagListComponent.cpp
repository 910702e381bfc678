/*
 * Shows one tag as a row of count, name and assign button, and turns clicks, drags and drops on it
 * into calls on the grid, the sortelle or the undo history. Changes of the tag, the grid's
 * selection and counts, and the results' selection all come in through changeListenerCallback(),
 * which refreshes only the parts the source affects. The model objects can go before the component
 * does, so each method fetches them from the weak references and checks them before use.
 */
#include "TagListComponent.h"
#include "Results.h"
#include "Sortelle.h"
#include "Tag.h"
#include "TagGrit.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/TaggedItemSource.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

namespace
{
// A finished edit renames the tag only through the button's undoable step: a direct rename first
// would leave that step nothing to undo.
class TagNameLabel : public NamableObjectLabel
{
public:
    using NamableObjectLabel::NamableObjectLabel;

protected:
    void textWasEdited() override {}
};
} // namespace

TagListComponent::TagListComponent (Tag& t)
    : TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , tag (&t)
    , grid (t.getGrid())
    , browser (t.getSortelle())
{
    // Kept in a weak reference of its own, so that the destructor can unregister from the results
    // without going through the browser.
    if (auto* s = browser.get())
        results = &s->getResults();

    setComponentID ("Tag");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    countLabel.setComponentID ("TagCount");
    countLabel.setJustificationType (juce::Justification::centredRight);
    countLabel.setWantsKeyboardFocus (false);
    countLabel.setMouseClickGrabsKeyboardFocus (false);

    nameLabel = std::make_unique<TagNameLabel> (t);

    assignButton.setComponentID ("TagAssign");
    assignButton.setWantsKeyboardFocus (false);
    assignButton.setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (countLabel);
    addAndMakeVisible (*nameLabel);
    addAndMakeVisible (assignButton);

    // Clicks and drags that start on the labels reach mouseUp() and mouseDrag() here as well. The
    // assign button is left out, so pressing it does not also select the tag.
    countLabel.addMouseListener (this, true);
    nameLabel->addMouseListener (this, true);
    nameLabel->addListener (this);
    assignButton.addListener (this);

    if (auto* g = grid.get())
    {
        g->getSelectedTags().addChangeListener (this);
        g->getCurrentCounts().addChangeListener (this);
    }
    if (auto* r = results.get())
        r->getSelectedItemSet().addChangeListener (this);
    t.addChangeListener (this);

    // With the tag as source both the icon and the counts are filled, so the button is complete
    // before the first message arrives.
    changeListenerCallback (&t);
}

TagListComponent::~TagListComponent()
{
    // Only what still lives: the grid and its tags are rebuilt while their buttons remain.
    if (auto* t = tag.get())
        t->removeChangeListener (this);
    if (auto* r = results.get())
        r->getSelectedItemSet().removeChangeListener (this);
    if (auto* g = grid.get())
    {
        g->getCurrentCounts().removeChangeListener (this);
        g->getSelectedTags().removeChangeListener (this);
    }

    assignButton.removeListener (this);
    nameLabel->removeListener (this);
    nameLabel->removeMouseListener (this);
    countLabel.removeMouseListener (this);
}

void TagListComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* t = tag.get();
    if (t == nullptr)
        return;

    // The tag refreshes everything, the results' selection only the icon, the grid's counts only
    // the label. A change of the selected tags matches neither branch and needs just the repaint
    // at the end, since paint() reads that selection itself.
    const bool fromTag = source == static_cast<juce::ChangeBroadcaster*> (t);
    auto* r = results.get();
    auto* g = grid.get();

    if (fromTag || (r != nullptr && source == &r->getSelectedItemSet()))
        assignButton.setIcon (t->getSelectionState());

    if (fromTag || (g != nullptr && source == &g->getCurrentCounts()))
    {
        const int found = t->getResultCount();
        const auto text = juce::String (found) + "/" + juce::String (t->getTotalCount());
        countLabel.setText (text, juce::dontSendNotification);
        countLabel.setTooltip (text);
        // A tag without hits in the current results is dimmed: 0 of 12 reads "0/12" at half
        // opacity, 3 of 12 reads "3/12" at full.
        setAlpha (found != 0 ? 1.0f : 0.5f);
    }

    repaint();
}

void TagListComponent::resized()
{
    const int h = BriskoLook::getInstance()->rowHeight;
    const int w = getWidth();
    // The name gets what the other two leave. With a row height of 20 and a width of 200, the
    // count takes 0 to 60, the button 180 to 200 and the name the 120 pixels between.
    countLabel.setBounds (0, 0, 3 * h, h);
    assignButton.setBounds (w - h, 0, h, h);
    nameLabel->setBounds (countLabel.getRight(), 0, assignButton.getX() - countLabel.getRight(), h);
}

void TagListComponent::paint (juce::Graphics& g)
{
    const auto* look = BriskoLook::getInstance();
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();

    // Once the tag is gone only the bevel below is drawn.
    if (auto* t = tag.get())
    {
        g.fillAll (look->darkColour);

        auto* model = grid.get();
        if (model != nullptr && model->getSelectedTags().isSelected (t->getId()))
            BriskoLook::fillRoundedBox (g, look->accentColour, 0.0f, 0.0f, w, h, 0.0f);
        else
            BriskoLook::fillBaseBox (g, 0.0f, 0.0f, w, h, 0.0f);

        paintDropZones (g);
    }

    BriskoLook::drawBevelBox (g, look->baseColour, 0.0f, 0.0f, w, h, 10.0f, 0.0f);
}

void TagListComponent::mouseUp (const juce::MouseEvent& e)
{
    auto* t = tag.get();
    auto* g = grid.get();
    // A release after the mouse has moved ends a drag and must not change the selection.
    if (t == nullptr || g == nullptr || e.getDistanceFromDragStart() != 0)
        return;

    auto& selected = g->getSelectedTags();
    const int id = t->getId();
    const auto& m = e.mods;

    // Any of these modifiers or buttons toggles this tag and leaves the other selected tags alone;
    // a plain left click falls through to selectOnly() and replaces the whole selection.
    if (m.isShiftDown() || m.isCtrlDown() || m.isCommandDown() || m.isRightButtonDown() ||
        m.isMiddleButtonDown())
    {
        if (selected.isSelected (id))
            selected.deselect (id);
        else
            selected.addToSelection (id);
        return;
    }

    selected.selectOnly (id);
}

void TagListComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* t = tag.get();
    // The counterpart of the test in mouseUp(): without movement the gesture is still a click.
    if (t == nullptr || !e.mods.isLeftButtonDown() || e.getDistanceFromDragStart() == 0)
        return;

    // Filling the payload again would empty the drag already under way.
    if (auto* dragContainer = AudioDragAndDropContainer::findOutermost (this);
        dragContainer == nullptr || dragContainer->isDragAndDropActive())
        return;

    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addDraggable (t);
    payload->setDragModifiers (e.mods);
    payload->startDrag (this);
}

Tag* TagListComponent::findDraggedTag (const TallmarkTreeItemDragAndDropComponent& payload)
{
    const auto dragged = payload.getLiveDraggedObjects();
    for (int i = dragged.size(); --i >= 0;)
        if (auto* found = dynamic_cast<Tag*> (dragged.getUnchecked (i)))
            return found;

    return nullptr;
}

bool TagListComponent::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    if (tag == nullptr)
        return false;

    // An item source is accepted before tags are looked at, in the same order as payloadDropped()
    // handles them. Otherwise the payload must hold a tag other than this one, as a swap with
    // itself would do nothing.
    if (payload.getFirstTaggedItemSource() != nullptr)
        return true;

    auto* dragged = findDraggedTag (payload);
    return dragged != nullptr && dragged != tag.get();
}

void TagListComponent::payloadDropped (int, int, TallmarkTreeItemDragAndDropComponent& payload)
{
    auto* t = tag.get();
    auto* s = browser.get();
    if (t == nullptr || s == nullptr)
        return;

    // An item source wins over any tag in the same payload. The return stands outside the inner
    // test, so a source that yields no item ends the drop too and does not fall through to the
    // swap.
    if (auto* source = payload.getFirstTaggedItemSource())
    {
        if (auto item = source->createTaggedItem())
            s->importFile (item->getName(), item->getType(), item->getFile().getFullPathName(), {t->getId()});
        return;
    }

    if (payload.getFirstAudioItem() != nullptr)
        return;

    auto* dragged = findDraggedTag (payload);
    if (dragged == nullptr || dragged == t)
        return;

    beginTransaction ("flip tags", this);
    // The copy must be taken before the first step, which puts the dragged tag's state on this
    // one. If A is dropped on B, B becomes A first; without the copy, A would then be given its
    // own state back and B's would be lost.
    const Tag before (*t);
    // Both steps follow a single beginTransaction(), so that they belong together as one "flip
    // tags" entry.
    performUndoable (std::make_unique<Tag::UndoableChange> (*t, *dragged), this);
    performUndoable (std::make_unique<Tag::UndoableChange> (*dragged, before), this);
}

void TagListComponent::buttonClicked (juce::Button* button)
{
    if (auto* t = tag.get(); t != nullptr && button == &assignButton)
        t->assignToSelection();
}

bool TagListComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    // Files of any kind are accepted here; no filtering by type takes place before addPaths()
    // hands them on.
    return true;
}

void TagListComponent::filesDropped (const juce::StringArray& files, int, int)
{
    addPaths (files);
}

void TagListComponent::browserFilesDropped (const juce::StringArray& files, int, int)
{
    addPaths (files);
}

void TagListComponent::addPaths (const juce::StringArray& files)
{
    auto* t = tag.get();
    auto* s = browser.get();
    // Both kinds of file drop end here, with this tag's id as the only one passed along. If the
    // tag or the browser is gone, the drop is ignored.
    if (t != nullptr && s != nullptr)
        s->addPaths (files, {t->getId()});
}

void TagListComponent::labelTextChanged (juce::Label* label)
{
    auto* t = tag.get();
    if (t == nullptr || label != nameLabel.get())
        return;

    beginTransaction ("rename tag", this);
    // The new name goes on a copy, so the tag still has its old name when the undoable step is
    // built from the two.
    Tag renamed (*t);
    renamed.setName (nameLabel->getText());
    performUndoable (std::make_unique<Tag::UndoableChange> (*t, renamed), this);
}
