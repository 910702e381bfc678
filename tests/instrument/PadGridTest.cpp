/*
 * Checks the grid of pads without a view: how a new size makes, hides and shows pads, how the grid
 * is written to XML and read back, how a pad map sets keys and names, and what damaged input or a
 * foreign drop leaves behind. A typical test sizes a PlainPadGrid, labels its pads with markPads,
 * acts on it, and compares the shown pads or the element from gridElement with what it expects.
 * Shown pads, XML children and map keys share one order, column by column: with R rows, entry n is
 * column n / R, row n % R. Table tests make a fresh grid for each row.
 */
#include "../HostileXml.h"
#include "GridFixtures.h"

#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include <gtest/gtest.h>

using gridFixtures::PlainPadGrid;

namespace
{
/** The element a grid writes, as its parent would hold it. */
std::unique_ptr<juce::XmlElement> gridElement (PadGrid& grid, int flags = XmlFlags::fullState)
{
    // The temporary parent dies with this function, so the result is a copy of the child. It is
    // null if the grid wrote no "padgrid" element.
    juce::XmlElement parent ("parent");
    grid.addToXml (&parent, flags);
    auto* child = parent.getChildByName ("padgrid");
    return child != nullptr ? std::make_unique<juce::XmlElement> (*child) : nullptr;
}

std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
{
    auto element = juce::parseXML (text);
    // EXPECT and not ASSERT, because a GoogleTest assertion that returns needs a void function.
    // After a failure the caller receives null.
    EXPECT_NE (element, nullptr) << text;
    return element;
}

/** Note n + 36 and the name "p" + n on the n-th pad in column order. */
void markPads (PadGrid& grid)
{
    // Hidden pads are not touched. On a 2 × 2 grid the notes are 36 and 37 in column 0, 38 and 39
    // in column 1.
    int n = 0;
    for (auto* pad : grid.getShownPads())
    {
        pad->setNoteNumber (36 + n);
        pad->setName ("p" + juce::String (n), false);
        ++n;
    }
}

juce::Array<int> keysOf (const juce::XmlElement& element)
{
    juce::Array<int> keys;
    // -99 marks a child without a key and so differs from -1, which the grid writes for a pad
    // without a note.
    for (auto* child : element.getChildIterator())
        keys.add (child->getIntAttribute ("key", -99));
    return keys;
}

class PadGridTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so the folders are not shared between
    // tests.
    TestDataFolders folders;
};
} // namespace

//==============================================================================
TEST_F (PadGridTest, ANewGridBuildsColumnsOfDefaultNamedPadsAndSelectsTheLastOne)
{
    PlainPadGrid grid;
    EXPECT_EQ (grid.size(), 0) << "construction makes no pads";

    // Attached before the resize, or the change would be missed.
    ChangeCounter changes (grid);
    grid.setGridSize (4, 4);

    ASSERT_EQ (grid.size(), 16);
    ASSERT_EQ (grid.getNumColumnArrays(), 4);
    for (int c = 0; c < 4; ++c)
    {
        ASSERT_EQ (grid.getColumnArray (c).size(), 4);
        for (int r = 0; r < 4; ++r)
        {
            auto* pad = grid.getPad (c, r);
            ASSERT_NE (pad, nullptr);
            // The number comes from the place and not from the order of creation. Columns are 64
            // apart, so adding rows does not shift names: (0, 0) is "Pad1", (1, 0) is "Pad65" and
            // (3, 3) is 3 * 64 + 3 + 1 = "Pad196".
            EXPECT_EQ (pad->getName(), "Pad" + juce::String (c * 64 + r + 1));
            EXPECT_EQ (pad->getNoteNumber(), -1);
            EXPECT_EQ (pad->getColumn(), c);
            EXPECT_EQ (pad->getRow(), r);
            EXPECT_EQ (pad->getGrid(), &grid);
        }
    }

    EXPECT_EQ (grid.getSelectedPads(), juce::Array<Pad*> ({grid.getPad (3, 3)}));
    EXPECT_TRUE (grid.isPadSelected (*grid.getPad (3, 3)));
    EXPECT_EQ (grid.getActiveItems().size(), 16);
    // The change message arrives through the message loop, so the test has to pump for it.
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }, 2000));
}

