/*
 * Drives a browser's tagged items, on their own or through the result list, and then reads the
 * SQLite file back through a separate SideConnection, so that the table is checked apart from what
 * an item holds in memory. Tests that write and then look at the results call waitForSearch first,
 * because the list is refreshed by a search that need not have finished when the write returns.
 * Failures are provoked by locking the database with a zero busy timeout inside an inner block;
 * the lock has to be gone before the checks that follow read the file. Item pointers taken from
 * the results last only until a new search replaces them.
 */
#include "SearchFixture.h"

#include "audiodata/SampleFixtures.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/audiodata/FindelFileList.h"
#include "Orbolib/tagger/TaggedItemType.h"

using namespace sampleFixtures;

namespace
{
/** Records the items handed to it; takes the type it was made for. */
struct RecordingHandler : TaggedItemHandler
{
    explicit RecordingHandler (juce::String typeName)
        : type (std::move (typeName))
    {
    }

    bool canHandleTaggedItem (TaggedItemBase& item) override { return item.isOfType (type); }

    void taggedItemHandled (TaggedItemBase& item) override
    {
        // The path is copied as text because the item may be gone once this call returns.
        handed.add (item.getFile().getFullPathName());
        // Kept for comparing addresses only; it must not be dereferenced after the call.
        lastHanded = &item;
    }

    // The caller owns the component. Its name is what the preview test looks for.
    juce::Component* createUI() override { return new juce::Component ("preview"); }

    juce::String type;
    juce::StringArray handed;
    TaggedItemBase* lastHanded = nullptr;
};

/** Removes what a test left on the process-wide missing-file list. */
struct ScopedMissingFileList
{
    // Cleared at both ends: the list is a singleton, so a record left by one test would change the
    // record count and the index 0 that another relies on.
    ScopedMissingFileList() { FindelFileList::getInstance()->clear(); }
    ~ScopedMissingFileList() { FindelFileList::getInstance()->clear(); }
};
} // namespace

class TaggedItemTest : public SearchTest
{
protected:
    /** A short WAV file in the data folder. */
    juce::File makeSample (const juce::String& name)
    {
        auto f = folders.root.getChildFile ("samples").getChildFile (name);
        f.getParentDirectory().createDirectory();
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and so
        // do not compile in a function that returns one.
        EXPECT_TRUE (writeAudio (f, makeSignal (1, 64)));
        return f;
    }

    // The item is given its row's id and no stored data, so the name and path have to come from
    // the table. Id 0 makes an item that has no row yet.
    std::unique_ptr<TaggedItem> itemFor (int id) { return std::make_unique<TaggedItem> (browser.get(), id, "", 0.0); }

    // A snapshot of the table for before and after comparisons. The fixed order lets two snapshots
    // compare line by line; a change in a column that is not selected, such as date, does not
    // show.
    juce::StringArray allRows()
    {
        SideConnection side (defaultDb());
        return side.rows ("SELECT id,path,name,type,quality,deleted FROM data ORDER BY id");
    }

    // As a member of the derived fixture it is destroyed before the members of the base fixtures,
    // so its actions go before a browser they may refer to.
    OrboHistory history;
};

TEST_F (TaggedItemTest, readsItsRowOnFirstUseOnly)
{
    const int id = addRow ("/s/first.wav");
    auto item = itemFor (id);
    EXPECT_FALSE (item->isLoaded());
    // Asking for the name does not load the row; the getFile call below does.
    EXPECT_EQ (item->getName(), "");

    EXPECT_EQ (item->getFile(), juce::File ("/s/first.wav"));
    EXPECT_EQ (item->getName(), "first.wav");
    EXPECT_EQ (item->getType(), "WAV file");

    SideConnection side (defaultDb());
    // The row is changed behind the item's back. An item that read again would now give other.wav,
    // so the unchanged path proves that ensureLoaded does nothing once loaded.
    side.exec ("UPDATE data SET path='/s/other.wav' WHERE id=" + juce::String (id));
    item->ensureLoaded();
    EXPECT_EQ (item->getFile(), juce::File ("/s/first.wav"));
}

