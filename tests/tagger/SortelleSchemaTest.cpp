/*
 * Checks how the browser's database file is created, repaired, reset, cleaned up and exchanged for
 * another. Stored data is read through a SideConnection, a connection apart from the browser's
 * own, and compared with the tags the browser holds in memory. The file can be switched from the
 * settings rows, by the file row or the reset button, and inside a HistoryHolder such a switch
 * becomes an undo step. A test that wants default tags must call writeDefaultTags before
 * openBrowser, because they are read when the tables are first made.
 */
#include "TaggerTestTypes.h"

#include "Orbolib/gui/FilePropertyComp.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/tagger/DBResetButton.h"

namespace
{
// The numbers start at 0, so a count of 151 ends with tag150.
juce::StringArray numberedLines (int count)
{
    juce::StringArray lines;
    for (int k = 0; k < count; ++k)
        lines.add ("tag" + juce::String (k));
    return lines;
}

// The chooser answers a fixed file (empty: cancelled) and counts the asks.
struct ChoosingResetButton : DBResetButton
{
    ChoosingResetButton (Sortelle& s, juce::File answer)
        : DBResetButton (s)
        , chosen (std::move (answer))
    {
    }
    // Overriding the chooser keeps the native dialog out of the test and leaves the rest of
    // buttonClicked as DBResetButton has it. The start folder is kept so that a test can check
    // where the dialog would have opened.
    juce::File chooseFile (const juce::File& startFolder) override
    {
        ++asked;
        askedIn = startFolder;
        return chosen;
    }
    juce::File chosen, askedIn;
    int asked = 0;
};

class SchemaTest : public BrowserTest
{
protected:
    // The connection lives for this one call, so none stays open on the file between checks.
    juce::StringArray tables() { return SideConnection (defaultDb()).tables(); }
    juce::String count (const juce::String& table)
    {
        return SideConnection (defaultDb()).value ("SELECT count(*) FROM " + table);
    }
};
} // namespace

TEST_F (SchemaTest, aFirstStartMakesTheDatabaseWithTheDefaultTags)
{
    writeDefaultTags (numberedLines (151));
    ASSERT_FALSE (defaultDb().exists());

    openBrowser();

    EXPECT_TRUE (defaultDb().existsAsFile());
    EXPECT_EQ (tables(), browserTables());

    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("PRAGMA journal_mode"), "wal");
    EXPECT_EQ (side.value ("SELECT count(*) FROM tags"), "150") << "the 151st line is not used";

    juce::StringArray wrong;
    // A row reads "name|col|sort|deleted", and the number in the name tells where the tag belongs.
    // For tag120 that is column 120 / 50 = 2 and sort 120 % 50 = 20. Misplaced rows are gathered
    // first, so that one failure lists them together.
    for (auto& row : side.rows ("SELECT name, col, sort, deleted FROM tags"))
    {
        const auto c = juce::StringArray::fromTokens (row, "|", "");
        const int k = c[0].fromFirstOccurrenceOf ("tag", false, false).getIntValue();
        if (c[1].getIntValue() != k / 50 || c[2].getIntValue() != k % 50 || c[3] != "0")
            wrong.add (row);
    }
    EXPECT_TRUE (wrong.isEmpty()) << wrong.joinIntoString (", ");
    EXPECT_EQ (browser->getTags().size(), 150);
    EXPECT_EQ (tagNamesAnswer.asked, 0);

    const auto& column = *browser->getTagGrid().getTagLists()[0];
    EXPECT_EQ (column.getFirst()->getName(), "tag0") << "line 0 is the first column's top row";
}

TEST_F (SchemaTest, defaultTagLinesSplitAtSemicolonsAndEmptyLinesStayEmpty)
{
    // The quotes and the SQL in this line must be stored as plain text. If they ran as a
    // statement, the tags table would be missing from the list checked below.
    const juce::String hostile = "it's \"x\"; DROP TABLE tags; --";
    writeDefaultTags ({"a;b", "", "single", hostile});
    openBrowser();

    EXPECT_EQ (tagNamesAnswer.asked, 0);
    EXPECT_EQ (tables(), browserTables());
    EXPECT_EQ (SideConnection (defaultDb()).rows ("SELECT sort, name FROM tags ORDER BY sort, name"),
               juce::StringArray ("0|a", "0|b", "2|single", "3| --", "3| DROP TABLE tags", "3|it's \"x\""));
}

