/*
 * Drives the list of search results through a real window with simulated mouse, key and drop
 * input. A test puts samples in the database, search() fills the results from them, showList()
 * puts the list over those results, and gestures then act on the row components. The outcome is
 * read back from the rows on show, the selection, the undo history and the database file itself.
 * Tests that take a row component straight after showList() have searched before it, since a row
 * without an item has nothing to bind to. Results come newest first, so the sample added last is
 * row 0.
 */
#include "BrowserViewFixtures.h"

#include "Orbolib/tagger/FileList.h"
#include "Orbolib/tagger/ResultListComponent.h"
#include "Orbolib/tagger/TagGritGUI.h"
#include "Orbolib/tagger/TagListComponent.h"
#include "Orbolib/tagger/TagListGUI.h"
#include "Orbolib/tagger/TaggedItem.h"

class FileListTest : public BrowserViewTest
{
protected:
    /** The list under a search box, as in the browser's result area. */
    FileList& showList()
    {
        // The box ends at y 24 and the list starts at y 30, so both can be on show at once and a
        // test can move the focus between them.
        show (&searchBox, {0, 0, 300, 24});
        return show (new FileList (results()), {0, 30, 300, 200});
    }

    // Null when the list has no component for the row or one of another type. The list reuses its
    // components, so a pointer from here stands for a place in the list and can show another item
    // later.
    ResultListComponent* rowAt (FileList& list, int row)
    {
        return dynamic_cast<ResultListComponent*> (list.getComponentForRowNumber (row));
    }

    // Copies the set into an array so that it compares with a literal list. The set runs in
    // ascending order whatever the order of the clicks.
    juce::Array<int> selectedRows()
    {
        juce::Array<int> rows;
        const auto& set = results().getSelectedRows();
        for (int i = 0; i < set.size(); ++i)
            rows.add (set[i]);
        return rows;
    }

    // Counts through a connection of its own, so the answer comes from the database file and not
    // from the results in memory.
    int liveRows()
    {
        return SideConnection (defaultDb()).value ("SELECT count(*) FROM data WHERE deleted=0").getIntValue();
    }

    // Owned by the panel once shown.
    juce::TextEditor& searchBox = *new juce::TextEditor ("search");
};

TEST_F (FileListTest, anEmptyListSaysSoAndOneRowHidesTheText)
{
    auto& list = showList();
    // The band runs from y 80 to 120. Rows are 24 pixels high, so the name in row 0 ends above it
    // and cannot be counted as the text of the empty list.
    const auto middle = juce::Rectangle<int> (0, 80, 300, 40);
    const auto white = BriskoLook::getInstance()->textColour;

    EXPECT_GT (countPixelsNear (snapshot (list), white, middle, 60), 0);

    // The list is already on show here, so it has to pick up the new row from the results by
    // itself.
    addSampleRow ("one.wav");
    search();
    const auto image = snapshot (list);
    EXPECT_EQ (countPixelsNear (image, white, middle, 60), 0);
    ASSERT_NE (rowAt (list, 0), nullptr);
    EXPECT_EQ (rowAt (list, 0)->getNameLabel().getText(), "one.wav");
}

TEST_F (FileListTest, aSelectedRowIsDrawnInTheAccent)
{
    addSampleRow ("one.wav");
    addSampleRow ("two.wav");
    search();
    auto& list = showList();

    mouse().click (*rowAt (list, 1), {150, 12});
    pumpMessages();

    const auto* look = BriskoLook::getInstance();
    const auto image = snapshot (list);
    // Both points lie 12 pixels down in their row: 24 + 12 = 36 for row 1 and 12 for row 0. The
    // second check shows that the accent marks the selected row and not the whole list.
    EXPECT_TRUE (isNear (colourAt (image, {150, 24 + 12}), look->accentColour, 30));
    EXPECT_TRUE (isNear (colourAt (image, {150, 12}), look->baseColour, 30));
    EXPECT_EQ (selectedRows(), juce::Array<int> ({1}));
}

