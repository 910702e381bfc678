/*
 * Shows the results as a list box and takes drops of files and dragged items. The list is its own
 * model but keeps no rows: row count, painting, row components, clicks and keys are passed on to
 * the results. Changes come back through changeListenerCallback, which updates the rows first and
 * the selection second. A flag held during that update keeps the list's own selection changes from
 * returning to the results. The results are held weakly, and without them the list is empty.
 */
#include "FileList.h"
#include "Results.h"
#include "Sortelle.h"
#include "Tag.h"
#include "TaggedItem.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

FileList::FileList (Results& r)
    : juce::ListBox ("filelist", nullptr)
    , TallmarkDragAndDropTarget (static_cast<juce::Component&> (*this))
    , results (&r)
{
    // Set here and not in the initialiser list, where the base is built before the model part
    // exists.
    setModel (this);
    setMultipleSelectionEnabled (true);
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    r.addChangeListener (this);
    setRowHeight (BriskoLook::getInstance()->rowHeight);
    // Takes over the rows and selection that the results already have, without waiting for a
    // message.
    changeListenerCallback (&r);
}

FileList::~FileList()
{
    if (auto* r = results.get())
        r->removeChangeListener (this);

    // The list box outlives this model part of the object.
    setModel (nullptr);
}

void FileList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The list box trims and announces a selection beyond its rows; that is no user's choice
    // and must not reach the results as a click.
    const juce::ScopedValueSetter<bool> taking (takingSelection, true);
    // The new row count must be known before the selection is set, or rows just added could not be
    // selected.
    updateContent();

    auto* r = results.get();
    // The flag is restored on this early return too, as the setter resets it at the end of its
    // scope.
    if (r == nullptr)
        return;

    // Setting the rows rebinds every visible row once more; arriving rows mostly change nothing.
    if (getSelectedRows() != r->getSelectedRows())
        setSelectedRows (r->getSelectedRows(), juce::dontSendNotification);

    // With nothing selected, the list goes back to its top.
    if (r->getSelectedRows().isEmpty())
        scrollToEnsureRowIsOnscreen (0);
}

void FileList::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);

    if (getNumRows() == 0)
        BriskoLook::drawFittedText (g, emptyText, getLocalBounds().toFloat(), juce::Justification::centred);
}

void FileList::paintOverChildren (juce::Graphics& g)
{
    // Rows are child components and would cover anything drawn in paint, so the drop marks and the
    // frame are drawn here, above them.
    paintDropZones (g);
    BriskoLook::drawBevelBox (g, BriskoLook::getInstance()->baseColour, 0.0f, 0.0f, (float)getWidth(),
                              (float)getHeight(), 10.0f);
}

bool FileList::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // These three kinds are accepted by name alone; a tree payload is asked for its contents, and
    // anything else goes to the base.
    if (description == "tag" || description == "pluginchainelement" || description == "briskotreeitem")
        return true;

    auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();
    if (description == TallmarkTreeItemDragAndDropComponent::description || details.sourceComponent == payload)
        return canAcceptPayload (*payload);

    // The base remembers its last answer per description: asked alone, so no other test's
    // answer is taken for its own.
    return AudioDragAndDropTarget::isInterestedInDragSource (details);
}

bool FileList::canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload)
{
    // One fitting thing is enough: a chain element description, or a single Tag among the dragged
    // objects, accepts the whole payload.
    if (!payload.getChainElementDescriptions().isEmpty())
        return true;

    for (auto* dragged : payload.getLiveDraggedObjects())
        if (dynamic_cast<Tag*> (dragged) != nullptr)
            return true;

    return false;
}

void FileList::payloadDropped (int, int, TallmarkTreeItemDragAndDropComponent&) {}

bool FileList::isInterestedInFileDrag (const juce::StringArray&)
{
    // Any file is welcome while dragging; addPaths passes the names on without filtering them.
    return true;
}

void FileList::filesDropped (const juce::StringArray& files, int, int)
{
    addPaths (files);
}

void FileList::browserFilesDropped (const juce::StringArray& files, int, int)
{
    addPaths (files);
}

void FileList::addPaths (const juce::StringArray& files)
{
    // Both kinds of file drop end here. The drop position is not used, and without results the
    // files are ignored.
    if (auto* r = results.get())
        r->getSortelle().addPaths (files, {});
}

//==============================================================================
int FileList::getNumRows()
{
    auto* r = results.get();
    // Zero rows also make paint show the empty text once the results are gone.
    return r != nullptr ? r->getNumRows() : 0;
}

void FileList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected)
{
    if (auto* r = results.get())
        r->paintListBoxItem (row, g, width, height, isSelected);
}

juce::Component* FileList::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    if (auto* r = results.get())
        return r->refreshComponentForRow (row, isSelected, existing);

    // The list box hands over the old row component and expects it to be reused or deleted; with
    // no results to do so, it is deleted here, or it would leak.
    delete existing;
    return nullptr;
}

void FileList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (auto* r = results.get())
        r->listBoxItemClicked (row, e);
}

void FileList::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (auto* r = results.get())
        r->listBoxItemDoubleClicked (row, e);
}

void FileList::selectedRowsChanged (int lastRow)
{
    // Only a selection made in the list goes on to the results; one taken from them stops here, as
    // it would otherwise come back as a user's choice.
    if (takingSelection)
        return;

    if (auto* r = results.get())
        r->selectedRowsChanged (lastRow);
}

void FileList::deleteKeyPressed (int lastRow)
{
    if (auto* r = results.get())
        r->deleteKeyPressed (lastRow);
}