TEST_F (SchemaTest, withoutTheTagsFileNoDialogIsAskedAndTheGridIsEmpty)
{
    openBrowser();
    EXPECT_EQ (tagNamesAnswer.asked, 0);
    EXPECT_EQ (count ("tags"), "0");
    EXPECT_TRUE (browser->getTags().isEmpty());
}

TEST_F (SchemaTest, anEmptyNameAsksAndInsertsThePartsLastFirst)
{
    openBrowser();
    // The text splits into "drums", an empty part and "perc". They are inserted from the back, so
    // "perc" gets the lowest id, and the empty part is stored as "unnamed". The three share column
    // 2 and sort 7 from the call.
    tagNamesAnswer.answer = "drums;;perc";
    browser->addTagsDialog ({}, 2, 7);
    EXPECT_EQ (tagNamesAnswer.asked, 1);

    EXPECT_EQ (SideConnection (defaultDb()).rows ("SELECT name, col, sort, deleted FROM tags ORDER BY id"),
               juce::StringArray ("perc|2|7|0", "unnamed|2|7|0", "drums|2|7|0"));

    // An answer without a value stands for a cancelled dialog.
    tagNamesAnswer.answer.reset();
    browser->addTagsDialog ({}, 0, 0);
    EXPECT_EQ (count ("tags"), "3") << "a cancelled dialog adds nothing";
}

TEST_F (SchemaTest, aDataTableWithoutQualityIsRebuiltAlone)
{
    writeDefaultTags ({"kick"});
    openBrowser();
    // The browser is closed before its file is changed from outside. Its clean-up of loose links
    // also runs here, ahead of the insert below, so the loose link (5, 1) is still there when the
    // browser opens again.
    browser.reset();
    {
        SideConnection side (defaultDb());
        // The new data table has no quality column, which is what calls for the rebuild. Renaming
        // the tag to "kept" shows whether the tags were left alone, since a refill from the
        // default tags would bring back "kick".
        side.exec (
            "DROP TABLE data; CREATE TABLE data (deleted NUMERIC, name TEXT, id INTEGER PRIMARY KEY, path "
            "TEXT, type TEXT, date DATE, size NUMERIC);"
            "INSERT INTO data (name, path) VALUES ('old', '/old');"
            "INSERT INTO tags_files VALUES (5, 1); INSERT INTO paths (path) VALUES ('/p');"
            "UPDATE tags SET name = 'kept' WHERE name = 'kick';");
    }

    openBrowser();

    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT count(*) FROM data"), "0");
    EXPECT_EQ (side.value ("SELECT count(*) FROM pragma_table_info('data') WHERE name = 'quality'"), "1");
    EXPECT_EQ (side.rows ("SELECT name FROM tags"), juce::StringArray ("kept"));
    EXPECT_EQ (side.value ("SELECT count(*) FROM paths"), "1");
    EXPECT_EQ (side.value ("SELECT count(*) FROM tags_files"), "1") << "its links go at the next clean-up";
}

TEST_F (SchemaTest, aResetRebuildsAllFourTablesAndRefillsTheTags)
{
    writeDefaultTags ({"kick", "snare"});
    openBrowser();
    SideConnection (defaultDb())
        .exec ("INSERT INTO data (name, path) VALUES ('x', '/x'); INSERT INTO tags_files VALUES (1, 1);"
               "INSERT INTO paths (path) VALUES ('/p'); UPDATE tags SET name = 'renamed'");

    // Passing true rebuilds the tables although nothing is wrong with their columns.
    browser->checkSchema (true);

    EXPECT_EQ (tables(), browserTables());
    EXPECT_EQ (count ("data"), "0");
    EXPECT_EQ (count ("tags_files"), "0");
    EXPECT_EQ (count ("paths"), "0");
    EXPECT_EQ (SideConnection (defaultDb()).rows ("SELECT name FROM tags ORDER BY sort"),
               juce::StringArray ("kick", "snare"));
    // This is the list in memory, which the reset has to read again. It has "snare" first, unlike
    // the order by sort in the file.
    EXPECT_EQ (tagNames(), juce::StringArray ("snare", "kick"));
}