TEST_F (PadGridTest, ShrinkingHidesPadsThatKeepPlayingAndGrowingShowsThemAgain)
{
    PlainPadGrid grid;
    grid.setGridSize (4, 4);
    markPads (grid);
    // A copy of the pointers, so that the later comparisons prove that the same pad objects are
    // still in the list and in the same order.
    const auto all = grid.getTypedItems();

    grid.setGridSize (2, 2);
    auto element = gridElement (grid);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("cols"), "2");
    EXPECT_EQ (element->getStringAttribute ("rows"), "2");
    // With four rows pad (c, r) was given 36 + 4 * c + r, so the second column starts at 40, not
    // at 38.
    EXPECT_EQ (keysOf (*element), juce::Array<int> ({36, 37, 40, 41})) << "columns 0 and 1, rows 0 and 1";
    EXPECT_EQ (grid.getTypedItems(), all) << "nothing is removed";

    // The twelve hidden pads still play their notes.
    for (int n = 0; n < 16; ++n)
    {
        // Notes are looked up in the note map, which does not depend on the shown size.
        auto* pad = grid.getNoteMap().getPad (36 + n);
        ASSERT_NE (pad, nullptr) << n;
        EXPECT_TRUE (grid.getActiveItems().contains (pad)) << n;
    }

    grid.setGridSize (4, 4);
    EXPECT_EQ (grid.getTypedItems(), all);
    for (int n = 0; n < 16; ++n)
    {
        // The marks were made with four rows, so n / 4 is the column and n % 4 the row.
        auto* pad = grid.getPad (n / 4, n % 4);
        EXPECT_EQ (pad->getNoteNumber(), 36 + n);
        EXPECT_EQ (pad->getName(), "p" + juce::String (n));
    }

    // One column more than was ever made: the 16 existing pads are reused and four new ones are
    // added, "Pad257" to "Pad260".
    grid.setGridSize (5, 4);
    ASSERT_EQ (grid.size(), 20);
    for (int r = 0; r < 4; ++r)
    {
        auto* pad = grid.getPad (4, r);
        ASSERT_NE (pad, nullptr);
        EXPECT_FALSE (all.contains (pad));
        EXPECT_EQ (pad->getName(), "Pad" + juce::String (4 * 64 + r + 1));
        EXPECT_EQ (pad->getNoteNumber(), -1);
    }
    EXPECT_EQ (grid.getSelectedPads(), juce::Array<Pad*> ({grid.getPad (4, 3)}));

    // Growing in rows appends to the list, yet every walk goes column by column.
    grid.setGridSize (5, 5);
    // Five rows now, so entry 4 is the new pad (0, 4) and entry 5 is (1, 0), which had note 40
    // from the start.
    element = gridElement (grid);
    ASSERT_EQ (element->getNumChildElements(), 25);
    EXPECT_EQ (keysOf (*element)[0], 36);
    EXPECT_EQ (keysOf (*element)[4], -1) << "(0, 4) is new";
    EXPECT_EQ (keysOf (*element)[5], 40) << "(1, 0)";
    // The pad made last is at the end of the list and is the one selected, as after the first
    // resize.
    EXPECT_EQ (grid.getSelectedPads().getFirst(), grid.getTypedItems().getLast());
}

