/*
 * Checks how files enter the browser's database and how tags are linked to them, through added
 * paths, prepared records, single imports and tag assignment. After a call the tests compare up to
 * three views of the outcome: the tables read through a SideConnection, the items in the results,
 * and the selected ids. Failures are provoked with triggers, with locks held by a second
 * connection and with a row id too large for an int; there the returned ids and the number of
 * alerts must agree with what was written. Searches run on a thread and report by message, so
 * tests wait or pump messages where one may interfere.
 */
#include "SearchFixture.h"

#include "audiodata/SampleFixtures.h"

using namespace sampleFixtures;

class SortelleAddingTest : public SearchTest
{
protected:
    juce::File sampleFolder() const { return folders.root.getChildFile ("add"); }

    // Writes a real audio file and creates missing parent folders first, so a path such as
    // "Sub/b.wav" works.
    juce::File makeSample (const juce::String& relativePath)
    {
        auto f = sampleFolder().getChildFile (relativePath);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeAudio (f, makeSignal (1, 64)));
        return f;
    }

    // Gives one text per row in id order, with the columns joined by | and NULL spelled out.
    juce::StringArray dataRows (const juce::String& columns = "name,type,quality,deleted")
    {
        SideConnection side (defaultDb());
        return side.rows ("SELECT " + columns + " FROM data ORDER BY id");
    }

    juce::StringArray linksOf (int fileId)
    {
        SideConnection side (defaultDb());
        return side.rows ("SELECT tag FROM tags_files WHERE file=" + juce::String (fileId) + " ORDER BY tag");
    }

    // Sorted, so comparisons don't depend on the order in which items were selected.
    juce::Array<int> selectedIds()
    {
        auto ids = results().getSelectedIds();
        ids.sort();
        return ids;
    }

    // Adds to the present selection, unlike search(), which clears it first. The messages are
    // pumped before the wait because a search that has not started yet looks the same as a
    // finished one.
    void selectGridTags (std::initializer_list<int> ids)
    {
        for (int id : ids)
            browser->getTagGrid().getSelectedTags().addToSelection (id);
        pumpMessages (5);
        waitForSearch();
    }

    // Lets a test write records as nested braces in the order name, type, path.
    static juce::Array<Sortelle::FileRecord> recordsOf (std::initializer_list<Sortelle::FileRecord> list)
    {
        juce::Array<Sortelle::FileRecord> records;
        for (const auto& r : list)
            records.add (r);
        return records;
    }

    // Collects alert texts for the whole test. The failure tests here expect exactly one, even
    // when several records are involved.
    ScopedAlertCatcher alerts;
};