TEST_F (SchemaTest, aFileOfRandomBytesStaysAsItIsAndGivesNoTags)
{
    writeDefaultTags ({"kick"});
    juce::MemoryBlock bytes (8192);
    // The fixed seed gives the same bytes on each run.
    juce::Random (33).fillBitsRandomly (bytes.getData(), bytes.getSize());
    defaultDb().getParentDirectory().createDirectory();
    ASSERT_TRUE (defaultDb().replaceWithData (bytes.getData(), bytes.getSize()));

    openBrowser (defaultDb());
    EXPECT_TRUE (browser->getTags().isEmpty());
    EXPECT_EQ (tagNamesAnswer.asked, 0);
    // A count update and the destructor's clean-up both work on the database. They run before the
    // bytes are compared, so a write by either would show.
    browser->getTagGrid().triggerCountUpdate (1);
    pumpMessages();
    browser.reset();

    juce::MemoryBlock after;
    ASSERT_TRUE (defaultDb().loadFileAsData (after));
    EXPECT_TRUE (after == bytes);
}

TEST_F (SchemaTest, destroyingTheModelRemovesLinksWhoseTagOrFileIsGone)
{
    writeDefaultTags ({"kick"});
    openBrowser();
    SideConnection (defaultDb())
        .exec ("INSERT INTO data (id, name, path) VALUES (1, 'a', '/a');"
               "INSERT INTO tags_files VALUES (1, 1), (1, 99), (42, 1);");

    browser.reset();
    EXPECT_EQ (SideConnection (defaultDb()).rows ("SELECT file, tag FROM tags_files"),
               juce::StringArray ("1|1"));
}

TEST_F (SchemaTest, theSectionHoldsLayoutRowsTheResetButtonAndTheDatabaseRow)
{
    openBrowser();
    EXPECT_EQ (browser->getPropertySectionName(), "Sortelle");

    auto rows = browser->getPropertyComponents();
    // The components come as raw pointers that the caller must delete, which the OwnedArray does.
    // It also lets the rows outlive the browser at the end of the test.
    juce::OwnedArray<juce::PropertyComponent> owned;
    owned.addArray (rows);
    ASSERT_EQ (owned.size(), 4);

    auto* cols = dynamic_cast<ParameterPropertyComp*> (owned[0]);
    auto* rowCount = dynamic_cast<ParameterPropertyComp*> (owned[1]);
    ASSERT_TRUE (cols != nullptr && rowCount != nullptr);
    EXPECT_EQ (cols->getParameter(), &browser->getTagGrid().getColsParameter());
    EXPECT_EQ (rowCount->getParameter(), &browser->getTagGrid().getRowsParameter());

    auto* reset = dynamic_cast<DBResetButton*> (owned[2]);
    ASSERT_NE (reset, nullptr);
    EXPECT_EQ (reset->getName(), "ResetDB");
    EXPECT_EQ (reset->getButtonText(), "create DB");

    auto* db = dynamic_cast<FilePropertyComp*> (owned[3]);
    ASSERT_NE (db, nullptr);
    EXPECT_EQ (db->getName(), "db");
    EXPECT_EQ (db->getChooser().getCurrentFile(), defaultDb());

    // The rows remain on screen after the model is gone, so a click and a file change must find no
    // browser and do nothing. Opening a database at the new path would have created after.db.
    browser.reset();
    reset->buttonClicked();
    db->getChooser().setCurrentFile (folders.user.getChildFile ("after.db"), false,
                                     juce::sendNotificationSync);
    EXPECT_FALSE (folders.user.getChildFile ("after.db").exists());
}