TEST_F (PadGridTest, AGridElementRoundTripsSizeNotesAndContent)
{
    PlainPadGrid source;
    source.setGridSize (3, 2);
    markPads (source);
    // Something besides key and name, to show that the content of a pad travels too.
    source.getPad (1, 1)->setMuted (true);
    auto element = gridElement (source);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "padgrid");
    EXPECT_EQ (element->getStringAttribute ("id"), source.getId().toString());

    juce::XmlElement parent ("parent");
    // A copy, since the parent takes ownership of its child and the original is needed for the
    // comparison at the end.
    parent.addChildElement (new juce::XmlElement (*element));
    PlainPadGrid target;
    // Larger than the source, so that loading has to shrink the grid: 16 pads exist and 6 are
    // shown afterwards.
    target.setGridSize (4, 4);
    target.loadFromXml (&parent, XmlFlags::fullState, nullptr);

    EXPECT_EQ (target.getId(), source.getId());
    // The flags that are set during a load must be cleared when it ends.
    EXPECT_EQ (target.getFlags(), XmlFlags::idle);
    EXPECT_EQ (target.getNumColumns(), 3);
    EXPECT_EQ (target.getNumRowsValue(), 2);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r)
        {
            EXPECT_EQ (target.getPad (c, r)->getNoteNumber(), source.getPad (c, r)->getNoteNumber());
            EXPECT_EQ (target.getPad (c, r)->getName(), source.getPad (c, r)->getName());
            EXPECT_EQ (target.getPad (c, r)->isMuted(), source.getPad (c, r)->isMuted());
        }

    // The ten pads that the load has hidden must not turn up in what the target writes.
    EXPECT_TRUE (compareXml (*gridElement (target), *element));
}

TEST_F (PadGridTest, DamagedGridElementsReadSafelyAndLeaveUnreadPadsAsTheyWere)
{
    // The expected values follow from the start notes, 36 and 37 in column 0, 38 and 39 in column
    // 1. With cols 0 the size becomes 1 × 2 but no child is read, so 36 and 37 stay. With cols 2
    // and unusable rows the size is 2 × 1: key 50 goes to (0, 0), and (1, 0) keeps 38.
    struct Case
    {
        const char* name;
        const char* xml;
        int cols, rows;
        // May be shorter than the number of shown pads; the rest is then left unchecked, as for
        // the 64 columns, where the list is empty.
        juce::Array<int> notes; // of the shown pads in column order after reading
    };

    // Before each read: a 2 × 2 grid with notes 36..39.
    const Case cases[] = {
        {"cols 0 reads no pads",
         "<padgrid cols='0' rows='2'><pad key='50'/><pad key='51'/></padgrid>",
         1,
         2,
         {36, 37}},
        {"no cols reads no pads", "<padgrid rows='2'><pad key='50'/></padgrid>", 1, 2, {36, 37}},
        {"negative cols", "<padgrid cols='-3' rows='2'><pad key='50'/></padgrid>", 1, 2, {36, 37}},
        {"a short child list stops at its last child",
         "<padgrid cols='2' rows='2'><pad key='50'/><pad key='51'/></padgrid>",
         2,
         2,
         {50, 51, 38, 39}},
        {"no children", "<padgrid cols='2' rows='2'/>", 2, 2, {36, 37, 38, 39}},
        {"children beyond the size are left",
         "<padgrid cols='1' rows='1'><pad key='50'/><pad key='51'/></padgrid>",
         1,
         1,
         {50}},
        {"huge and non-numeric sizes are clamped",
         "<padgrid cols='99999999999999999999' rows='x'><pad key='50'/></padgrid>",
         64,
         1,
         {}},
        {"an exponent JUCE would overflow on counts as missing",
         "<padgrid cols='2' rows='1e99999999999'><pad key='50'/></padgrid>",
         2,
         1,
         {50, 38}},
        {"tags are not looked at",
         "<padgrid cols='2' rows='2'><x key='50'/><y key='51'/></padgrid>",
         2,
         2,
         {50, 51, 38, 39}},
        {"text between the children is no child",
         "<padgrid cols='1' rows='2'>junk<pad key='50'/>more<pad key='51'/></padgrid>",
         1,
         2,
         {50, 51}},
        {"a damaged key leaves the pad without a note",
         "<padgrid cols='1' rows='2'><pad key='1e3'/><pad key='300'/></padgrid>",
         1,
         2,
         {-1, -1}},
    };

    for (const auto& c : cases)
    {
        // A new grid per case, since a read leaves the unread pads with their old notes.
        PlainPadGrid grid;
        grid.setGridSize (2, 2);
        markPads (grid);
        auto element = xml (c.xml);
        grid.readXml (element.get(), XmlFlags::fullState, nullptr);

        EXPECT_EQ (grid.getNumColumns(), c.cols) << c.name;
        EXPECT_EQ (grid.getNumRowsValue(), c.rows) << c.name;
        // Also holds where the size has grown: the missing pads were made, 64 of them in the case
        // with the huge size.
        EXPECT_EQ (grid.getShownPads().size(), c.cols * c.rows) << c.name;
        for (int i = 0; i < c.notes.size(); ++i)
            EXPECT_EQ (grid.getShownPads()[i]->getNoteNumber(), c.notes[i]) << c.name << " pad " << i;

        // What was read writes out whole.
        auto written = gridElement (grid);
        // Pads that had no child in the element read are written as well.
        EXPECT_EQ (written->getNumChildElements(), c.cols * c.rows) << c.name;
    }
}

