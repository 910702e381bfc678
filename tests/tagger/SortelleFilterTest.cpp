/*
 * Checks how the browser turns its settings into the end of a search statement, and which rows the
 * search then finds. One test compares the built text and its bound values for a table of
 * settings; the others write rows, change settings or the database file, and read the results.
 * Search text and threshold travel as bound values while type names are quoted into the statement,
 * so the two routes are tested separately. Where a change reaches the search by message, the
 * messages are pumped before the wait.
 */
#include "SearchFixture.h"

#include "Orbolib/tagger/TaggedItemType.h"

namespace
{
struct FilterCase
{
    const char* label;
    // An empty list means no restriction by type.
    juce::StringArray enabledTypes;
    juce::String text;
    double threshold;
    bool unrated;
    bool random;
    // False builds the filter for totals, which leaves out the text, the threshold and the random
    // order. A threshold still switches the order to quality.
    bool forSearch;
    juce::String expectedText;
    // In the order of the question marks, so the text pattern comes before the threshold.
    juce::Array<juce::var> expectedValues;
};
} // namespace

class SortelleFilterTest : public SearchTest
{
protected:
    // The base class has to open the browser first, because the types are registered on it.
    void SetUp() override
    {
        SearchTest::SetUp();
        browser->registerFileTypes();
    }

    // A name that no type has is passed over silently, so a misspelt one leaves the filter as it
    // was.
    void enable (const juce::String& typeName, bool on = true)
    {
        for (auto* type : browser->getTypes())
            if (type->getDescriptor().getItemTypeName() == typeName)
                type->getEnabled().setOn (on);
    }

    void setThreshold (double threshold, bool unrated)
    {
        browser->getTagGrid().getQualityParameter().setValue (threshold);
        browser->getTagGrid().getUnratedParameter().setValue (unrated ? 1.0 : 0.0);
    }
};

