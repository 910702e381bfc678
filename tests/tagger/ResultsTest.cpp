/*
 * Checks the model behind the list: which files a search finds, what happens when it is restarted,
 * stopped, cleared, locked out or destroyed in mid-run, and how clicks become a selection. A test
 * writes rows and links to the database, the search thread fills the model from them, and the test
 * reads back ids, tags and selection. Rows stream in while the thread runs, so a result counts as
 * final only after search() or waitForSearch(). Row components appear only to show that they
 * follow their row and can outlive the model.
 */
#include "SearchFixture.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/tagger/ResultListComponent.h"

namespace
{
const auto none = juce::ModifierKeys();
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

// Gives the rows in ascending order, so the expected lists are written that way whatever the order
// of the clicks.
juce::Array<int> selectedRowList (const Results& r)
{
    juce::Array<int> rows;
    const auto& set = r.getSelectedRows();
    for (int i = 0; i < set.size(); ++i)
        rows.add (set[i]);
    return rows;
}
} // namespace

using ResultsTest = SearchTest;

TEST_F (ResultsTest, noTagFindsEveryPassingFileAndAnUntaggedOneCarriesTagZero)
{
    const int tagged = addRow ("/s/tagged.wav");
    const int untagged = addRow ("/s/untagged.wav");
    // The flag at the end marks the row as deleted: it is in the table and must still not be
    // found.
    addRow ("/s/removed.wav", 0.5, 1);
    link (tagged, 1);
    link (tagged, 2);

    search();

    // Newest row first.
    EXPECT_EQ (rowIds(), juce::Array<int> ({untagged, tagged}));
    // No link to tag 0 was stored. The search itself gives it to a file that has no links.
    EXPECT_EQ (itemOf (untagged)->getTagIds(), juce::Array<int> ({0}));
    EXPECT_EQ (distinctTags (*itemOf (tagged)), juce::Array<int> ({1, 2}));
    EXPECT_EQ (itemOf (tagged)->getType(), "WAV file");
    EXPECT_DOUBLE_EQ (itemOf (tagged)->getQuality(), 0.5);
}

TEST_F (ResultsTest, twoTagsFindOnlyFilesWithBothOnceWithAllTheirTags)
{
    const int all = addRow ("/s/all.wav");
    const int onlyDrums = addRow ("/s/drums.wav");
    const int both = addRow ("/s/both.wav");
    link (all, 1);
    link (all, 2);
    link (all, 3);
    link (onlyDrums, 1);
    link (both, 2);
    link (both, 1);

    // Unsorted on purpose: the search sorts them.
    search ({2, 1});

    // This test is about which files are found, so the order is taken out of the comparison.
    auto ids = rowIds();
    ids.sort();
    EXPECT_EQ (ids, juce::Array<int> ({all, both}));
    // The search asked for tags 1 and 2, yet the item also carries 3: a found file gets its full
    // tag list, not only the tags that matched.
    EXPECT_EQ (distinctTags (*itemOf (all)), juce::Array<int> ({1, 2, 3}));
    EXPECT_EQ (distinctTags (*itemOf (both)), juce::Array<int> ({1, 2}));
    EXPECT_EQ (results().getSearchTagIds(), juce::Array<int> ({1, 2}));
}

TEST_F (ResultsTest, restartDuringALongSearchShowsNoEarlierRow)
{
    addManyRows (20000);
    const int snare = addRow ("/s/snare.wav");
    link (snare, 3);

    results().restartSearch();
    // Rows of the first search have to be there before the restart, or there would be nothing for
    // it to drop.
    ASSERT_TRUE (pumpUntil ([this] { return results().getNumRows() > 0; }));

    // Selected before the restart, which takes its tags from the grid.
    browser->getTagGrid().getSelectedTags().addToSelection (3);
    results().restartSearch();
    waitForSearch();
    // Gives anything the first run may still have queued the time to arrive and spoil the list.
    pumpMessages (50);

    EXPECT_EQ (rowIds(), juce::Array<int> ({snare}));
}