TEST_F (PadGridTest, WalksStayInsideTheColumnArraysWhenPadsAreMissing)
{
    // The grid could make only three of four pads: column 1 holds one.
    PlainPadGrid grid (3);
    grid.setGridSize (2, 2);
    ASSERT_EQ (grid.size(), 3);
    // Inside the grid's size but without a pad. This and the places outside the size below give
    // null, and an unknown column gives an empty array.
    EXPECT_EQ (grid.getPad (1, 1), nullptr);
    EXPECT_EQ (grid.getPad (-1, 0), nullptr);
    EXPECT_EQ (grid.getPad (0, -1), nullptr);
    EXPECT_EQ (grid.getPad (2, 0), nullptr);
    EXPECT_TRUE (grid.getColumnArray (7).isEmpty());

    auto element = gridElement (grid);
    EXPECT_EQ (element->getNumChildElements(), 3);
    auto preset = grid.createPreset (&grid.getPadMaps(), XmlFlags::preset);
    // The map leaves out the missing pad in the same way as the element above.
    EXPECT_EQ (preset->getChildByName ("keymap")->getNumChildElements(), 3);

    // Four keys for three pads: 1 and 2 go to column 0 and 3 goes to (1, 0). Key 4 finds no pad
    // and is passed over.
    auto full =
        xml ("<padgrid cols='2' rows='2'><pad key='1'/><pad key='2'/><pad key='3'/><pad key='4'/></padgrid>");
    grid.readXml (full.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (grid.getPad (0, 0)->getNoteNumber(), 1);
    EXPECT_EQ (grid.getPad (1, 0)->getNoteNumber(), 3);

    // The same for a pad map: 5 and 6 go to column 0, 7 to (1, 0), and 8 is left.
    auto map =
        xml ("<preset><keymap cols='2' rows='2'><pad key='5'/><pad key='6'/><pad key='7'/><pad key='8'/>"
             "</keymap></preset>");
    grid.applyPreset (&grid.getPadMaps(), map.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (grid.getPad (1, 0)->getNoteNumber(), 7);
}

//==============================================================================
TEST_F (PadGridTest, APadMapHoldsTheSizeAndEveryShownPadsKeyAndNameInColumnOrder)
{
    PlainPadGrid grid;
    grid.setGridSize (2, 3);
    markPads (grid);
    // This pad is in the row that is hidden next, so its -1 must not appear among the keys.
    grid.getPad (1, 2)->setNoteNumber (-1);
    grid.setGridSize (2, 2); // the hidden row is not in the map

    auto preset = grid.createPreset (&grid.getPadMaps(), XmlFlags::preset);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "preset");
    EXPECT_EQ (preset->getStringAttribute ("type"), "padmap");
    EXPECT_EQ (preset->getDoubleAttribute ("version"), 1.0);
    ASSERT_EQ (preset->getNumChildElements(), 1);

    auto* map = preset->getChildByName ("keymap");
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getStringAttribute ("cols"), "2");
    EXPECT_EQ (map->getStringAttribute ("rows"), "2");
    // With three rows the pads of column 1 were marked from p3 on, and p2 and p5 are in the hidden
    // row.
    EXPECT_EQ (childTags (*map, true), juce::StringArray ({"pad:p0", "pad:p1", "pad:p3", "pad:p4"}));
    EXPECT_EQ (keysOf (*map), juce::Array<int> ({36, 37, 39, 40}));

    // Now a shown pad loses its note. It keeps its entry in the map, as leaving it out would shift
    // the keys that follow to the wrong pads.
    grid.getPad (0, 1)->setNoteNumber (-1);
    preset = grid.createPreset (&grid.getPadMaps(), XmlFlags::preset);
    EXPECT_EQ (keysOf (*preset->getChildByName ("keymap"))[1], -1) << "no note is written as -1";

    EXPECT_EQ (grid.getPadMaps().getType(), "padmap");
    EXPECT_EQ (grid.getPadMaps().getUserFolder(), folders.user.getChildFile ("padmaps"));
    EXPECT_EQ (grid.getPadMaps().getFactoryFolder(), folders.common.getChildFile ("padmaps"));
    EXPECT_EQ (grid.getPadMaps().getPresetSource(), &grid);
    // The grid listens to its own list of maps; this is how a map loaded through the list reaches
    // it.
    EXPECT_TRUE (grid.getPadMaps().hasListener (&grid));
}

