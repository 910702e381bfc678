/*
 * The tests open a browser on a small database and check how its tag grid spreads tags over column
 * lists, clamps its layout and fills its current and total count maps. Rows are edited through a
 * second connection, so a test must trigger a recount or select a tag before the grid's counts can
 * reflect them. The maps are then compared as sorted text. The fixture's three files and three
 * links give the starting counts that the expectations build on.
 */
#include "TaggerTestTypes.h"

#include "Orbolib/tagger/TagListComponent.h"

namespace
{
// A hash map has no useful order, so the entries are sorted as text to make two maps comparable.
// Counts of 2 for tag 1 and 1 for tag 2 become "1->2", "2->1".
juce::StringArray countsOf (TagGrit::TagCounts& counts)
{
    juce::StringArray entries;
    for (juce::HashMap<int, int>::Iterator i (counts); i.next();)
        entries.add (juce::String (i.getKey()) + "->" + juce::String (i.getValue()));
    entries.sort (false);
    return entries;
}

// Files A (tags 1 and 2), B (tag 1) and C (no tag), with tags 1 and 2 in the first column.
class GridTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        // Each entry reads column, name, sort position, deleted flag. The last tag sits in column
        // 3, one past the widest grid the tests reach.
        openWithTags ({"0|one|0|0", "0|two|1|0", "2|third column|0|0", "3|fourth column|0|0"});
        SideConnection side (defaultDb());
        // A tags_files row holds the file first, then the tag. Tag 1 is on A and B, tag 2 on A,
        // and C counts under key 0 as a file with no tag.
        side.exec ("INSERT INTO data (id, name, path, type) VALUES (1, 'A', '/a', 'w'), (2, 'B', '/b', 'w'),"
                   " (3, 'C', '/c', 'w');"
                   "INSERT INTO tags_files VALUES (1, 1), (1, 2), (2, 1);");
        // Runs what is still pending after the open, with the rows already in place, so that a
        // test starts from counts that include them.
        pumpMessages();
    }

    TagGrit& grid() { return browser->getTagGrid(); }

    /** Restores a parameter's value the way a saved state does: unclamped. */
    static void restore (Parameter& p, double value)
    {
        // The value goes in through the parameter's XML path instead of setValue, so the grid
        // itself has to cope with numbers outside its range.
        juce::XmlElement state ("state");
        auto* e = state.createNewChildElement ("parameter");
        e->setAttribute ("name", p.getName());
        e->setAttribute ("value", value);
        p.restoreFromParentXml (state, 0, nullptr);
    }
};
} // namespace

TEST_F (GridTest, moreColumnsGiveMoreListsAndATagBeyondThemIsInNone)
{
    ASSERT_EQ (grid().getTagLists().size(), 2);
    EXPECT_EQ (grid().getTagLists()[1]->size(), 0);

    ChangeCounter gridChanges (grid());
    grid().getColsParameter().setValue (3);
    EXPECT_EQ (gridChanges.take(), 1);

    const auto& lists = grid().getTagLists();
    ASSERT_EQ (lists.size(), 3);
    ASSERT_EQ (lists[2]->size(), 1);
    EXPECT_EQ (lists[2]->getFirst()->getName(), "third column");

    // Columns 0 to 2 hold 2 + 0 + 1 tags. The fourth tag would need a column with index 3.
    int listed = 0;
    for (auto* list : lists)
        listed += list->size();
    EXPECT_EQ (listed, 3) << "the column-3 tag is in no list";
}

TEST_F (GridTest, anEmptyColumnHasTheGridsRowsAndNoComponents)
{
    grid().getRowsParameter().setValue (7);
    pumpMessages();
    const auto& lists = grid().getTagLists();
    auto& empty = *lists[1];

    EXPECT_EQ (empty.getRowCount(), 7);
    EXPECT_EQ (lists[0]->getRowCount(), 7);
    EXPECT_EQ (empty.createComponentForRow (0, nullptr), nullptr);

    // A component handed back is deleted also when the row has no tag (no leak under ASan).
    EXPECT_EQ (empty.createComponentForRow (3, new juce::Component()), nullptr);

    // The component handed in is a plain one, so the list has to replace it with a tag button. Row
    // 1 shows the tag with sort position 1.
    std::unique_ptr<juce::Component> view (lists[0]->createComponentForRow (1, new juce::Component()));
    auto* button = dynamic_cast<TagListComponent*> (view.get());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getTag()->getName(), "two");
    // Row 2 is within the grid's 7 rows but past the column's two tags, so it gets no component.
    EXPECT_EQ (lists[0]->createComponentForRow (2, nullptr), nullptr);
}