TEST_F (TaggedItemTest, storedPathsThatNameNoFileGiveNone)
{
    const struct
    {
        const char* stored;
        // Only an absolute path becomes a file. For "kick.wav" the load still succeeds, but the
        // item's file is the empty juce::File.
        juce::File expected;
    } cases[] = {{"", {}}, {"relative/kick.wav", {}}, {"kick.wav", {}}, {"/abs/kick.wav", juce::File ("/abs/kick.wav")}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // Paths are unique in the table, so the same placeholder can be added on each pass only
        // because the pass before has rewritten its row.
        const int id = addRow ("/placeholder.wav");
        SideConnection side (defaultDb());
        side.exec ("UPDATE data SET path='" + juce::String (c.stored) + "' WHERE id=" + juce::String (id));

        auto item = itemFor (id);
        EXPECT_TRUE (item->load());
        EXPECT_EQ (item->getFile(), c.expected);
    }
}

TEST_F (TaggedItemTest, aFailedLoadLeavesTheItemUnloadedAndTheRowsPath)
{
    const int id = addRow ("/s/kept.wav");
    auto item = itemFor (id);
    ScopedAlertCatcher alerts;

    {
        // The zero wait applies to connections opened while this object lives, so it comes before
        // the calls that are meant to fail. They then fail at once instead of sitting out the
        // normal wait.
        ScopedBusyTimeout noWait (0);
        ScopedLockOut lockOut (defaultDb());
        ASSERT_TRUE (lockOut.locked);

        EXPECT_FALSE (item->load());
        EXPECT_FALSE (item->isLoaded());

        // With the table locked, this copy has a new name but no path read from the row. Writing
        // it could replace the stored path, so perform has to refuse; the check after the block
        // covers both columns.
        auto renamed = item->clone();
        renamed->setName ("renamed.wav");
        TaggedItem::UndoableChangeAction rename (*item, *renamed);
        EXPECT_FALSE (rename.perform());
    }

    // Both the load and the rename failed, yet the user gets one alert in all.
    EXPECT_EQ (alerts.messages.size(), 1);
    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT path||'|'||name FROM data WHERE id=" + juce::String (id)), "/s/kept.wav|kept.wav");

    // Readable again, the item reads its row as it is.
    EXPECT_EQ (item->getFile(), juce::File ("/s/kept.wav"));
}

TEST_F (TaggedItemTest, aStoreWhosePathLookupFailsKeepsTheIdAndWritesNothing)
{
    // The sample has to exist on disk, because a store looks up its path only for a file that is
    // there.
    const auto sample = makeSample ("looked-up.wav");
    const int id = addRow (sample.getFullPathName());
    auto item = itemFor (id);
    // Loaded before the lock is taken, so that the store is the step that fails and not the first
    // read.
    ASSERT_TRUE (item->load());
    item->setName ("renamed.wav");
    const auto before = allRows();

    {
        ScopedBusyTimeout noWait (0);
        ScopedLockOut lockOut (defaultDb());
        ASSERT_TRUE (lockOut.locked);

        juce::String error;
        EXPECT_FALSE (item->store (&error));
        EXPECT_FALSE (error.isEmpty());
    }

    // A lookup that fails is not the same as one that finds no row. Taking it as such would drop
    // the id and lead to a second row for the same item.
    EXPECT_EQ (item->getId(), id);
    EXPECT_EQ (allRows(), before);
}

TEST_F (TaggedItemTest, aFoundFileThatCannotBeStoredLeavesTheItemOnItsRow)
{
    const juce::File gone ("/gone/unstored.wav");
    const int id = addRow (gone.getFullPathName());
    auto item = itemFor (id);
    ASSERT_TRUE (item->load());
    const auto found = makeSample ("unstored.wav");
    const auto rowsBefore = allRows().size();
    ScopedAlertCatcher alerts;

    {
        ScopedBusyTimeout noWait (0);
        ScopedLockOut lockOut (defaultDb());
        ASSERT_TRUE (lockOut.locked);
        // receiveFile gives no result to test here; the failure shows as an alert and in the
        // item's state.
        item->receiveFile (found);
    }

    EXPECT_EQ (alerts.messages.size(), 1);
    // The item goes back to its old path, so that memory and row still agree after the failed
    // write.
    EXPECT_EQ (item->getFile(), gone);
    EXPECT_FALSE (item->isRelocated());

    // A later write still goes to the item's own row, not to a new one for the found path.
    item->setName ("renamed.wav");
    EXPECT_TRUE (item->store());
    waitForSearch();
    EXPECT_EQ (item->getId(), id);
    EXPECT_EQ (allRows().size(), rowsBefore);
    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT name FROM data WHERE id=" + juce::String (id)), "renamed.wav");
}