TEST_F (ResultsTest, refreshKeepsItemsOrderAndSelection)
{
    for (int i = 0; i < 4; ++i)
        link (addRow ("/s/r" + juce::String (i) + ".wav"), 1);

    search ({1});
    results().clickRow (1, none);
    results().clickRow (3, ctrl);

    // Pointers and not ids: the refresh has to keep the item objects themselves, because selection
    // and rows refer to them.
    juce::Array<TaggedItem*> before;
    for (int r = 0; r < results().getNumRows(); ++r)
        before.add (results().getItem (r));

    results().refreshSearch (results().getSearchTagIds());
    waitForSearch();

    juce::Array<TaggedItem*> after;
    for (int r = 0; r < results().getNumRows(); ++r)
        after.add (results().getItem (r));

    EXPECT_EQ (after, before);
    EXPECT_EQ (selectedRowList (results()), juce::Array<int> ({1, 3}));
    EXPECT_EQ (results().getSelectedItems(), juce::Array<TaggedItem*> ({before[3], before[1]}));
    EXPECT_EQ (results().getCurrentItem(), before[3]);
}

TEST_F (ResultsTest, destroyingTheModelMidSearchIsClean)
{
    addManyRows (20000);
    results().restartSearch();
    ASSERT_TRUE (pumpUntil ([this] { return results().getNumRows() > 0; }));

    browser.reset();
    pumpMessages (20);

    // Surely mid-run: the search keeps retrying a file that another connection locks.
    ScopedBusyTimeout noWait (0);
    // The new browser's search is let through before the lock is taken, so the run that meets the
    // lock is the one restarted below.
    openBrowser();
    waitForSearch();
    ScopedLockOut lockOut (defaultDb());
    ASSERT_TRUE (lockOut.locked);
    results().restartSearch();
    pumpMessages (10);
    ASSERT_TRUE (results().isThreadRunning());

    // The lock is still held, so waiting for the search to succeed would never end. The destructor
    // has to break off the retries.
    browser.reset();
    pumpMessages (20);
}

TEST_F (ResultsTest, clearDuringASearchEndsItFirst)
{
    addManyRows (20000);
    results().restartSearch();
    ASSERT_TRUE (pumpUntil ([this] { return results().getNumRows() > 0; }));

    results().clear();

    // Checked before any message is pumped: clear() itself has to end the thread, or a row found
    // later could land in the emptied list.
    EXPECT_FALSE (results().isThreadRunning());
    pumpMessages (30);
    EXPECT_EQ (results().getNumRows(), 0);
}

TEST_F (ResultsTest, busyDatabaseKeepsTheSearchStoppable)
{
    link (addRow ("/s/a.wav"), 1);

    {
        ScopedLockOut lockOut (defaultDb());
        ASSERT_TRUE (lockOut.locked);

        results().restartSearch();
        pumpMessages (30);
        EXPECT_TRUE (results().isThreadRunning());

        // Called with the lock still held, so the thread can only end by giving up its retries,
        // and it has to be gone when the call returns.
        results().stopSearch();
        EXPECT_FALSE (results().isThreadRunning());
        EXPECT_EQ (results().getNumRows(), 0);
    }

    // The lock went with the inner block. A stopped model has to be able to search again.
    search();
    EXPECT_EQ (results().getNumRows(), 1);
}

TEST_F (ResultsTest, aSearchThatMetABusyDatabaseFindsItsRowsOnceItIsFree)
{
    const int file = addRow ("/s/waited.wav");

    {
        ScopedLockOut lockOut (defaultDb());
        ASSERT_TRUE (lockOut.locked);

        results().restartSearch();
        pumpMessages (30);
        // Still running after 30 ms means that the search retries and has not ended with an empty
        // list.
        ASSERT_TRUE (results().isThreadRunning());
    }

    // The same run, retrying, goes on once the lock is gone.
    waitForSearch();
    EXPECT_EQ (rowIds(), juce::Array<int> ({file}));
}