TEST_F (SortelleFilterTest, theFilterFollowsTypesTextThresholdAndOrder)
{
    // The texts are compared character by character, including the two spaces after "deleted = 0".
    // For the order, random wins over quality and quality over id, but random applies to searches
    // alone.
    const FilterCase cases[] = {
        {"defaults", {}, {}, 0.0, false, false, true, " AND deleted = 0  ORDER BY id DESC", {}},
        {"two types",
         {"WAV file", "AIFF file"},
         {},
         0.0,
         false,
         false,
         true,
         " AND deleted = 0  AND type IN('WAV file','AIFF file') ORDER BY id DESC",
         {}},
        {"text, search",
         {},
         "kick",
         0.0,
         false,
         false,
         true,
         " AND deleted = 0  AND name LIKE ? ORDER BY id DESC",
         {"%kick%"}},
        {"text, totals", {}, "kick", 0.0, false, false, false, " AND deleted = 0  ORDER BY id DESC", {}},
        {"threshold",
         {},
         {},
         0.6,
         false,
         false,
         true,
         " AND deleted = 0  AND (quality >= ?) ORDER BY quality DESC",
         {0.6}},
        {"threshold with unrated",
         {},
         {},
         0.6,
         true,
         false,
         true,
         " AND deleted = 0  AND (quality >= ? OR quality = 0 OR quality IS NULL) ORDER BY quality DESC",
         {0.6}},
        {"threshold, totals", {}, {}, 0.6, true, false, false, " AND deleted = 0  ORDER BY quality DESC", {}},
        {"random, search",
         {},
         {},
         0.6,
         false,
         true,
         true,
         " AND deleted = 0  AND (quality >= ?) ORDER BY random()",
         {0.6}},
        {"random, totals", {}, {}, 0.0, false, true, false, " AND deleted = 0  ORDER BY id DESC", {}},
        {"pattern before threshold",
         {"WAV file"},
         "sn",
         0.3,
         false,
         false,
         true,
         " AND deleted = 0  AND type IN('WAV file') AND name LIKE ? AND (quality >= ?) ORDER BY quality DESC",
         {juce::var ("%sn%"), juce::var (0.3)}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Sets every type on or off, as the lines below set every other setting, so nothing
        // carries over from the case before.
        for (auto* type : browser->getTypes())
            type->getEnabled().setOn (c.enabledTypes.contains (type->getDescriptor().getItemTypeName()));
        browser->getSearchText().setName (c.text);
        setThreshold (c.threshold, c.unrated);
        browser->getRandomParameter().setOn (c.random);

        const auto filter = browser->buildFilter (c.forSearch);
        EXPECT_EQ (filter.text, c.expectedText);
        ASSERT_EQ (filter.values.size(), c.expectedValues.size());
        for (int i = 0; i < filter.values.size(); ++i)
        {
            EXPECT_EQ (filter.values[i].toString(), c.expectedValues[i].toString());
            // The text "0.6" would pass the comparison above as well, so the kind of value is
            // checked too.
            EXPECT_EQ (filter.values[i].isDouble(), c.expectedValues[i].isDouble());
        }
    }
}

TEST_F (SortelleFilterTest, typesAreListedInRegistrationOrderWithQuotesDoubled)
{
    browser->addType (std::make_unique<FixedItemTypeDescriptor> ("it's", "star"), nullptr);
    // The types are switched on in the reverse of the expected order, which shows that
    // registration decides the list and not the time of enabling.
    enable ("it's");
    enable ("Ogg-Vorbis file");
    enable ("FLAC file");

    EXPECT_EQ (browser->getEnabledTypes().joinIntoString (","), "'FLAC file','Ogg-Vorbis file','it''s'");

    // The quoted name is a working statement, and it finds its rows.
    addRow ("/t/quote.x", 0.5, 0, "it's");
    // Its type is not enabled, so just two of the three rows may be found.
    addRow ("/t/plain.wav");
    const int ogg = addRow ("/t/loop.ogg", 0.5, 0, "Ogg-Vorbis file");
    search();
    EXPECT_EQ (results().getNumRows(), 2);
    EXPECT_NE (itemOf (ogg), nullptr);
}

TEST_F (SortelleFilterTest, theSearchAppliesThresholdUnratedAndText)
{
    const int high = addRow ("/r/high kick.wav", 0.9);
    // Lies exactly on the threshold and must be found, while 0.59 just misses it.
    const int exact = addRow ("/r/exact.wav", 0.6);
    const int low = addRow ("/r/low kick.wav", 0.59);
    const int zero = addRow ("/r/zero.wav", 0.0);
    const int none = addRow ("/r/none.wav", std::nullopt);
    // -1 is neither 0 nor NULL and lies below the threshold, so it stays out even with unrated
    // files included: four of the six rows remain.
    const int minusOne = addRow ("/r/minus.wav", -1.0);
    juce::ignoreUnused (low, minusOne);

    setThreshold (0.6, false);
    search();
    EXPECT_EQ (rowIds(), juce::Array<int> ({high, exact}));

    setThreshold (0.6, true);
    search();
    const auto withUnrated = rowIds();
    EXPECT_EQ (withUnrated.size(), 4);
    for (int id : {high, exact, zero, none})
        EXPECT_TRUE (withUnrated.contains (id)) << id;

    setThreshold (0.0, false);
    browser->getSearchText().setName ("KICK");
    search();
    // LIKE ignores case for ASCII letters, so KICK finds both names. Without a threshold the
    // newest id comes first, which puts low ahead of high.
    EXPECT_EQ (rowIds(), juce::Array<int> ({low, high}));
}

TEST_F (SortelleFilterTest, hostileSearchTextFindsNothingAndHarmsNothing)
{
    addRow ("/h/one.wav");
    // Bound as one value, the whole text is merely a pattern that no name matches.
    browser->getSearchText().setName ("'; DROP TABLE data; --");
    search();
    EXPECT_EQ (results().getNumRows(), 0);

    SideConnection side (defaultDb());
    EXPECT_EQ (side.tables(), browserTables());
    EXPECT_EQ (side.value ("SELECT count(*) FROM data"), "1");
}

TEST_F (SortelleFilterTest, eachSettingRestartsTheSearch)
{
    const int wav = addRow ("/s/a.wav");
    const int aiff = addRow ("/s/b.aif", 0.2, 0, "AIFF file");
    search();
    ASSERT_EQ (results().getNumRows(), 2);

    enable ("WAV file");
    waitForSearch();
    EXPECT_EQ (rowIds(), juce::Array<int> ({wav}));

    enable ("WAV file", false);
    browser->getSearchText().setName ("b.a");
    // The new text takes effect when its message is delivered. Waiting without the pump could end
    // before the search has begun.
    pumpMessages (5);
    waitForSearch();
    EXPECT_EQ (rowIds(), juce::Array<int> ({aiff}));

    browser->getSearchText().setName ({});
    // The first row has the default quality 0.5 and sits exactly on the threshold; the other, with
    // 0.2, drops out.
    setThreshold (0.5, false);
    pumpMessages (5);
    waitForSearch();
    EXPECT_EQ (rowIds(), juce::Array<int> ({wav}));
}

TEST_F (SortelleFilterTest, aSwitchedDatabaseShowsOnlyItsOwnRows)
{
    addRow ("/old/a.wav");
    search();
    ASSERT_EQ (results().getNumRows(), 1);

    const auto other = folders.root.getChildFile ("other.db");
    other.create();
    {
        // Building a browser on the empty file creates its tables. It is gone again before the
        // side connection writes.
        Sortelle maker (other);
    }
    {
        SideConnection side (other);
        // b.wav gets id 1, the same as a.wav in the old file, so an id alone can't tell a leftover
        // item from a new one.
        side.exec ("INSERT INTO data (name,path,type) VALUES ('b.wav','/new/b.wav','WAV file'),"
                   "('c.wav','/new/c.wav','WAV file')");
    }

    // Items of the old file carry its ids: they must not stay beside the new file.
    browser->getDatabase().receiveFile (other);
    waitForSearch();
    ASSERT_EQ (results().getNumRows(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_TRUE (results().getItem (r)->getFile().getFullPathName().startsWith ("/new/"));
}
