#include "ResultListComponent.h"
#include "Results.h"
#include "SQLLiteDB.h"
#include "Sortelle.h"
#include "TaggedItem.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/gui/AudioDragAndDropContainer.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

#include <sqlite3.h>

ResultListComponent::ResultListComponent (Results& r, int row)
    : results (&r)
{
    setComponentID ("ResultItem");
    setWantsKeyboardFocus (true);

    iconButton.setComponentID ("ResultIcon");
    deleteButton.setComponentID ("RemoveResult");
    nameLabel.setEditable (false, true, false);

    addAndMakeVisible (iconButton);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (nameLabel);

    nameLabel.addListener (this);
    deleteButton.addListener (this);
    iconButton.addMouseListener (this, true);
    nameLabel.addMouseListener (this, false);

    setRow (row);
}

ResultListComponent::~ResultListComponent()
{
    iconButton.removeMouseListener (this);
    nameLabel.removeMouseListener (this);
    deleteButton.removeListener (this);
    nameLabel.removeListener (this);
}

void ResultListComponent::setRow (int row)
{
    auto* r = results.get();
    if (r == nullptr)
        return;

    auto* previous = item.get();
    item = r->getItem (row);
    boundRow = row;

    // An edit in progress belongs to the item it was started on; a reused row drops it.
    if (item.get() != previous && nameLabel.isBeingEdited())
        nameLabel.hideEditor (true);

    // A reused row never shows another item's name, also when its own lookup finds no row.
    if ((item.get() != previous || item == nullptr) && !nameLabel.isBeingEdited())
    {
        nameLabel.setText ({}, juce::dontSendNotification);
        storedName.clear();
    }

    if (auto* shown = item.get())
        iconButton.setIcon (shown->getIconName());

    loadNameFromDatabase();

    if (!isItemSelected())
        return;

    // A refresh rebinds the rows: only a list that has the focus may pass it to its row, or a key
    // meant for the search box would reach the selected results.
    auto* list = findParentComponentOfClass<juce::ListBox>();
    toFront (list != nullptr && list->hasKeyboardFocus (true));
}

void ResultListComponent::loadNameFromDatabase()
{
    auto* shown = item.get();
    auto* model = shown != nullptr && results != nullptr ? shown->getSortelle() : nullptr;
    if (model == nullptr)
        return;

    auto& database = model->getDatabase();
    const juce::ScopedLock sl (database.getLock());

    // A connection would create a missing file.
    const auto file = database.getFile();
    if (!file.existsAsFile())
        return;

    SQLLiteDB::readOneRow (file, "SELECT name,type FROM data WHERE id=?", {shown->getId()},
                           [this] (sqlite3_stmt* row)
                           {
                               storedName = SQLLiteDB::columnText (row, 0);

                               // Setting a label's text closes its editor: every arriving row
                               // rebinds the rows and would throw an edit in progress away.
                               if (!nameLabel.isBeingEdited())
                                   nameLabel.setText (storedName, juce::dontSendNotification);
                           });
}

int ResultListComponent::positionOfItem() const
{
    auto* r = results.get();
    auto* shown = item.get();
    if (r == nullptr || shown == nullptr)
        return -1;

    const juce::ScopedLock sl (r->getLock());

    // The row it was bound to, unless the items moved since.
    if (r->getItem (boundRow) == shown)
        return boundRow;

    for (int row = r->getNumRows(); --row >= 0;)
        if (r->getItem (row) == shown)
            return row;

    return -1;
}

bool ResultListComponent::isItemSelected() const
{
    auto* r = results.get();
    const int position = positionOfItem();
    return r != nullptr && position >= 0 && r->getSelectedRows().contains (position);
}

void ResultListComponent::mouseDown (const juce::MouseEvent& e)
{
    auto* r = results.get();
    auto* shown = item.get();
    if (r == nullptr || shown == nullptr)
        return;

    if (e.eventComponent == &iconButton || iconButton.isParentOf (e.eventComponent))
    {
        shown->open();
        return;
    }

    if (e.mods.isPopupMenu())
        return;

    r->listBoxItemClicked (positionOfItem(), e);
}

void ResultListComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* shown = item.get();
    if (shown == nullptr || results == nullptr || e.getDistanceFromDragStart() == 0)
        return;

    // Filling the payload again would empty the drag already under way.
    if (auto* dragContainer = AudioDragAndDropContainer::findOutermost (this);
        dragContainer == nullptr || dragContainer->isDragAndDropActive())
        return;

    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addOwnedTaggedItem (*shown);
    payload->setDragModifiers (e.mods);
    payload->startDrag (this);
}

void ResultListComponent::paint (juce::Graphics& g)
{
    if (results == nullptr)
        return;

    const auto* look = BriskoLook::getInstance();
    BriskoLook::fillRoundedBox (g, isItemSelected() ? look->accentColour : look->baseColour, 0.0f, 0.0f,
                                (float)getWidth(), (float)getHeight(), 0.0f);
}

void ResultListComponent::paintOverChildren (juce::Graphics& g)
{
    BriskoLook::drawBevelBox (g, BriskoLook::getInstance()->baseColour, 0.0f, 0.0f, (float)getWidth(),
                              (float)getHeight(), 10.0f, 0.0f);
}

bool ResultListComponent::keyPressed (const juce::KeyPress& key)
{
    auto* r = results.get();
    auto* shown = item.get();

    if (key == juce::KeyPress::backspaceKey || key == juce::KeyPress::deleteKey)
    {
        if (r != nullptr && shown != nullptr)
            r->deleteSelected (this);
        return true;
    }

    if (key == juce::KeyPress::rightKey)
    {
        if (r != nullptr && shown != nullptr)
            shown->open();
        return true;
    }

    return false;
}

void ResultListComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    iconButton.setBounds (0, 0, h, h);
    deleteButton.setBounds (w - h, 0, h, h);
    nameLabel.setBounds (iconButton.getRight(), 0, deleteButton.getX() - iconButton.getRight(), h);
}

void ResultListComponent::labelTextChanged (juce::Label* label)
{
    auto* shown = item.get();
    if (label != &nameLabel || shown == nullptr || results == nullptr)
        return;

    beginTransaction ("rename tagged item", this);
    auto renamed = shown->clone();
    renamed->setName (nameLabel.getText());
    performUndoable (std::make_unique<TaggedItem::UndoableChangeAction> (*shown, *renamed), this);

    // The label shows what was typed: a rename the file refused must not stay on show.
    loadNameFromDatabase();
}

void ResultListComponent::buttonClicked (juce::Button* button)
{
    auto* shown = item.get();
    auto* model = shown != nullptr && results != nullptr ? shown->getSortelle() : nullptr;
    if (button != &deleteButton || model == nullptr)
        return;

    beginTransaction ("delete tagged items", this);
    performUndoable (
        std::make_unique<TaggedItem::UndoableDeleteAction> (juce::Array<int>{shown->getId()}, *model), this);
}