TEST_F (PadGridTest, ApplyingAPadMapSetsNotesInColumnOrderAndRenamesOnlyDefaultNamedPads)
{
    // A name is taken only by a pad that still has its default name, so "mine" survives a map that
    // calls it "b". With two keys of 40, pad (0, 0) gets the note first, then (1, 0) takes it over
    // and (0, 0) is left with -1.
    struct Case
    {
        const char* name;
        // Only the inside of the preset; the loop wraps it in the root element.
        const char* map;
        int cols, rows;
        juce::Array<int> notes;
        juce::StringArray names;
    };

    // Before each: a 2 × 2 grid, pad (0, 1) renamed "mine", pad (1, 1) on note 60.
    const Case cases[] = {
        {"keys and names",
         "<keymap cols='2' rows='2'><pad key='40' name='a'/><pad key='41' name='b'/>"
         "<pad key='42' name='c'/><pad key='43' name='d'/></keymap>",
         2,
         2,
         {40, 41, 42, 43},
         {"a", "mine", "c", "d"}},
        {"no key gives 0",
         "<keymap cols='2' rows='1'><pad name='a'/><pad key='-1'/></keymap>",
         2,
         1,
         {0, -1},
         {"a", "Pad65"}},
        {"the later of two equal keys keeps it",
         "<keymap cols='2' rows='2'><pad key='40'/><pad key='7'/>"
         "<pad key='40'/><pad key='8'/></keymap>",
         2,
         2,
         {-1, 7, 40, 8},
         {"Pad1", "mine", "Pad65", "Pad66"}},
        {"a short list leaves the rest",
         "<keymap cols='2' rows='2'><pad key='40'/></keymap>",
         2,
         2,
         {40, -1, -1, 60},
         {"Pad1", "mine", "Pad65", "Pad66"}},
        {"the first child counts whatever its tag",
         "<other cols='1' rows='1'><x key='9' name='z'/></other>",
         1,
         1,
         {9},
         {"z"}},
        {"a missing size keeps the current one",
         "<keymap><pad key='1'/><pad key='2'/><pad key='3'/></keymap>",
         2,
         2,
         {1, 2, 3, 60},
         {"Pad1", "mine", "Pad65", "Pad66"}},
        {"text is no child",
         "note<keymap cols='1' rows='2'>x<pad key='5'/>y<pad key='6'/></keymap>",
         1,
         2,
         {5, 6},
         {"Pad1", "mine"}},
        {"cols 0 applies no keys",
         "<keymap cols='0' rows='2'><pad key='9'/></keymap>",
         1,
         2,
         {-1, -1},
         {"Pad1", "mine"}},
    };

    for (const auto& c : cases)
    {
        PlainPadGrid grid;
        grid.setGridSize (2, 2);
        grid.getPad (0, 1)->setName ("mine", false);
        // A note other than -1, so that a pad the map left alone can be told from one that was
        // reset.
        grid.getPad (1, 1)->setNoteNumber (60);

        auto preset = xml (juce::String ("<preset type='padmap' version='1'>") + c.map + "</preset>");
        grid.applyPreset (&grid.getPadMaps(), preset.get(), nullptr, XmlFlags::preset);

        EXPECT_EQ (grid.getNumColumns(), c.cols) << c.name;
        EXPECT_EQ (grid.getNumRowsValue(), c.rows) << c.name;
        const auto shown = grid.getShownPads();
        // Stops here on a wrong size, because the loop indexes both expected lists by shown pad.
        ASSERT_EQ (shown.size(), c.notes.size()) << c.name;
        for (int i = 0; i < shown.size(); ++i)
        {
            EXPECT_EQ (shown[i]->getNoteNumber(), c.notes[i]) << c.name << " pad " << i;
            EXPECT_EQ (shown[i]->getName(), c.names[i]) << c.name << " pad " << i;
        }
    }
}