TEST_F (ResultsTest, theSearchBindsTheFiltersValues)
{
    const int kick = addRow ("/s/kick.wav", 0.7);
    addRow ("/s/kick low.wav", 0.2);
    const int snare = addRow ("/s/snare.wav", 0.9);
    const int unrated = addRow ("/s/kick unrated.wav", std::nullopt);
    // A missing quality and a quality of -1.0 are not the same: with unrated files let in, the row
    // before passes and this one stays out.
    addRow ("/s/kick removed.wav", -1.0);

    // With a threshold of 0.6, kick at 0.7 passes and kick low at 0.2 does not. The upper-case
    // text in the first case finds the same file, so letter case does not matter.
    const struct
    {
        const char* text;
        double threshold;
        bool withUnrated;
        juce::Array<int> expected;
    } cases[] = {
        {"KICK", 0.6, false, {kick}},
        {"kick", 0.6, true, {kick, unrated}},
        {"'; DROP TABLE data; --", 0.0, false, {}},
        // LIKE's own wildcard: every name matches, the threshold still holds.
        {"%", 0.6, false, {kick, snare}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        browser->getSearchText().setName (c.text);
        browser->getTagGrid().getQualityParameter().setValue (c.threshold);
        browser->getTagGrid().getUnratedParameter().setValue (c.withUnrated ? 1.0 : 0.0);
        search();

        auto ids = rowIds();
        ids.sort();
        EXPECT_EQ (ids, c.expected);
    }

    SideConnection side (defaultDb());
    // The text with the quote was looked up as a name and not run as SQL: the tables are still
    // there, with all five rows.
    EXPECT_EQ (side.tables(), browserTables());
    EXPECT_EQ (side.value ("SELECT count(*) FROM data"), "5");
}

// One sequence of clicks, applied in order to a fresh search, with the rows it leaves selected and
// the current row. The current row is the one clicked last, even when that click deselected it, as
// in the case that ends with {3} and 1.
struct ClickCase
{
    const char* name;
    std::vector<std::pair<int, juce::ModifierKeys>> clicks;
    juce::Array<int> selected;
    int current;
};

TEST_F (ResultsTest, clicksSelectRowsAsTheModifiersSay)
{
    for (int i = 0; i < 6; ++i)
        addRow ("/s/c" + juce::String (i) + ".wav");

    const ClickCase cases[] = {
        {"shift without a current row toggles the row only", {{3, shift}}, {3}, 3},
        {"shift selects the range from the current row", {{1, none}, {4, shift}}, {1, 2, 3, 4}, 4},
        {"shift range runs backwards too", {{4, none}, {2, shift}}, {2, 3, 4}, 2},
        {"a plain click on a selected row keeps only it", {{1, none}, {3, ctrl}, {3, none}}, {3}, 3},
        {"ctrl adds a row", {{1, none}, {3, ctrl}}, {1, 3}, 3},
        {"ctrl on a selected row deselects it", {{1, none}, {3, ctrl}, {1, ctrl}}, {3}, 1},
        {"a plain click replaces the selection", {{1, none}, {2, ctrl}, {5, none}}, {5}, 5},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drops both the selection and the current row, so no case inherits from the one before.
        // The first case depends on this: its shift click must find no row to start a range from.
        search();

        for (auto& [row, mods] : c.clicks)
            results().clickRow (row, mods);

        EXPECT_EQ (selectedRowList (results()), c.selected);
        EXPECT_EQ (results().getCurrentRow(), c.current);

        // The item set mirrors the rows, highest row first.
        juce::Array<TaggedItem*> expectedItems;
        juce::Array<int> expectedIds;
        // Runs from the end because the expected rows ascend while the model lists its items in
        // descending row order.
        for (int i = c.selected.size(); --i >= 0;)
        {
            expectedItems.add (results().getItem (c.selected[i]));
            expectedIds.add (results().getItem (c.selected[i])->getId());
        }
        EXPECT_EQ (results().getSelectedItems(), expectedItems);
        EXPECT_EQ (results().getSelectedIds(), expectedIds);
        EXPECT_EQ (results().getSelectedItemSet().getNumSelected(), c.selected.size());
    }
}

TEST_F (ResultsTest, listBoxSelectionUsesTheKeysHeldNow)
{
    for (int i = 0; i < 5; ++i)
        addRow ("/s/k" + juce::String (i) + ".wav");
    search();

    results().selectedRowsChanged (1);
    {
        // The fourth flag acts as shift: from current row 1, row 3 selects 1 to 3. The override
        // lasts only for this block, so the call after it sees the real keys again.
        HeldModifiers::Override held ({false, false, false, true});
        results().selectedRowsChanged (3);
    }
    EXPECT_EQ (selectedRowList (results()), juce::Array<int> ({1, 2, 3}));

    // JUCE passes -1 when no row is selected any more.
    results().selectedRowsChanged (-1);
    EXPECT_TRUE (results().getSelectedRows().isEmpty());
    EXPECT_EQ (results().getSelectedItemSet().getNumSelected(), 0);
    // Clearing is no click: the current row stays.
    EXPECT_EQ (results().getCurrentRow(), 3);
}

TEST_F (ResultsTest, selectAllAndRestartClearTheSelection)
{
    for (int i = 0; i < 3; ++i)
        addRow ("/s/a" + juce::String (i) + ".wav");
    search();

    results().selectAll();
    EXPECT_EQ (selectedRowList (results()), juce::Array<int> ({0, 1, 2}));
    EXPECT_EQ (results().getSelectedItemSet().getNumSelected(), 3);

    search();
    // A new search replaces the items, so a selection carried over would hold pointers to items
    // that are gone.
    EXPECT_TRUE (results().getSelectedRows().isEmpty());
    EXPECT_EQ (results().getSelectedItemSet().getNumSelected(), 0);
    EXPECT_EQ (results().getCurrentItem(), nullptr);
}

TEST_F (ResultsTest, rowComponentsFollowTheirRow)
{
    addRow ("/s/one.wav");
    addRow ("/s/two.wav");
    search();

    juce::Component given;
    // Only rows 0 and 1 exist. Past the end, a component passed in comes back as it is, and none
    // is made when there was none.
    EXPECT_EQ (results().refreshComponentForRow (2, false, &given), &given);
    EXPECT_EQ (results().refreshComponentForRow (7, false, nullptr), nullptr);

    // The model hands a new component to its caller, here the test, which has to delete it.
    std::unique_ptr<juce::Component> made (results().refreshComponentForRow (0, false, nullptr));
    auto* row = dynamic_cast<ResultListComponent*> (made.get());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getItem(), results().getItem (0));

    // The same pointer has to come back: the component is rebound and not replaced, so the
    // unique_ptr still owns it.
    EXPECT_EQ (results().refreshComponentForRow (1, true, made.get()), made.get());
    EXPECT_EQ (row->getItem(), results().getItem (1));
    EXPECT_EQ (row->getNameLabel().getText(), "one.wav");

    // An index the items have not reached yet: the row shows no name of the one before.
    row->setRow (5);
    EXPECT_EQ (row->getItem(), nullptr);
    EXPECT_EQ (row->getNameLabel().getText(), "");
}