TEST_F (GridTest, restoredLayoutValuesActClamped)
{
    struct Case
    {
        double cols, rows;
        int lists, rowCount;
    };
    // Columns are held to 1..3 and rows to 1..50. 0.4 columns must still give one list, and 1e12
    // rows does not fit an int, so the limit has to apply before any narrowing. The last case
    // shows that ordinary values work again after the extremes.
    const Case cases[] = {{1e9, 1e12, 3, 50}, {-5, -1e12, 1, 1}, {0.4, 0, 1, 1}, {2, 15, 2, 15}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cols) + " cols, " + juce::String (c.rows) + " rows");
        restore (grid().getColsParameter(), c.cols);
        restore (grid().getRowsParameter(), c.rows);
        pumpMessages();

        EXPECT_EQ (grid().getTagLists().size(), c.lists);
        EXPECT_EQ (grid().getRows(), c.rowCount);
        EXPECT_EQ (grid().getTagLists()[0]->getRowCount(), c.rowCount);
    }
}

TEST_F (GridTest, twoTriggersBeforeTheUpdateRecountBothMapsOnce)
{
    EXPECT_EQ (countsOf (grid().getTotalCounts()), juce::StringArray ("0->1", "1->2", "2->1"));

    // C now carries tag 2. Its 0 entry vanishes instead of dropping to 0, because the counts are
    // grouped from the rows found, and tag 2 rises to 2.
    SideConnection (defaultDb()).exec ("INSERT INTO tags_files VALUES (3, 2)");
    ChangeCounter current (grid().getCurrentCounts()), totals (grid().getTotalCounts());
    grid().triggerCountUpdate (1);
    grid().triggerCountUpdate (0);

    EXPECT_EQ (current.take(), 1);
    EXPECT_EQ (totals.take(), 0) << "the totals send no message";
    EXPECT_EQ (countsOf (grid().getTotalCounts()), juce::StringArray ("1->2", "2->2"));
    EXPECT_EQ (countsOf (grid().getCurrentCounts()), juce::StringArray ("1->2", "2->2"));
}

TEST_F (GridTest, aTagSelectionRecountsOnlyTheCurrentCounts)
{
    SideConnection (defaultDb()).exec ("INSERT INTO tags_files VALUES (3, 2)");
    ChangeCounter current (grid().getCurrentCounts());

    // Selecting "two" narrows the results to A and C. A adds one to both tags and C adds one to
    // tag 2, giving 1->1 and 2->2.
    findTag ("two")->itemSelectionChanged (true);
    EXPECT_EQ (current.take(), 1);

    EXPECT_EQ (countsOf (grid().getCurrentCounts()), juce::StringArray ("1->1", "2->2"))
        << "A and C carry two";
    EXPECT_EQ (countsOf (grid().getTotalCounts()), juce::StringArray ("0->1", "1->2", "2->1"))
        << "the totals wait for a change of files or tags";
    // The two getters read different maps, so until the totals are recounted a tag can show more
    // results (2) than its total (1).
    EXPECT_EQ (findTag ("two")->getResultCount(), 2);
    EXPECT_EQ (findTag ("two")->getTotalCount(), 1);
    EXPECT_EQ (findTag ("fourth column")->getTotalCount(), 0) << "no entry counts 0";
}

TEST_F (GridTest, aCountThatFailsKeepsTheMapAndStillSendsItsMessage)
{
    struct Case
    {
        const char* what;
        const char* breakage;
        SortelleFilter filter;
        int tablesLeft;
    };
    // abs() of the smallest integer fails while stepping; the renamed table fails the prepare.
    const Case cases[] = {
        {"a step fails on the way",
         "",
         {" AND deleted = 0 AND (CASE WHEN data.id > 1 THEN abs(-9223372036854775808) ELSE 1 END) = 1 ", {}},
         1},
        {"the statement does not prepare", "ALTER TABLE tags_files RENAME TO gone",
         browser->buildFilter (true), 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = countsOf (grid().getCurrentCounts());
        // With an empty map the comparison below would hold even if the failure had cleared it.
        ASSERT_FALSE (before.isEmpty());
        SideConnection (defaultDb()).exec (c.breakage);

        EXPECT_FALSE (grid().recount (grid().getCurrentCounts(), {}, c.filter));
        EXPECT_EQ (browser->getDatabase().getResults().size(), c.tablesLeft);
        EXPECT_EQ (countsOf (grid().getCurrentCounts()), before);
    }

    ChangeCounter current (grid().getCurrentCounts());
    const auto before = countsOf (grid().getCurrentCounts());
    // The table is still renamed, so this recount fails as well, yet listeners get their one
    // message and the map keeps its old entries.
    grid().triggerCountUpdate (0);
    EXPECT_EQ (current.take(), 1);
    EXPECT_EQ (countsOf (grid().getCurrentCounts()), before);
}

TEST_F (GridTest, aRecountFromAFixedQueryTakesTheRows)
{
    // With tag 1 required, only A and B are counted: both carry tag 1 and A also tag 2. C drops
    // out, so there is no 0 entry.
    EXPECT_TRUE (grid().recount (grid().getCurrentCounts(), {1}, browser->buildFilter (true)));
    EXPECT_EQ (countsOf (grid().getCurrentCounts()), juce::StringArray ("1->2", "2->1"));
}