TEST_F (TaggedItemTest, anItemWithoutAFileWritesNothing)
{
    const int id = addRow ("/placeholder.wav");
    SideConnection side (defaultDb());
    side.exec ("UPDATE data SET path='' WHERE id=" + juce::String (id));
    const auto before = allRows();

    auto item = itemFor (id);
    item->setName ("other name");
    juce::String error;
    // With no path the whole write is refused, the new name included, even though the item has a
    // valid row id.
    EXPECT_FALSE (item->store (&error));
    EXPECT_FALSE (error.isEmpty());
    EXPECT_EQ (allRows(), before);
}

TEST_F (TaggedItemTest, storingANewItemInsertsARowAndTakesItsId)
{
    // With a row already there, an item that took the wrong id would read back another path.
    addRow ("/s/older.wav");
    const auto sample = makeSample ("new.wav");
    auto item = itemFor (0);
    item->receiveFile (sample);

    ASSERT_GT (item->getId(), 0);
    SideConnection side (defaultDb());
    // The last column is 1 when a date was stored, so the expected text is the path followed by
    // "|WAV file|1".
    EXPECT_EQ (side.value ("SELECT path||'|'||type||'|'||(date IS NOT NULL) FROM data WHERE id=" +
                           juce::String (item->getId())),
               sample.getFullPathName() + "|WAV file|1");
}

TEST_F (TaggedItemTest, aFailedInsertLeavesIdZeroAndEveryRowAsItWas)
{
    addRow ("/s/taken.wav");
    // A later insert that ran: its id is the connection's last one.
    ASSERT_TRUE (browser->getDatabase().runQuery ("INSERT INTO data (path) VALUES ('/s/later.wav')", true));
    ASSERT_GT (browser->getDatabase().getLastInsertId(), 0);
    const auto before = allRows();

    // Not on disk, so no lookup by path: the insert meets the unique path and fails.
    juce::File taken ("/s/taken.wav");
    auto item = itemFor (0);
    ScopedAlertCatcher alerts;
    item->receiveFile (taken);

    // SQLite leaves the last insert id alone when an insert fails, so it is still that of
    // later.wav. An item that took it without checking the result would from then on write to that
    // row.
    EXPECT_EQ (item->getId(), 0);
    EXPECT_EQ (allRows(), before);
    ASSERT_EQ (alerts.messages.size(), 1);
    EXPECT_TRUE (alerts.messages[0].startsWith ("could not write: " + defaultDb().getFullPathName()));
}

TEST_F (TaggedItemTest, renameAndUndoRestoreMemoryAndTableAndKeepTheSelection)
{
    const int id = addRow ("/s/before.wav");
    addRow ("/s/other.wav");
    search();
    const int row = rowIds().indexOf (id);
    results().clickRow (row, {});
    auto* item = results().getItem (row);

    auto renamed = item->clone();
    renamed->setName ("after.wav");
    // Starts a transaction of its own, so that one undo takes back exactly the rename.
    history.beginNewTransaction ("rename tagged item");
    ASSERT_TRUE (history.perform (new TaggedItem::UndoableChangeAction (*item, *renamed)));
    waitForSearch();

    SideConnection side (defaultDb());
    const auto nameInTable = [&] { return side.value ("SELECT name FROM data WHERE id=" + juce::String (id)); };
    EXPECT_EQ (item->getName(), "after.wav");
    EXPECT_EQ (nameInTable(), "after.wav");
    // The refresh after the write keeps the same item object in the same row. The selection, and
    // the pointer used in the rest of this test, depend on that.
    EXPECT_EQ (results().getItem (row), item);
    EXPECT_EQ (results().getSelectedItems(), juce::Array<TaggedItem*> ({item}));

    // A tag given in memory after the rename survives its undo.
    item->addTagId (2);

    ASSERT_TRUE (history.undo());
    waitForSearch();
    EXPECT_EQ (item->getName(), "before.wav");
    EXPECT_EQ (nameInTable(), "before.wav");
    EXPECT_TRUE (item->hasTag (2));
    EXPECT_EQ (side.value ("SELECT path FROM data WHERE id=" + juce::String (id)), "/s/before.wav");
}