TEST_F (FileListTest, theIconAndTheRightArrowOpenTheItemWithoutSelectingIt)
{
    addSampleRow ("one.wav");
    search();
    browser->getListenParameter().setValue (0.0);
    auto& list = showList();
    auto& row = *rowAt (list, 0);

    mouse().click (row.getIconButton(), {12, 12});
    pumpMessages();
    // One click gives one opening: a row that acted on both the press and the release would count
    // 2 here.
    EXPECT_EQ (previewHandler.opened, 1);
    EXPECT_TRUE (selectedRows().isEmpty());

    EXPECT_TRUE (mouse().key (row, juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (previewHandler.opened, 2);
    // A key the row has no use for has to come back as not handled, so that JUCE can offer it to
    // the parent components.
    EXPECT_FALSE (mouse().key (row, juce::KeyPress ('a', {}, 'a')));
}

TEST_F (FileListTest, aRightClickNeitherSelectsNorDeselects)
{
    addSampleRow ("one.wav");
    addSampleRow ("two.wav");
    search();
    auto& list = showList();
    const auto right = juce::ModifierKeys::rightButtonModifier;

    mouse().click (*rowAt (list, 0), {150, 12}, right);
    pumpMessages();
    EXPECT_TRUE (selectedRows().isEmpty());

    mouse().click (*rowAt (list, 0), {150, 12});
    pumpMessages();
    // One right click on the selected row, one on the other. If right clicks toggled rows, or
    // selected like plain clicks, the pair would end with {1}.
    mouse().click (*rowAt (list, 0), {150, 12}, right);
    mouse().click (*rowAt (list, 1), {150, 12}, right);
    pumpMessages();
    EXPECT_EQ (selectedRows(), juce::Array<int> ({0}));
}

TEST_F (FileListTest, threeFilesDroppedFromTheDesktopAreAddedInOneCall)
{
    auto& list = showList();
    const juce::StringArray files{makeSample ("a.wav").getFullPathName(),
                                  makeSample ("b.wav").getFullPathName(),
                                  makeSample ("c.wav").getFullPathName()};

    // The list is still empty, so the files land on no row and the list itself has to take them.
    EXPECT_TRUE (mouse().dropFiles (list, {100, 100}, files));
    pumpMessages();

    EXPECT_EQ (storedNames().size(), 3);
    // One call shows exactly what it added, selected; a call per file would leave one.
    EXPECT_EQ (results().getNumRows(), 3);
    EXPECT_EQ (results().getSelectedIds().size(), 3);
}

TEST_F (FileListTest, aDraggedTagOrChainElementIsWelcomeAndDropsNothing)
{
    addSampleRow ("one.wav");
    search();
    auto& list = showList();
    auto& grid = show (new TagGritGUI (browser->getTagGrid()), {0, 240, 300, 100});
    // The grid needs its rows built before column 0 can hand out the component of its first tag.
    pumpMessages();
    auto* tagButton = dynamic_cast<TagListComponent*> (grid.getColumn (0)->getComponentForRowNumber (0));
    ASSERT_NE (tagButton, nullptr);

    // Press, drag and release are separate steps so that the list's drag state can be read while
    // the button is still down.
    mouse().press (*tagButton, {30, 12});
    mouse().dragTo (list, {150, 100});
    EXPECT_TRUE (list.isDragging());
    EXPECT_TRUE (list.isInterested());
    mouse().release();
    window.finishDrags();

    EXPECT_EQ (results().getNumRows(), 1);
    EXPECT_TRUE (selectedRows().isEmpty());
    EXPECT_FALSE (history().canUndo());

    // The source component is null in each of these, so the answer rests on the description alone.
    for (auto* description : {"pluginchainelement", "tag", "briskotreeitem", "browserfiles"})
        EXPECT_TRUE (list.isInterestedInDragSource ({description, nullptr, {}})) << description;
    EXPECT_FALSE (list.isInterestedInDragSource ({"something else", nullptr, {}}));
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    // Interest in a drag and acceptance of its payload are two answers: the list says yes to a
    // briskotreeitem source above and still refuses what a tree drag carries.
    EXPECT_FALSE (list.canAcceptPayload (*payload));
}

TEST_F (FileListTest, aDraggedRowCarriesItsItemWithItsFile)
{
    const auto file = makeSample ("drag.wav");
    addRow (file.getFullPathName());
    search();
    auto& list = showList();
    // The list ends at y 230 and the target starts at y 300, so the drag has to leave the list
    // before it drops.
    auto& target = show (new ForwardingDropTarget(), {0, 300, 300, 100});

    mouse().press (*rowAt (list, 0), {150, 12});
    mouse().dragTo (target, {100, 50});
    mouse().release();
    window.finishDrags();

    EXPECT_EQ (target.drops, 1);
    EXPECT_EQ (target.droppedFiles, juce::StringArray (file.getFullPathName()));
}

TEST_F (FileListTest, aRenameIsOneStepAndUndoRestoresTheName)
{
    addSampleRow ("old.wav");
    search();
    auto& list = showList();
    auto& label = rowAt (list, 0)->getNameLabel();

    ASSERT_TRUE (renameThrough (label, "new name"));

    EXPECT_EQ (history().getUndoDescription(), "rename tagged item");
    EXPECT_EQ (storedNames(), juce::StringArray ("new name"));

    history().undo();
    waitForSearch();
    EXPECT_EQ (storedNames(), juce::StringArray ("old.wav"));
    // The row is asked for again after the search, since the list may have rebound or replaced its
    // component in the meantime.
    EXPECT_EQ (rowAt (list, 0)->getNameLabel().getText(), "old.wav");
}

TEST_F (FileListTest, aRenameTheFileRefusesLeavesTheStoredName)
{
    addSampleRow ("old.wav");
    search();
    auto& list = showList();
    auto& label = rowAt (list, 0)->getNameLabel();

    // Another program writes meanwhile, past the wait; reading still works.
    const ScopedBusyTimeout shortWait (50);
    SideConnection writer (defaultDb(), 0);
    // The transaction stays open so that SQLite's write lock is held throughout the rename. It
    // ends when the connection closes at the end of the test.
    ASSERT_TRUE (writer.exec ("BEGIN IMMEDIATE; UPDATE tags SET parent = 1"));
    // In place before the editor closes, because the failed write reports itself within that call.
    ScopedAlertCatcher alerts;

    // Opened without a click and closed as Return closes it, but at once: a click's selection,
    // or any later message, could rebind the row and hide what the rename left on show.
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("new name", false);
    // Passing false keeps the typed text, so closing the editor commits it and runs the rename
    // before the call returns.
    label.hideEditor (false);
    EXPECT_EQ (alerts.messages.size(), 1);
    EXPECT_EQ (label.getText(), "old.wav");
    EXPECT_FALSE (history().canUndo());
}

TEST_F (FileListTest, anEditSurvivesArrivingRowsButNotARowReusedForAnotherItem)
{
    addSampleRow ("a.wav");
    addSampleRow ("b.wav");
    search();
    auto& list = showList();
    auto& row = *rowAt (list, 0);
    auto& label = row.getNameLabel();

    // An arriving row's message, delivered at once: pumping messages here would also deliver
    // the focus another test program's window takes on the shared X server, and a label commits
    // its edit when the focus goes.
    label.showEditor();
    label.getCurrentTextEditor()->setText ("typing", false);
    results().sendSynchronousChangeMessage();
    // The message binds row 0 to the item it already shows, so the open editor and its text have
    // to stay.
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getText(), "typing");

    // The same component now stands for another item. An editor left open here would write the
    // name typed for b.wav to a.wav, so the edit is dropped and not committed.
    row.setRow (1);
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getText(), "a.wav");
    EXPECT_FALSE (history().canUndo());
    EXPECT_EQ (storedNames(), juce::StringArray ("a.wav", "b.wav"));
}