TEST_F (SchemaTest, theDbRowSwitchesTheFileInOneStepAndUndoSwitchesBack)
{
    writeDefaultTags ({"kick"});
    openBrowser();
    OrboHistory history;
    HistoryHolder frame (&history);
    juce::OwnedArray<juce::PropertyComponent> owned;
    owned.addArray (browser->getPropertyComponents());
    auto* db = dynamic_cast<FilePropertyComp*> (owned[3]);
    ASSERT_NE (db, nullptr);
    // The row gets its history from the HistoryHolder it sits in. Without this parent there would
    // be no undo step to check.
    frame.addAndMakeVisible (db);

    const auto other = folders.user.getChildFile ("other.db");
    db->getChooser().setCurrentFile (other, false, juce::sendNotificationSync);

    EXPECT_EQ (browser->getDatabase().getFile(), other);
    EXPECT_EQ (SideConnection (other).tables(), browserTables());
    EXPECT_EQ (history.getUndoDescription(), "change file");
    EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 1);

    history.undo();
    EXPECT_EQ (browser->getDatabase().getFile(), defaultDb());

    // Another program's database keeps its tables: the row does not take it, says so and goes on
    // showing the file in use.
    const auto foreign = folders.user.getChildFile ("foreign.db");
    // This table shares the name data with the browser's but none of its columns. A data table
    // that merely lacks quality is rebuilt, as an earlier test shows, whereas this one must keep
    // its row.
    SideConnection (foreign).exec ("CREATE TABLE data (x TEXT); INSERT INTO data VALUES ('theirs')");
    ScopedAlertCatcher alerts;
    db->getChooser().setCurrentFile (foreign, false, juce::sendNotificationSync);
    EXPECT_EQ (browser->getDatabase().getFile(), defaultDb());
    EXPECT_EQ (SideConnection (foreign).rows ("SELECT x FROM data"), juce::StringArray ("theirs"));
    EXPECT_EQ (alerts.messages, juce::StringArray ("not a browser database: " + foreign.getFullPathName()));
    EXPECT_EQ (db->getChooser().getCurrentFile(), defaultDb());
    // The refused file may not start an undo step. A new step would discard the undone switch to
    // other.db, and redo would no longer be possible.
    EXPECT_FALSE (history.canUndo());
    EXPECT_TRUE (history.canRedo());
    frame.removeChildComponent (db);
}

TEST_F (SchemaTest, createDbSwitchesToANewFileAndUndoReturns)
{
    writeDefaultTags ({"kick"});
    openBrowser();
    OrboHistory history;
    HistoryHolder frame (&history);
    // The chosen name has no extension, and the button adds .db to it.
    auto* button = new ChoosingResetButton (*browser, folders.user.getChildFile ("library"));
    frame.addAndMakeVisible (button);
    std::unique_ptr<juce::Component> owner (button);

    button->buttonClicked();

    const auto created = folders.user.getChildFile ("library.db");
    EXPECT_EQ (button->askedIn, defaultDb().getParentDirectory());
    EXPECT_EQ (browser->getDatabase().getFile(), created);
    EXPECT_EQ (SideConnection (created).tables(), browserTables());
    EXPECT_EQ (tagNames(), juce::StringArray ("kick"));
    EXPECT_EQ (history.getUndoDescription(), "change db");

    // The rename makes the tags of the two files differ. After the undo "kick" has to be read from
    // the default file again, and after the redo "in library" has to come from library.db, which
    // must be reopened and not filled afresh.
    SideConnection (created).exec ("UPDATE tags SET name = 'in library'");
    browser->readTags();
    ASSERT_TRUE (history.undoLast());
    EXPECT_EQ (browser->getDatabase().getFile(), defaultDb());
    EXPECT_EQ (tagNames(), juce::StringArray ("kick"));

    ASSERT_TRUE (history.redoLast());
    EXPECT_EQ (tagNames(), juce::StringArray ("in library"));
    owner.reset();
}

TEST_F (SchemaTest, aCancelledChooserChangesNothing)
{
    openBrowser();
    OrboHistory history;
    HistoryHolder frame (&history);
    ChoosingResetButton button (*browser, {});
    frame.addAndMakeVisible (button);

    button.buttonClicked();
    EXPECT_EQ (button.asked, 1);
    EXPECT_EQ (browser->getDatabase().getFile(), defaultDb());
    EXPECT_FALSE (history.canUndo());
}

TEST_F (SchemaTest, withoutAHistoryTheChosenFileIsTakenDirectly)
{
    openBrowser();
    // The button has no HistoryHolder around it, so it switches without an undo step. The name
    // already ends in .db and gets no second extension.
    ChoosingResetButton button (*browser, folders.user.getChildFile ("direct.db"));
    button.buttonClicked();
    EXPECT_EQ (browser->getDatabase().getFile(), folders.user.getChildFile ("direct.db"));
    EXPECT_EQ (SideConnection (button.chosen).tables(), browserTables());
}

TEST_F (SchemaTest, aGivenExistingFileIsOpenedInPlaceOfTheDefault)
{
    const auto own = folders.user.getChildFile ("own.db");
    // The file holds a table of its own. Opening it adds the browser's four tables beside t and
    // removes nothing.
    SideConnection (own).exec ("CREATE TABLE t (a)");

    openBrowser (own);
    EXPECT_EQ (browser->getDatabase().getFile(), own);
    EXPECT_EQ (SideConnection (own).tables(), juce::StringArray ("data", "paths", "t", "tags", "tags_files"));
    EXPECT_FALSE (defaultDb().exists());
}