TEST_F (TaggedItemTest, deletingTwoAndUndoingRestoresBothWithTheirTags)
{
    const int a = addRow ("/s/a.wav");
    const int b = addRow ("/s/b.wav");
    const int kept = addRow ("/s/kept.wav");
    link (a, 1);
    link (b, 2);
    link (b, 3);
    search();

    results().clickRow (rowIds().indexOf (a), {});
    // Ctrl adds b to the selection; a plain click would replace a.
    results().clickRow (rowIds().indexOf (b), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));

    HistoryHolder holder (&history);
    // The delete is handed only this child. The history is found through its parent, which is the
    // HistorySource.
    juce::Component child;
    holder.addAndMakeVisible (child);
    results().deleteSelected (&child);
    waitForSearch();

    SideConnection side (defaultDb());
    // Deleting sets a flag and leaves the row in place, which is what lets undo bring it back
    // under its old id.
    EXPECT_EQ (side.value ("SELECT group_concat(id) FROM data WHERE deleted=1"), juce::String (a) + "," + juce::String (b));
    EXPECT_EQ (rowIds(), juce::Array<int> ({kept}));

    ASSERT_TRUE (history.undo());
    waitForSearch();
    EXPECT_EQ (side.value ("SELECT count(*) FROM data WHERE deleted=1"), "0");
    // One link for a and two for b: the links outlast both the delete and the undo.
    EXPECT_EQ (side.value ("SELECT count(*) FROM tags_files"), "3");
    EXPECT_EQ (rowIds().size(), 3);
    EXPECT_EQ (distinctTags (*itemOf (b)), juce::Array<int> ({2, 3}));
}

TEST_F (TaggedItemTest, aMovedFileFilesOneRecordAndTheFoundFileIsStoredUnderItsId)
{
    for (const bool itemStillLives : {true, false})
    {
        SCOPED_TRACE (itemStillLives ? "item lives" : "item deleted by a new search");
        ScopedMissingFileList missing;
        auto* list = FindelFileList::getInstance();

        // Each pass needs its own path, as the rows of both passes share one table.
        const juce::File gone ("/gone/" + juce::String (itemStillLives ? "lives" : "deleted") + ".wav");
        const int id = addRow (gone.getFullPathName());
        search();
        auto* item = itemOf (id);
        ASSERT_NE (item, nullptr);

        item->open();
        // Opening an item whose file is missing files a record; a second open must not add
        // another.
        item->open();
        ASSERT_EQ (list->getNumRecords(), 1);
        EXPECT_EQ (list->getRecord (0)->getFile(), gone);

        const auto found = makeSample (itemStillLives ? "found1.wav" : "found2.wav");
        list->getRecord (0)->setFile (found);

        // The new search deletes the item while its record is still waiting, so applying the
        // record has to reach the row by id.
        if (!itemStillLives)
            search();

        list->applyAll();
        waitForSearch();

        SideConnection side (defaultDb());
        EXPECT_EQ (side.value ("SELECT path FROM data WHERE id=" + juce::String (id)), found.getFullPathName());
        EXPECT_EQ (side.value ("SELECT count(*) FROM data WHERE path='" + found.getFullPathName() + "'"), "1");

        // In the second pass the pointer is dangling, so the item may be looked at only in the
        // first.
        if (itemStillLives)
            EXPECT_EQ (item->getFile(), found);
    }
}

TEST_F (TaggedItemTest, aFileTypeIsTheFirstFormatThatHandlesIt)
{
    // These files are not on disk, so the type follows from the name alone. Both AIFF endings
    // share one type, and an unknown or absent ending gives an empty one.
    const struct
    {
        const char* name;
        const char* type;
    } cases[] = {{"a.wav", "WAV file"},   {"a.aif", "AIFF file"},       {"a.aiff", "AIFF file"},
                 {"a.flac", "FLAC file"}, {"a.ogg", "Ogg-Vorbis file"}, {"a.txt", ""},
                 {"noextension", ""}};

    for (const auto& c : cases)
        EXPECT_EQ (TaggedItem::typeForFile (juce::File ("/x").getChildFile (c.name)), c.type) << c.name;
}