TEST_F (SortelleAddingTest, aFolderAddsItsAudioFilesAsSelectedResultsWithTheGivenTags)
{
    makeSample ("kick.wav");
    makeSample ("snare.wav");
    sampleFolder().getChildFile ("notes.txt").replaceWithText ("no audio");

    browser->addPaths ({sampleFolder().getFullPathName()}, {1, 2});

    // snare.wav has the lower id, so it was inserted before kick.wav; a listing by descending id
    // therefore starts with kick.wav. The text file gets no row, and new files start with a NULL
    // quality.
    EXPECT_EQ (dataRows(), juce::StringArray ({"snare.wav|WAV file|NULL|0", "kick.wav|WAV file|NULL|0"}));
    EXPECT_EQ (results().getNumRows(), 2);
    const auto ids = selectedIds();
    ASSERT_EQ (ids.size(), 2);
    for (int id : ids)
    {
        EXPECT_EQ (linksOf (id), juce::StringArray ({"1", "2"}));
        EXPECT_EQ (distinctTags (*itemOf (id)), juce::Array<int> ({1, 2}));
    }
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (SortelleAddingTest, withoutTagsTheGridsSelectionIsLinked)
{
    const auto file = makeSample ("hat.wav");
    selectGridTags ({1, 3});

    // An empty tag list falls back to the tags selected in the grid, here 1 and 3.
    browser->addPaths ({file.getFullPathName()}, {});
    const auto ids = selectedIds();
    ASSERT_EQ (ids.size(), 1);
    EXPECT_EQ (linksOf (ids[0]), juce::StringArray ({"1", "3"}));
}

TEST_F (SortelleAddingTest, aRemovedFileIsRevivedWithItsIdNameRatingAndLinks)
{
    const auto file = makeSample ("old.wav");
    // The last argument sets deleted to 1: a removed file keeps its row and its links.
    const int id = addRow (file.getFullPathName(), 0.8, 1);
    link (id, 3);
    {
        SideConnection side (defaultDb());
        // A name unlike the file's own shows whether reviving overwrites it. It must not, and tag
        // 1 must join the existing link to tag 3 without replacing it.
        side.exec ("UPDATE data SET name='kept name' WHERE id=" + juce::String (id));
    }

    browser->addPaths ({file.getFullPathName()}, {1});
    EXPECT_EQ (dataRows ("id,name,quality,deleted"),
               juce::StringArray ({juce::String (id) + "|kept name|0.8|0"}));
    EXPECT_EQ (selectedIds(), juce::Array<int> ({id}));
    EXPECT_EQ (linksOf (id), juce::StringArray ({"1", "3"}));
}

TEST_F (SortelleAddingTest, addedDuringARunningSearchOnlyTheAddedFilesShow)
{
    // Gives the search enough work that the add below is likely to arrive while it is still
    // running.
    addManyRows (20000);
    const auto file = makeSample ("new.wav");

    results().restartSearch();
    browser->addPaths ({file.getFullPathName()}, {});
    waitForSearch();
    // Leaves time for late messages of the interrupted search. Checking sooner could miss old rows
    // that turn up beside the new one.
    pumpMessages (20);

    ASSERT_EQ (results().getNumRows(), 1);
    EXPECT_EQ (results().getItem (0)->getFile(), file);
}

TEST_F (SortelleAddingTest, aFolderLinkingToItsParentEndsWithEachFileOnce)
{
    makeSample ("a.wav");
    makeSample ("Sub/b.wav");
    makeSample ("sub2/c.wav");
    // The link points back to the folder that contains Sub, so a walk that simply followed it
    // would meet the same files again and again.
    ASSERT_TRUE (sampleFolder().createSymbolicLink (sampleFolder().getChildFile ("Sub/up"), true));

    juce::Array<Sortelle::FileRecord> records;
    browser->collectFiles (sampleFolder(), records);

    juce::StringArray names;
    for (auto& r : records)
        names.add (r.name);
    EXPECT_EQ (names, juce::StringArray ({"a.wav", "b.wav", "c.wav"}));
}

TEST_F (SortelleAddingTest, anInsertThatFailsGivesThatRecordNoItemAndTheOthersTheirOwnIds)
{
    {
        // The trigger aborts the insert of bad.wav alone, between two records that succeed.
        SideConnection side (defaultDb());
        ASSERT_TRUE (side.exec ("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.name = 'bad.wav' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }

    const auto records = recordsOf ({{"first.wav", "WAV file", "/x/first.wav"},
                                     {"bad.wav", "WAV file", "/x/bad.wav"},
                                     {"last.wav", "WAV file", "/x/last.wav"}});
    juce::Array<int> ids;
    // False stands for a partial failure too: two of the three records are written and shown.
    EXPECT_FALSE (browser->addFiles (records, ids, {}));

    EXPECT_EQ (ids.size(), 2);
    EXPECT_EQ (results().getNumRows(), 2);
    SideConnection side (defaultDb());
    for (int id : ids)
    {
        auto* item = itemOf (id);
        ASSERT_NE (item, nullptr);
        // Compares each item with the path stored under its id. If ids were matched to records by
        // position, last.wav could end up with the wrong one.
        EXPECT_EQ (item->getFile().getFullPathName(),
                   side.value ("SELECT path FROM data WHERE id=" + juce::String (id)));
    }
    EXPECT_EQ (side.value ("SELECT count(*) FROM data"), "2");
    EXPECT_EQ (alerts.messages.size(), 1);
}

TEST_F (SortelleAddingTest, aRowIdBeyondTheItemRangeIsNeverCutToAnotherFilesId)
{
    // 2^32 + 6 read as an int is 6, the id of another file.
    {
        SideConnection side (defaultDb());
        ASSERT_TRUE (side.exec ("INSERT INTO data (id,name,path,type) VALUES (6,'six.wav','/z/six.wav','WAV file'),"
                                "(4294967302,'huge.wav','/z/huge.wav','WAV file')"));
    }

    // new.wav is affected as well: SQLite continues after the highest id, so it would get
    // 4294967303, which doesn't fit an int either. That is why neither record yields an id.
    const auto records = recordsOf ({{"huge.wav", "WAV file", "/z/huge.wav"}, {"new.wav", "WAV file", "/z/new.wav"}});
    juce::Array<int> ids;
    EXPECT_FALSE (browser->addFiles (records, ids, {}));

    // Reading ids[0] from an empty juce::Array gives a default value, so the message can be built
    // in either case.
    EXPECT_TRUE (ids.isEmpty()) << ids.size() << " first " << ids[0];
    EXPECT_EQ (results().getNumRows(), 0);
    EXPECT_EQ (alerts.messages.size(), 1);
}

TEST_F (SortelleAddingTest, aDatabaseThatStaysLockedGivesNoIdsNoResultsAndAnAlert)
{
    const ScopedBusyTimeout shortWait (50);
    SideConnection holder (defaultDb());
    // BEGIN IMMEDIATE takes the write lock at once, and SQLite allows one writer at a time, so the
    // add can't write until the rollback below.
    ASSERT_TRUE (holder.exec ("BEGIN IMMEDIATE; INSERT INTO tags (name) VALUES ('held')"));

    const auto records = recordsOf ({{"one.wav", "WAV file", "/y/one.wav"}});
    juce::Array<int> ids;
    EXPECT_FALSE (browser->addFiles (records, ids, {1}));
    EXPECT_TRUE (ids.isEmpty());
    EXPECT_EQ (results().getNumRows(), 0);
    EXPECT_EQ (alerts.messages.size(), 1);

    holder.exec ("ROLLBACK");
    EXPECT_TRUE (dataRows().isEmpty());
}

TEST_F (SortelleAddingTest, aCommitThatFailsIsRolledBackAndGivesNoIdsNoResults)
{
    // Without the write-ahead log a reader's shared lock lets the inserts run and stops the commit.
    waitForSearch();
    {
        // SQLite leaves write-ahead mode only when no other connection has the file open, hence
        // the wait for the search above and the check of the mode below.
        SideConnection side (defaultDb());
        ASSERT_TRUE (side.exec ("PRAGMA journal_mode=DELETE"));
        ASSERT_EQ (side.value ("PRAGMA journal_mode"), "delete");
    }
    const ScopedBusyTimeout shortWait (50);
    SideConnection reader (defaultDb());
    // Inside the open transaction the SELECT leaves its shared lock in place until the COMMIT
    // further down.
    ASSERT_TRUE (reader.exec ("BEGIN; SELECT count(*) FROM data;"));

    const auto records = recordsOf ({{"one.wav", "WAV file", "/y/one.wav"}, {"two.wav", "WAV file", "/y/two.wav"}});
    juce::Array<int> ids;
    EXPECT_FALSE (browser->addFiles (records, ids, {1}));
    EXPECT_TRUE (ids.isEmpty());
    EXPECT_EQ (results().getNumRows(), 0);
    ASSERT_EQ (alerts.messages.size(), 1);
    EXPECT_TRUE (alerts.messages[0].contains ("could not write")) << alerts.messages[0];

    // Rolled back: once the reader ends, nothing of the add is committed later.
    reader.exec ("COMMIT");
    EXPECT_TRUE (dataRows().isEmpty());
    EXPECT_EQ (SideConnection (defaultDb()).value ("SELECT count(*) FROM tags_files"), "0");
}

TEST_F (SortelleAddingTest, assigningATagLinksAllUnlinksAllOrLinksTheRest)
{
    const int a = addRow ("/t/a.wav");
    const int b = addRow ("/t/b.wav");
    link (a, 2);
    search();
    // The selection reaches the tags by message, so the pump has to come before their state is
    // read.
    results().selectAll();
    pumpMessages (5);

    auto* kick = findTag ("kick");
    ASSERT_NE (kick, nullptr);
    // File a has the tag and b does not, which is the mixed state.
    EXPECT_EQ (kick->getSelectionState(), "semiChecked");

    // The three calls go through the whole cycle: mixed links the rest, fully linked unlinks both
    // files, and unlinked links both again.
    kick->assignToSelection();
    EXPECT_EQ (linksOf (a), juce::StringArray ({"2"}));
    EXPECT_EQ (linksOf (b), juce::StringArray ({"2"}));
    EXPECT_EQ (kick->getSelectionState(), "checked");

    kick->assignToSelection();
    EXPECT_TRUE (linksOf (a).isEmpty());
    EXPECT_TRUE (linksOf (b).isEmpty());
    EXPECT_FALSE (itemOf (a)->hasTag (2));
    EXPECT_EQ (kick->getSelectionState(), "empty");

    kick->assignToSelection();
    EXPECT_EQ (linksOf (a), juce::StringArray ({"2"}));
    EXPECT_TRUE (itemOf (b)->hasTag (2));

    // Both files have just been linked, yet the state becomes "empty": it follows the selected
    // items.
    results().clear();
    EXPECT_EQ (kick->getSelectionState(), "empty");
}

TEST_F (SortelleAddingTest, tagFileLinksEachPairOnceAndUntagFileRemovesOnlyThatTag)
{
    const int a = addRow ("/l/a.wav");
    const int b = addRow ("/l/b.wav");
    link (a, 1);
    link (a, 2);

    // File a already has tag 2. linksOf would list a duplicate link twice, so the expected texts
    // also prove that none was added.
    EXPECT_TRUE (browser->tagFile ({a, b}, 2));
    EXPECT_EQ (linksOf (a), juce::StringArray ({"1", "2"}));
    EXPECT_EQ (linksOf (b), juce::StringArray ({"2"}));

    EXPECT_TRUE (browser->untagFile ({a}, 2));
    EXPECT_EQ (linksOf (a), juce::StringArray ({"1"}));
    EXPECT_EQ (linksOf (b), juce::StringArray ({"2"}));
    EXPECT_TRUE (alerts.messages.isEmpty());
}

TEST_F (SortelleAddingTest, importInsertsRevivesOrOnlyLinks)
{
    const int fresh = browser->importFile ("new.wav", "WAV file", "/i/new.wav", {2});
    ASSERT_GT (fresh, 0);
    {
        SideConnection side (defaultDb());
        // An imported row starts with quality -1 and a date, whereas addPaths leaves the quality
        // NULL.
        EXPECT_EQ (
            side.value ("SELECT quality||'|'||(date IS NOT NULL) FROM data WHERE id=" + juce::String (fresh)),
            "-1|1");
    }
    EXPECT_EQ (linksOf (fresh), juce::StringArray ({"2"}));

    // Importing the path of a removed row revives it under the same id but takes the name and type
    // from the call, and tag 2 replaces the links to 1 and 3. addPaths, in contrast, keeps the
    // name and links.
    const int removed = addRow ("/i/removed.wav", 0.3, 1, "AIFF file");
    link (removed, 1);
    link (removed, 3);
    EXPECT_EQ (browser->importFile ("renamed.wav", "WAV file", "/i/removed.wav", {2}), removed);
    EXPECT_EQ (linksOf (removed), juce::StringArray ({"2"}));
    {
        SideConnection side (defaultDb());
        EXPECT_EQ (
            side.value ("SELECT name||'|'||type||'|'||deleted FROM data WHERE id=" + juce::String (removed)),
            "renamed.wav|WAV file|0");
    }

    // A row that is not removed keeps its name and type; the import just adds the link to tag 3.
    const int live = addRow ("/i/live.wav", 0.3, 0);
    link (live, 1);
    EXPECT_EQ (browser->importFile ("other.wav", "AIFF file", "/i/live.wav", {3}), live);
    EXPECT_EQ (linksOf (live), juce::StringArray ({"1", "3"}));
    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT name||'|'||type FROM data WHERE id=" + juce::String (live)),
               "live.wav|WAV file");
    waitForSearch();
}

TEST_F (SortelleAddingTest, aFailedImportInsertLinksNothing)
{
    {
        SideConnection side (defaultDb());
        ASSERT_TRUE (side.exec (
            "CREATE TRIGGER refuse BEFORE INSERT ON data BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // An earlier run's insert id must not be taken for this one.
    ASSERT_TRUE (browser->getDatabase().runQuery ("INSERT INTO tags (name) VALUES ('x')", true));

    // The answer 0 can't be mistaken for a row, since SQLite numbers new rows from 1. Taking the
    // id left by the tag insert would give a positive answer and a link in tags_files.
    EXPECT_EQ (browser->importFile ("n.wav", "WAV file", "/i/n.wav", {2}), 0);
    SideConnection side (defaultDb());
    EXPECT_EQ (side.value ("SELECT count(*) FROM tags_files"), "0");
    EXPECT_EQ (alerts.messages.size(), 1);
}
