/*
 * The tests check how tags are read from the table, ordered, copied, selected and changed through
 * an undo history, and which SQL finds and counts the files carrying them. A change is performed
 * from a copy of a tag and must reach both the live tag and its row, which a second connection
 * reads back. Reading the tags again replaces the tag objects, so several tests do it between a
 * change and its undo. The query builders are first compared as text, then run against real rows.
 */
#include "TaggerTestTypes.h"

namespace
{
const juce::String searchFilter = " AND deleted = 0  ORDER BY id DESC";
const juce::String randomFilter = " AND deleted = 0  ORDER BY random()";
// The LEFT JOIN keeps files that have no tag, and WHERE 1=1 lets a filter follow directly with its
// leading " AND".
const juce::String noIdsQuery = "SELECT id AS file,tags_files.tag AS tag,quality,type FROM data LEFT JOIN "
                                "tags_files ON tags_files.file = data.id WHERE 1=1 ";

juce::StringArray sortsOf (const juce::Array<Tag*>& tags)
{
    juce::StringArray sorts;
    for (auto* t : tags)
        sorts.add (juce::String (t->getSortPosition()));
    return sorts;
}

// Keeps the collection's own iteration order, which is what the order test is about.
juce::StringArray sortsOf (const TagCollection& tags)
{
    juce::Array<Tag*> all;
    for (auto* t : tags)
        all.add (t);
    return sortsOf (all);
}

class TagTest : public BrowserTest
{
protected:
    // Gives one text per row with its fields joined by "|", such as "1|0|2|kick" for id 1, column
    // 0, sort 2. Ordering by id keeps the result stable when sorts are exchanged.
    juce::StringArray storedTags()
    {
        return SideConnection (defaultDb()).rows ("SELECT id, col, sort, name FROM tags ORDER BY id");
    }

    /** Performs the change in a history, as a tag button does. */
    bool perform (Tag& tag, const juce::String& newName, const juce::String& transaction = "rename tag")
    {
        // The copy carries the id and column but not the sort position, so the change must not
        // take the sort from it. Each call opens its own transaction, which makes one rename one
        // undo step.
        Tag renamed (tag);
        renamed.setName (newName);
        history.beginNewTransaction (transaction);
        return history.perform (new Tag::UndoableChange (tag, renamed));
    }

    OrboHistory history;
};
} // namespace

TEST_F (TagTest, theCollectionRunsInDescendingSortAndAColumnListInAscending)
{
    // The fields are column, name, sort, deleted. The rows are inserted out of order so that
    // neither expected order can come from the insertion order.
    openWithTags ({"0|b|1|0", "0|c|3|0", "0|a|2|0", "0|gone|0|1"});

    EXPECT_EQ (sortsOf (browser->getTags()), juce::StringArray ("3", "2", "1"));
    EXPECT_EQ (tagNames(), juce::StringArray ("c", "a", "b")) << "the deleted row is not read";

    const auto& column = *browser->getTagGrid().getTagLists()[0];
    EXPECT_EQ (sortsOf (column), juce::StringArray ("1", "2", "3")) << "position 0 is the top row";
}

TEST_F (TagTest, afterReadingTheListsHoldTheNewTagsBeforeAnyMessage)
{
    openWithTags ({"0|kick|0|0", "1|snare|0|0"});
    SideConnection (defaultDb()).exec ("UPDATE tags SET name = 'bd' WHERE name = 'kick'");

    browser->readTags();

    // No message is delivered in between: the lists must already point at the live tags.
    const auto& lists = browser->getTagGrid().getTagLists();
    ASSERT_EQ (lists.size(), 2);
    ASSERT_EQ (lists[0]->size(), 1);
    // This compares pointers, not names: a list still pointing at a replaced tag would fail here
    // before its name is read.
    EXPECT_TRUE (browser->getTags().contains (lists[0]->getFirst()));
    EXPECT_EQ (lists[0]->getFirst()->getName(), "bd");
    EXPECT_EQ (lists[1]->getFirst()->getName(), "snare");
}