TEST_F (FileListTest, aRowReusedForAnItemWithoutAStoredRowShowsNoOtherName)
{
    addSampleRow ("a.wav");
    search();
    auto& list = showList();
    auto& row = *rowAt (list, 0);
    ASSERT_EQ (row.getNameLabel().getText(), "a.wav");

    // An item whose row the file does not hold, as after another program removed it.
    results().addItem (std::make_unique<TaggedItem> (browser.get(), 999, "WAV file", 0.5), false);
    // The new item goes to the end, index 1, behind a.wav. It exists in the results only, so the
    // row binds to it but finds no name for id 999.
    row.setRow (1);
    EXPECT_EQ (row.getItem(), results().getItem (1));
    EXPECT_EQ (row.getNameLabel().getText(), "");

    // Going back shows that the blank name belonged to the item and did not stick to the
    // component.
    row.setRow (0);
    EXPECT_EQ (row.getNameLabel().getText(), "a.wav");
}

TEST_F (FileListTest, deleteInARowDeletesEverySelectedResultAsOneStep)
{
    for (auto* name : {"a.wav", "b.wav", "c.wav"})
        addSampleRow (name);
    search();
    auto& list = showList();

    mouse().click (*rowAt (list, 0), {150, 12});
    mouse().click (
        *rowAt (list, 2), {150, 12},
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    pumpMessages();
    ASSERT_EQ (selectedRows(), juce::Array<int> ({0, 2}));

    // Rows 0, 1 and 2 are c.wav, b.wav and a.wav. The key goes to row 0 alone, yet row 2 has to go
    // with it, which leaves b.wav.
    EXPECT_TRUE (mouse().key (*rowAt (list, 0), juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (history().getUndoDescription(), "delete tagged items");
    // The database is up to date as soon as the key returns, while the results follow only once
    // their search has ended.
    EXPECT_EQ (liveRows(), 1);
    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 1);

    history().undo();
    EXPECT_EQ (liveRows(), 3);
}

TEST_F (FileListTest, theDeleteButtonRemovesOnlyItsRow)
{
    addSampleRow ("a.wav");
    addSampleRow ("b.wav");
    search();
    auto& list = showList();
    // With both rows selected, a button that deleted the selection would leave nothing. Row 1 is
    // a.wav, so b.wav has to remain.
    results().selectAll();
    pumpMessages();

    auto& remove = rowAt (list, 1)->getDeleteButton();
    mouse().click (remove, remove.getLocalBounds().getCentre());

    EXPECT_EQ (history().getUndoDescription(), "delete tagged items");
    EXPECT_EQ (storedNames(), juce::StringArray ("b.wav"));
}

TEST_F (FileListTest, aRefreshLeavesTheFocusInTheSearchBoxAndBackspaceDeletesNothing)
{
    addSampleRow ("a.wav");
    addSampleRow ("b.wav");
    search();
    auto& list = showList();

    // No messages are pumped while the focus matters: that would also deliver the focus which
    // another test program's window takes on the shared X server. The rows' message comes at once.
    const auto refresh = [this]
    {
        // The three steps stand in for the message loop: start the refresh, wait for its thread,
        // then have the list rebind on this thread. Without the last step the rows would not be
        // rebound before the focus is checked.
        results().refreshSearch (results().getSearchTagIds());
        ASSERT_TRUE (results().waitForThreadToExit (20000));
        results().sendSynchronousChangeMessage();
    };

    // Clicked, the selected row has the focus, and keeps it through a refresh.
    mouse().click (*rowAt (list, 0), {150, 12});
    refresh();
    // Passing false asks about the row itself, so focus in one of its children would not count.
    EXPECT_TRUE (rowAt (list, 0)->hasKeyboardFocus (false));

    searchBox.setText ("abc", false);
    searchBox.grabKeyboardFocus();
    refresh();
    list.changeListenerCallback (nullptr);
    EXPECT_TRUE (searchBox.hasKeyboardFocus (false));

    mouse().key (searchBox, juce::KeyPress (juce::KeyPress::backspaceKey));
    // The box used the key, as "abc" became "ab". The history and the row count below show that it
    // did not also work as a delete in the list.
    EXPECT_EQ (searchBox.getText(), "ab");
    EXPECT_FALSE (history().canUndo());
    EXPECT_EQ (liveRows(), 2);
}

TEST_F (FileListTest, aListAndItsRowsOutlivingTheResultsPaintAndIgnoreGestures)
{
    addSampleRow ("a.wav");
    search();
    auto& list = showList();
    auto* row = rowAt (list, 0);
    ASSERT_NE (row, nullptr);

    // The list is destroyed later than the browser here, so it has to notice that its model is
    // gone.
    paintAndClickAfter (list, [this] { browser.reset(); });
    EXPECT_EQ (list.getNumRows(), 0);
    EXPECT_EQ (row->getItem(), nullptr);
    paintAndClickAfter (*row, [] {});
    // The handlers are called directly, so that each meets the missing model without a hit test or
    // the focus deciding whether it is reached.
    row->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    row->buttonClicked (&row->getDeleteButton());
    list.changeListenerCallback (nullptr);
    list.filesDropped ({makeSample ("late.wav").getFullPathName()}, 10, 10);

    // The list leaves the results' broadcaster only while they live.
    panel.deleteAllChildren();
}