TEST_F (TaggedItemTest, theTypeEntryGivesIconAndHandler)
{
    RecordingHandler handler ("test type");
    browser->addType (std::make_unique<FixedItemTypeDescriptor> ("test type", "testicon"), &handler);

    // A real file is needed: opening an item whose file is missing files a record on the
    // missing-file list.
    const auto sample = makeSample ("typed.wav");
    const int typed = addRow (sample.getFullPathName(), 0.5, 0, "test type");
    const int unknown = addRow (makeSample ("unknown.wav").getFullPathName(), 0.5, 0, "no such type");
    search();

    auto* item = itemOf (typed);
    EXPECT_EQ (item->getIconName(), "testicon");
    item->open();
    ASSERT_EQ (handler.handed, juce::StringArray (sample.getFullPathName()));
    // A copy that lived for the call only, never the item itself.
    EXPECT_NE (handler.lastHanded, static_cast<TaggedItemBase*> (item));

    std::unique_ptr<juce::Component> preview (item->createPreviewComponent());
    ASSERT_NE (preview, nullptr);
    EXPECT_EQ (preview->getName(), "preview");

    auto* other = itemOf (unknown);
    // A type without an entry falls back to the "star" icon and has no handler, so opening it
    // hands nothing over and there is no preview.
    EXPECT_EQ (other->getIconName(), "star");
    other->open();
    EXPECT_EQ (handler.handed.size(), 1);
    EXPECT_EQ (std::unique_ptr<juce::Component> (other->createPreviewComponent()), nullptr);
}

TEST_F (TaggedItemTest, anOggFilePassesTheOggSwitchAndOpensInThePlayer)
{
    browser->registerFileTypes();
    auto ogg = folders.root.getChildFile ("samples").getChildFile ("loop.ogg");
    ogg.getParentDirectory().createDirectory();
    ASSERT_TRUE (writeAudio (ogg, makeSignal (2, 4096)));
    const int id = addRow (ogg.getFullPathName(), 0.5, 0, TaggedItem::typeForFile (ogg));
    // A row of another type, so that the switch has something to filter out.
    addRow (makeSample ("other.wav").getFullPathName());

    auto* oggEntry = browser->findType ("Ogg-Vorbis file");
    ASSERT_NE (oggEntry, nullptr);
    // Set before the search, which reads the switches to decide which rows to list.
    oggEntry->getEnabled().setValue (1.0);
    search();

    ASSERT_EQ (rowIds(), juce::Array<int> ({id}));
    results().getItem (0)->open();
    EXPECT_EQ (browser->getPreviewPlayer().getFile(), ogg);
}

TEST_F (TaggedItemTest, undoingARenameAfterTheItemWasDeletedStillWritesTheRow)
{
    const int id = addRow ("/s/before.wav");
    search();
    auto* item = itemOf (id);

    auto renamed = item->clone();
    renamed->setName ("after.wav");
    history.beginNewTransaction ("rename tagged item");
    ASSERT_TRUE (history.perform (new TaggedItem::UndoableChangeAction (*item, *renamed)));

    // A new search deletes the item the action refers to.
    search();
    // From here on item is dangling. The undo has to work from what the action itself keeps, such
    // as the row id, and not through the item.
    ASSERT_TRUE (history.undo());
    waitForSearch();

    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT name FROM data WHERE id=" + juce::String (id)), "before.wav");
    ASSERT_NE (itemOf (id), nullptr);
    // The name alone would not trigger a read, so the new item is loaded explicitly first.
    itemOf (id)->ensureLoaded();
    EXPECT_EQ (itemOf (id)->getName(), "before.wav");
}

TEST_F (TaggedItemTest, aDeleteThatCannotBeWrittenIsReportedAndKeepsNoStep)
{
    const int id = addRow ("/s/locked.wav");
    search();
    results().selectAll();
    ScopedAlertCatcher alerts;

    {
        ScopedBusyTimeout noWait (0);
        ScopedLockOut lockOut (defaultDb());
        ASSERT_TRUE (lockOut.locked);

        TaggedItem::UndoableDeleteAction remove ({id}, *browser);
        // In JUCE's undo manager an action whose perform returns false is not kept, so a failed
        // delete leaves nothing to undo.
        EXPECT_FALSE (remove.perform());
        // Done while the lock is still held, so that no search runs on past this block.
        results().stopSearch();
    }

    ASSERT_EQ (alerts.messages.size(), 1);
    EXPECT_TRUE (alerts.messages[0].startsWith ("could not write: "));
    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT deleted FROM data WHERE id=" + juce::String (id)), "0");
}

TEST_F (TaggedItemTest, deletingWithoutAHistoryAppliesAtOnce)
{
    const int id = addRow ("/s/gone.wav");
    search();
    results().selectAll();

    // With no component there is no way to a history, so the delete is carried out directly and
    // cannot be undone from here.
    results().deleteSelected (nullptr);
    waitForSearch();

    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT deleted FROM data WHERE id=" + juce::String (id)), "1");
    EXPECT_EQ (results().getNumRows(), 0);
}