TEST_F (TagTest, aCopyTakesEverythingButTheSortPositionAndCopyFromKeepsIt)
{
    openWithTags ({"1|kick|7|0", "0|snare|4|0"});
    auto& kick = *findTag ("kick");
    auto& snare = *findTag ("snare");

    // The copy reports sort 0 although kick has 7. Code that writes a copy's state to the table
    // has to get the position from elsewhere.
    const Tag copy (kick);
    EXPECT_EQ (copy.getName(), "kick");
    EXPECT_EQ (copy.getId(), kick.getId());
    EXPECT_EQ (copy.getColumn(), 1);
    EXPECT_EQ (copy.getSortelle(), browser.get());
    EXPECT_EQ (copy.getSortPosition(), 0);

    ChangeCounter changes (snare);
    // snare takes over kick's id as well, so two live tags now share one id. Only the sort
    // position, 4, remains its own.
    snare.copyFrom (kick);
    EXPECT_EQ (snare.getName(), "kick");
    EXPECT_EQ (snare.getId(), kick.getId());
    EXPECT_EQ (snare.getColumn(), 1);
    EXPECT_EQ (snare.getSortPosition(), 4);
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (TagTest, renameAndUndoRestoreMemoryAndTable)
{
    openWithTags ({"0|kick|2|0"});
    auto& kick = *findTag ("kick");
    const auto before = storedTags();

    ASSERT_TRUE (perform (kick, "bass drum"));
    EXPECT_EQ (kick.getName(), "bass drum");
    // The row keeps sort 2 although the copy behind the change has 0: the position written is the
    // live tag's.
    EXPECT_EQ (storedTags(), juce::StringArray (juce::String (kick.getId()) + "|0|2|bass drum"));

    ASSERT_TRUE (history.undoLast());
    EXPECT_EQ (kick.getName(), "kick");
    EXPECT_EQ (storedTags(), before);

    ASSERT_TRUE (history.redoLast());
    EXPECT_EQ (kick.getName(), "bass drum");
}

TEST_F (TagTest, undoAfterTheTagsWereReadAgainWritesTheTagsOwnSortAndReadsAgain)
{
    openWithTags ({"0|kick|2|0", "0|snare|5|0"});
    ASSERT_TRUE (perform (*findTag ("snare"), "clap"));
    const auto id = findTag ("clap")->getId();

    // The tag object the change was performed on is replaced here, so the undo has to work without
    // it. The row still says "clap", hence no "snare" is found.
    browser->readTags();
    ASSERT_EQ (findTag ("snare"), nullptr);

    ASSERT_TRUE (history.undoLast());
    // Sort 5 must survive even though both states held by the change are copies with position 0.
    EXPECT_EQ (SideConnection (defaultDb())
                   .value ("SELECT sort || '|' || name FROM tags WHERE id = " + juce::String (id)),
               "5|snare")
        << "the copies take no sort position; the row keeps the tag's";
    ASSERT_NE (findTag ("snare"), nullptr) << "the model read its tags again";
    EXPECT_EQ (findTag ("snare")->getSortPosition(), 5);

    // Replaces the objects once more, so the redo cannot rely on the tags the undo left behind.
    // The expected names run in descending sort, clap with 5 before kick with 2.
    browser->readTags();
    ASSERT_TRUE (history.redoLast());
    EXPECT_EQ (tagNames(), juce::StringArray ("clap", "kick"));
}

TEST_F (TagTest, flippingTwoTagsExchangesNamesIdsAndColumnsAndTheRowsExchangeSorts)
{
    openWithTags ({"0|kick|1|0", "2|hat|9|0"});
    auto& kick = *findTag ("kick");
    auto& hat = *findTag ("hat");
    const int kickId = kick.getId(), hatId = hat.getId();

    history.beginNewTransaction ("flip tags");
    // Both states are copied before either change runs. Performing the first overwrites kick, and
    // a copy taken after that would hold hat's values twice.
    const Tag kickState (kick), hatState (hat);
    auto* toHat = new Tag::UndoableChange (kick, hatState);
    auto* toKick = new Tag::UndoableChange (hat, kickState);
    // Both changes belong to the transaction opened above, so the single undoLast below reverts
    // the pair.
    ASSERT_TRUE (history.perform (toHat));
    ASSERT_TRUE (history.perform (toKick));

    EXPECT_EQ (kick.getName(), "hat");
    EXPECT_EQ (kick.getId(), hatId);
    EXPECT_EQ (kick.getColumn(), 2);
    // The objects keep their positions while their identities move: the object at position 1 now
    // stands for hat, the one at position 9 for kick.
    EXPECT_EQ (kick.getSortPosition(), 1);
    EXPECT_EQ (hat.getName(), "kick");
    EXPECT_EQ (hat.getId(), kickId);
    EXPECT_EQ (hat.getSortPosition(), 9);

    // Seen by id, each row keeps its name and column and only the sorts change hands: kick goes
    // from 1 to 9 and hat from 9 to 1.
    EXPECT_EQ (storedTags(),
               juce::StringArray (juce::String (kickId) + "|0|9|kick", juce::String (hatId) + "|2|1|hat"));

    ASSERT_TRUE (history.undoLast());
    EXPECT_EQ (storedTags(),
               juce::StringArray (juce::String (kickId) + "|0|1|kick", juce::String (hatId) + "|2|9|hat"));
    EXPECT_EQ (kick.getName(), "kick");
    EXPECT_EQ (hat.getName(), "hat");
}

TEST_F (TagTest, aHostileNameIsStoredAndReadBackExactly)
{
    // The quotes, semicolons and comment marker would end or alter a statement if the name were
    // pasted in unescaped. Both the exact text and the list of tables are checked afterwards.
    const juce::String hostile = "it's \"x\"; DROP TABLE tags; --";
    openWithTags ({"0|kick|0|0"});

    ASSERT_TRUE (perform (*findTag ("kick"), hostile));
    browser->readTags();

    EXPECT_EQ (tagNames(), juce::StringArray (hostile));
    EXPECT_EQ (SideConnection (defaultDb()).tables(), browserTables());
}

TEST_F (TagTest, selectingATagKeepsTheGridsSetInStep)
{
    openWithTags ({"0|kick|0|0", "0|snare|1|0"});
    auto& kick = *findTag ("kick");
    auto& snare = *findTag ("snare");
    auto& selection = browser->getTagGrid().getSelectedTags();
    ChangeCounter setChanges (selection), tagChanges (kick);

    kick.itemSelectionChanged (true);
    snare.itemSelectionChanged (true);
    kick.itemSelectionChanged (true);
    // Selecting kick a second time adds no second entry, so the set holds two ids after three
    // calls.
    EXPECT_EQ (browser->getTagGrid().getSelectedTagIds(), juce::Array<int> ({kick.getId(), snare.getId()}));
    EXPECT_GE (setChanges.take(), 1);
    EXPECT_EQ (tagChanges.take(), 1) << "the tag announces every call; messages coalesce";

    // Deselecting an id that is no longer in the set must leave the other one alone.
    kick.itemSelectionChanged (false);
    kick.itemSelectionChanged (false);
    EXPECT_EQ (browser->getTagGrid().getSelectedTagIds(), juce::Array<int> ({snare.getId()}));
}

// The builders need no browser or database, so only their text is compared here. The count query
// wraps the tag query and groups its rows by tag.
TEST (TagQuery, withoutIdsItIsTheLeftJoinAndTheFilterAlone)
{
    EXPECT_EQ (Tag::buildTagQuery ({}, searchFilter), noIdsQuery + searchFilter);
    EXPECT_EQ (Tag::buildTagQuery ({}, randomFilter), noIdsQuery + randomFilter)
        << "no ORDER BY random() added without ids";
    EXPECT_EQ (Tag::buildCountQuery ({}, searchFilter),
               "SELECT t.tag,count(t.file) FROM (" + noIdsQuery + searchFilter + ") t GROUP BY t.tag;");
}

TEST (TagQuery, theOuterWrappingTestsTheFirstIdAndTheInnerTheLast)
{
    // For ids 3 and 7 the innermost select is narrowed to tag 7 and the outer one to tag 3. Each
    // wrapping joins tags_files again, because a row matched by one tag has to bring back the
    // file's other tags before the next can be tested.
    const auto q = Tag::buildTagQuery ({3, 7}, searchFilter);
    const juce::String inner =
        "SELECT file,tag,quality,type FROM tags_files JOIN data ON data.id = tags_files.file " + searchFilter;
    const juce::String wrap =
        "SELECT distinct(moreTags.file) AS file , moreTags.tag as tag, t.quality, t.type FROM (";
    const juce::String join = ") t JOIN tags_files AS moreTags ON t.file = moreTags.file WHERE t.tag = ";

    EXPECT_EQ (q, wrap + wrap + inner + join + "7" + join + "3");

    const auto random = Tag::buildTagQuery ({3, 7}, randomFilter);
    // The joins around the inner select need not keep its order, so a random order is repeated at
    // the very end.
    EXPECT_TRUE (random.endsWith (join + "3 ORDER BY random()"));
    EXPECT_TRUE (random.contains ("tags_files.file " + randomFilter + join + "7"))
        << "the filter's own order stays inside";
}

TEST_F (TagTest, theQueriesFindFilesCarryingEveryTagAndCountPerTag)
{
    openBrowser();
    {
        SideConnection side (defaultDb());
        ASSERT_TRUE (
            side.exec ("INSERT INTO data (id, name, path, type) VALUES (1, 'A', '/a', 'WAV file'),"
                       " (2, 'B', '/b', 'WAV file'), (3, 'C', '/c', 'WAV file'), (4, 'D', '/d', 'WAV file');"
                       "UPDATE data SET deleted = 1 WHERE id = 4;"
                       "INSERT INTO tags_files VALUES (1, 3), (1, 7), (2, 3), (4, 3), (4, 7);"));
    }
    auto& db = browser->getDatabase();

    ASSERT_TRUE (db.runQuery (Tag::buildTagQuery ({3, 7}, searchFilter), true));
    juce::StringArray found;
    for (auto* row : *db.getResults()[0])
        found.add ((*row)[0] + ":" + (*row)[1]);
    // The filter's ORDER BY applies only inside the wrapped query, so the rows are sorted before
    // comparing.
    found.sort (false);
    EXPECT_EQ (found, juce::StringArray ("1:3", "1:7")) << "only A, once per tag; the removed D is not found";

    ASSERT_TRUE (db.runQuery (Tag::buildCountQuery ({}, searchFilter), true));
    juce::StringArray counts;
    for (auto* row : *db.getResults()[0])
        counts.add ((*row)[0] + "->" + (*row)[1]);
    // The missing tag of C is NULL and reads as empty text, which gives "->1". Tag 3 counts A and
    // B; tag 7 counts A alone, since D is filtered out.
    EXPECT_EQ (counts, juce::StringArray ("->1", "3->2", "7->1")) << "C carries no tag";
}

TEST_F (TagTest, numbersFromADamagedFileAreReadWithinRange)
{
    openBrowser();
    // 99999999999 is above the int maximum of 2147483647 and is held to it, while the sort is
    // exactly the int minimum. Text without a number reads as 0, and 2.9 loses its fraction.
    SideConnection (defaultDb())
        .exec ("INSERT INTO tags (col, name, sort, deleted) VALUES ('99999999999', 'far', '-2147483648', 0),"
               " ('abc', 'words', '2.9', 0)");
    browser->readTags();

    ASSERT_NE (findTag ("far"), nullptr);
    EXPECT_EQ (findTag ("far")->getColumn(), std::numeric_limits<int>::max());
    EXPECT_EQ (findTag ("far")->getSortPosition(), std::numeric_limits<int>::min());
    EXPECT_EQ (findTag ("words")->getColumn(), 0);
    EXPECT_EQ (findTag ("words")->getSortPosition(), 2);

    int listed = 0;
    for (auto* list : browser->getTagGrid().getTagLists())
        listed += list->size();
    EXPECT_EQ (listed, 1) << "a column beyond the grid is in no list";
}