TEST_F (PadGridTest, APresetWithoutAMapChangesNothing)
{
    PlainPadGrid grid;
    grid.setGridSize (2, 2);
    markPads (grid);
    // Taken before both attempts and compared once at the end, so neither of them may leave a
    // trace.
    auto before = gridElement (grid);

    grid.applyPreset (&grid.getPadMaps(), nullptr, nullptr, XmlFlags::preset);
    auto empty = xml ("<preset type='padmap' version='1'/>");
    // Here the preset exists but has no child that could serve as the map.
    grid.applyPreset (&grid.getPadMaps(), empty.get(), nullptr, XmlFlags::preset);

    // The false makes JUCE compare the attributes in their order too.
    EXPECT_TRUE (gridElement (grid)->isEquivalentTo (before.get(), false));
}

TEST_F (PadGridTest, APadMapSavedByTheListAppliesBackThroughTheFile)
{
    PlainPadGrid grid;
    grid.setGridSize (3, 1);
    markPads (grid);
    auto* saved = grid.getPadMaps().saveTo (folders.user.getChildFile ("padmaps").getChildFile ("mine"));
    ASSERT_NE (saved, nullptr);
    // The path comes from the saved item and not from the name passed in above.
    const auto file = saved->getFile();
    ASSERT_TRUE (file.existsAsFile());

    PlainPadGrid other;
    // Another size than the saved 3 × 1, so that the size has to come from the file.
    other.setGridSize (4, 4);
    EXPECT_TRUE (other.applyPadMapFile (file));
    EXPECT_EQ (other.getNumColumns(), 3);
    EXPECT_EQ (other.getNumRowsValue(), 1);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ (other.getPad (c, 0)->getNoteNumber(), 36 + c);
        EXPECT_EQ (other.getPad (c, 0)->getName(), "p" + juce::String (c));
    }

    // The list's own load (its menu) reaches the grid as its listener.
    PlainPadGrid third;
    third.setGridSize (1, 1);
    auto& maps = third.getPadMaps();
    // The grid is not called here. The list loads the file and tells its listeners, and the grid
    // then applies the map.
    EXPECT_NE (maps.applyPreset (maps.loadPresetFile (file), nullptr, XmlFlags::preset), nullptr);
    EXPECT_EQ (third.getNumColumns(), 3);
    // The third column of the map holds 36 + 2.
    EXPECT_EQ (third.getPad (2, 0)->getNoteNumber(), 38);
}

class RefusedPadMapTest : public PadGridTest, public ::testing::WithParamInterface<HostileXml>
{
};

TEST_P (RefusedPadMapTest, AFileTheReaderRefusesLeavesTheGridAsItWas)
{
    // Carries the text and whether the reader is expected to take it, so one test body serves both
    // kinds.
    const auto& doc = GetParam();
    const auto file = folders.user.getChildFile ("map.xml");
    ASSERT_TRUE (file.replaceWithText (doc.text));

    PlainPadGrid grid;
    grid.setGridSize (2, 2);
    markPads (grid);
    auto before = gridElement (grid);

    const bool applied = grid.applyPadMapFile (file);
    EXPECT_EQ (applied, doc.accepted);
    // An accepted document may change the grid, so the comparison is made for refused ones alone.
    if (!applied)
        EXPECT_TRUE (gridElement (grid)->isEquivalentTo (before.get(), false));
    // Holds for accepted documents as well: 64 columns of 64 rows are the most a size can ask for.
    EXPECT_LE (grid.getShownPads().size(), 64 * 64);
}