TEST_F (ResultsTest, addedItemJoinsTheRowsAndTheSelection)
{
    search();
    // The results take over the item through the unique_ptr; passing true also selects it.
    results().addItem (std::make_unique<TaggedItem> (browser.get(), 42, "WAV file", 0.0), true);

    EXPECT_EQ (results().getNumRows(), 1);
    EXPECT_EQ (results().getItem (0)->getId(), 42);
    EXPECT_TRUE (results().getSelectedItemSet().isSelected (results().getItem (0)));

    // One row per file id: a second item of the same id takes the entry, the count stays.
    results().addItem (std::make_unique<TaggedItem> (browser.get(), 42, "WAV file", 0.0), false);
    EXPECT_EQ (results().getNumRows(), 1);
}

TEST_F (ResultsTest, deletingWithNothingSelectedRecordsTheTransactionAndChangesNoRow)
{
    addRow ("/s/keep.wav");
    search();

    // Declared before the holder, which keeps a pointer to it and so has to be destroyed first.
    OrboHistory history;
    HistoryHolder holder (&history);
    juce::Component child;
    holder.addAndMakeVisible (child);

    // The child leads to the holder's history, so the transaction is recorded there and not in the
    // one the browser uses.
    results().deleteSelected (&child);

    EXPECT_EQ (history.getUndoDescription(), "delete tagged items");
    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT count(*) FROM data WHERE deleted=0"), "1");
    waitForSearch();
    EXPECT_EQ (results().getNumRows(), 1);
}

TEST_F (ResultsTest, aRowOutlivingItsModelPaintsNothing)
{
    addRow ("/s/row.wav");
    search();

    std::unique_ptr<juce::Component> row (results().refreshComponentForRow (0, false, nullptr));
    row->setSize (200, 24);
    // Shows that the row was really bound while the model lived; otherwise the null item below
    // would prove nothing.
    EXPECT_EQ (dynamic_cast<ResultListComponent&> (*row).getNameLabel().getText(), "row.wav");

    browser.reset();
    EXPECT_EQ (dynamic_cast<ResultListComponent&> (*row).getItem(), nullptr);
    // Taking the snapshot runs the row's paint code with the model gone. The width only confirms
    // that an image was made.
    const auto image = row->createComponentSnapshot (row->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 200);
    row->mouseDown (makeMouseEvent (*row));
}