// The two strings go around the generated content so that it sits in an otherwise valid pad map.
// The last argument names each test after its document; GoogleTest requires such names to be
// unique.
INSTANTIATE_TEST_SUITE_P (PadGrid, RefusedPadMapTest,
                          ::testing::ValuesIn (hostileXmlDocuments ("<preset type='padmap' version='1'>"
                                                                    "<keymap cols='2' rows='2'/>",
                                                                    "</preset>")),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (PadGridTest, UnparsableOrMissingFilesApplyNothing)
{
    PlainPadGrid grid;
    grid.setGridSize (2, 2);
    markPads (grid);
    auto before = gridElement (grid);

    const auto broken = folders.user.getChildFile ("broken.xml");
    // The text breaks off inside a tag.
    ASSERT_TRUE (broken.replaceWithText ("<preset type='padmap'><keymap cols='3'"));
    const auto notUtf8 = folders.user.getChildFile ("bytes.xml");
    // The bytes 0xff and 0xfe do not occur in valid UTF-8. They are written as data with an
    // explicit length because the array has no terminating zero.
    const unsigned char bytes[] = {'<', 'p', '>', 0xff, 0xfe, '<', '/', 'p', '>'};
    ASSERT_TRUE (notUtf8.replaceWithData (bytes, sizeof (bytes)));

    // The third file is never created.
    for (const auto& file : {broken, notUtf8, folders.user.getChildFile ("missing.xml")})
        EXPECT_FALSE (grid.applyPadMapFile (file)) << file.getFileName();

    EXPECT_TRUE (gridElement (grid)->isEquivalentTo (before.get(), false));
}

//==============================================================================
TEST_F (PadGridTest, APadDroppedOnAnotherGridStaysInItsOwn)
{
    // The alt key decides between moving and copying, and a foreign grid has to refuse both.
    struct Case
    {
        const char* name;
        bool alt;
    };

    for (const auto& c : {Case{"a move", false}, Case{"a copy", true}})
    {
        HeldModifiers::Keys keys;
        keys.alt = c.alt;
        // Simulates the keys for one round of the loop and is undone at its end.
        HeldModifiers::Override held (keys);

        PlainPadGrid home;
        home.setGridSize (2, 1);
        auto* dragged = home.getPad (1, 0);
        dragged->setNoteNumber (40);
        LayerPayload payload ({}, nullptr, dragged);

        {
            // The inner scope deletes this grid before the home grid is examined. Had it taken the
            // pad into its list, the damage would show in the checks after the scope.
            PlainPadGrid other;
            other.setGridSize (1, 1);
            EXPECT_FALSE (other.canLoadDroppedPresets (&payload)) << c.name;
            EXPECT_FALSE (other.takesDroppedItem (dragged)) << c.name;
            // Called despite the refusals above: the drop itself must also leave both grids alone.
            other.loadDroppedPresets (0, 0, &payload);
            EXPECT_EQ (other.size(), 1) << c.name;
            EXPECT_EQ (home.getTypedItems(), juce::Array<Pad*> ({home.getPad (0, 0), dragged})) << c.name;
        }

        // The other grid is gone: what the home grid holds is whole.
        auto element = gridElement (home);
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (keysOf (*element), juce::Array<int> ({-1, 40})) << c.name;
        // The note map of the home grid still leads to the dragged pad.
        EXPECT_EQ (home.getNoteMap().getPad (40), dragged) << c.name;
    }

    // Within its own grid a moved pad only changes its place in the list.
    PlainPadGrid grid;
    grid.setGridSize (2, 1);
    auto* first = grid.getPad (0, 0);
    LayerPayload payload ({}, nullptr, first);
    EXPECT_TRUE (grid.canLoadDroppedPresets (&payload));
    grid.loadDroppedPresets (0, 0, &payload);
    // The dropped pad went to the end of the list. Its cell stays the same, as the next line
    // shows, because the place in the grid does not follow the order of the list.
    EXPECT_EQ (grid.getTypedItems(), juce::Array<Pad*> ({grid.getPad (1, 0), first}));
    EXPECT_EQ (grid.getPad (0, 0), first);
}
