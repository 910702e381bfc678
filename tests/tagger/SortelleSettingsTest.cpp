/*
 * Checks what a click on a result row does to the rating and the item handlers, and how a
 * SortelleNode is saved to XML and restored. The rating control works both ways: a click makes it
 * show the item's rating, and a change by the user writes its value to the selected items, so the
 * tests watch that showing never counts as rating. The XML tests save a node, alter attributes in
 * the saved element and load it back, mostly to see which database paths are accepted. Stored
 * values are read through a separate SideConnection.
 */
#include "SearchFixture.h"

#include "audiodata/SampleFixtures.h"

#include "Orbolib/audiodata/AudioFilePlayer.h"
#include "Orbolib/core/HeldModifiers.h"
#include "Orbolib/tagger/SortelleNode.h"

using namespace sampleFixtures;

namespace
{
/** Takes every item and counts what it was handed. */
struct CountingHandler : TaggedItemHandler
{
    bool canHandleTaggedItem (TaggedItemBase&) override { return true; }
    // The path is noted and not the item, so the list can still be read after the item is gone.
    void taggedItemHandled (TaggedItemBase& item) override { files.add (item.getFile().getFullPathName()); }
    juce::StringArray files;
};
} // namespace

class SortelleListenTest : public SearchTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because the next line already uses browser. The handler is
        // registered by pointer, which lets a test read from the fixture what the browser handed
        // over.
        SearchTest::SetUp();
        browser->addType (std::make_unique<FixedItemTypeDescriptor> ("WAV file", "wav"), &handler);
    }

    /** A row whose file exists, so opening it starts no missing-file search. */
    int addSample (const juce::String& name, std::optional<double> quality)
    {
        auto f = folders.root.getChildFile ("samples").getChildFile (name);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeAudio (f, makeSignal (1, 64)));
        return addRow (f.getFullPathName(), quality);
    }

    void click (int row, juce::ModifierKeys mods = {})
    {
        results().clickRow (row, mods);
        pumpMessages (5);
    }

    juce::String storedQuality (int id)
    {
        // The value comes back as text straight from the file, so tests compare it with strings
        // such as "0.4" and see what was written, not what an item in memory holds.
        SideConnection side (defaultDb());
        return side.value ("SELECT quality FROM data WHERE id=" + juce::String (id));
    }

    double control() { return browser->getQualityParameter().getValue(); }

    CountingHandler handler;
};

TEST_F (SortelleListenTest, aClickShowsTheRatingAndHandsACopyToTheTypesHandler)
{
    const int id = addSample ("one.wav", 0.4);
    search();

    click (0);
    EXPECT_DOUBLE_EQ (control(), 0.4);
    ASSERT_EQ (handler.files.size(), 1);
    EXPECT_TRUE (handler.files[0].endsWith ("one.wav"));
    EXPECT_EQ (storedQuality (id), "0.4");
}

TEST_F (SortelleListenTest, withAltTheRatingShowsAndNothingOpens)
{
    addSample ("one.wav", 0.4);
    search();

    HeldModifiers::Keys alt;
    alt.alt = true;
    // The Alt key is read through HeldModifiers, so it is set there and not in the argument of
    // clickRow. The override lasts as long as this object, which must therefore still exist during
    // the click.
    HeldModifiers::Override held (alt);
    click (0);
    EXPECT_DOUBLE_EQ (control(), 0.4);
    EXPECT_TRUE (handler.files.isEmpty());
}

TEST_F (SortelleListenTest, withListenOffNeitherHappens)
{
    addSample ("one.wav", 0.4);
    search();

    browser->getListenParameter().setOn (false);
    click (0);
    // 0.0 is the control's untouched value. The item's 0.4 would show here if the click had still
    // passed the rating on.
    EXPECT_DOUBLE_EQ (control(), 0.0);
    EXPECT_TRUE (handler.files.isEmpty());
}

TEST_F (SortelleListenTest, showingARatingRatesNothingButTheControlRatesAllSelected)
{
    const int a = addSample ("a.wav", 0.2);
    const int b = addSample ("b.wav", 0.5);
    const int c = addSample ("c.wav", -1.0);
    search();
    ASSERT_EQ (results().getNumRows(), 3);

    // Each click shows a rating through the very parameter that rates the selection. If showing
    // counted as a change, a click with several rows selected would write one item's 0.2 or 0.5
    // over the others, and c would lose its -1.
    click (0);
    click (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    click (1, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (results().getSelectedItems().size(), 3);

    EXPECT_EQ (storedQuality (a), "0.2");
    EXPECT_EQ (storedQuality (b), "0.5");
    EXPECT_EQ (storedQuality (c), "-1");
    EXPECT_DOUBLE_EQ (itemOf (c)->getQuality(), -1.0);

    // Set without a click, the parameter counts as changed by the user, and its value goes to the
    // file and to the items in memory for the whole selection.
    browser->getQualityParameter().setValue (0.7);
    for (int id : {a, b, c})
    {
        EXPECT_EQ (storedQuality (id), "0.7") << id;
        EXPECT_DOUBLE_EQ (itemOf (id)->getQuality(), 0.7) << id;
    }

    // An undo of the control is a change of the user's too.
    OrboHistory history;
    // The 0.3 rates the selected items just as 0.7 did. The undo has to be written as well, or the
    // file would keep 0.3 while the control shows 0.7.
    browser->getQualityParameter().setValue (0.3, &history);
    history.undo();
    EXPECT_EQ (storedQuality (a), "0.7");
}

//==============================================================================
class SortelleXmlTest : public BrowserTest
{
protected:
    void SetUp() override { node = std::make_unique<SortelleNode> (nullptr); }
    void TearDown() override { node.reset(); }

    std::unique_ptr<juce::XmlElement> stateOf (SortelleNode& n)
    {
        // addToXml appends the node's element to a parent, and loadFromXml takes that same parent.
        // Tests that alter the state reach the element through getChildByName ("sortellenode").
        auto parent = std::make_unique<juce::XmlElement> ("state");
        n.addToXml (parent.get(), XmlFlags::fullState);
        return parent;
    }

    juce::File otherDb (const juce::String& name)
    {
        return folders.root.getChildFile ("dbs").getChildFile (name);
    }

    /** A browser database of its own, with its tables. */
    juce::File makeDb (const juce::String& name)
    {
        auto f = otherDb (name);
        // JUCE's create also makes the missing dbs folder. The local Sortelle then writes its
        // tables into the empty file and is destroyed on return, so no browser holds the file when
        // the test goes on.
        f.create();
        Sortelle maker (f);
        return f;
    }

    std::unique_ptr<SortelleNode> node;
};

TEST_F (SortelleXmlTest, theElementHoldsIdParametersInOrderAndTheDatabase)
{
    auto state = stateOf (*node);
    auto* element = state->getChildByName ("sortellenode");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "sortellenode");
    EXPECT_EQ (element->getStringAttribute ("id"), node->getId().toString());
    EXPECT_EQ (element->getStringAttribute ("database"), defaultDb().getFullPathName());

    juce::StringArray names;
    // The names are collected in document order, so moving a parameter within the element fails
    // the test as much as dropping one.
    for (auto* child : element->getChildIterator())
        names.add (child->getStringAttribute ("name"));
    EXPECT_EQ (names, juce::StringArray ({"rows", "cols", "tun", "vol", "listen", "random"}));
}

TEST_F (SortelleXmlTest, aRoundTripRestoresParametersAndTheFile)
{
    const auto stored = makeDb ("stored.db");

    node->getTagGrid().getRowsParameter().setValue (20);
    node->getTagGrid().getColsParameter().setValue (3);
    node->getPreviewPlayer().getVolume().setValue (-12.0);
    node->getPreviewPlayer().getTune().setValue (3.0);
    node->getListenParameter().setOn (false);
    node->getRandomParameter().setOn (true);
    node->getDatabase().receiveFile (stored);
    auto state = stateOf (*node);
    const auto id = node->getId();
    // The first node is destroyed before the second is made, so the restored values can only come
    // from the XML. Its id is copied beforehand for the same comparison.
    node.reset();

    node = std::make_unique<SortelleNode> (nullptr);
    node->loadFromXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (node->getId(), id);
    EXPECT_EQ (node->getTagGrid().getRows(), 20);
    EXPECT_EQ (node->getTagGrid().getColumns(), 3);
    EXPECT_DOUBLE_EQ (node->getPreviewPlayer().getVolume().getValue(), -12.0);
    EXPECT_DOUBLE_EQ (node->getPreviewPlayer().getTune().getValue(), 3.0);
    EXPECT_FALSE (node->getListenParameter().isOn());
    EXPECT_TRUE (node->getRandomParameter().isOn());
    EXPECT_EQ (node->getDatabase().getFile(), stored);
}

TEST_F (SortelleXmlTest, restoredPreviewLevelsAreKeptInTheirRanges)
{
    auto state = stateOf (*node);
    // Both values lie far outside what the parameters allow, one below and one above, so each end
    // of the clamping is tried once.
    for (auto* p : state->getChildByName ("sortellenode")->getChildIterator())
    {
        if (p->getStringAttribute ("name") == "tun")
            p->setAttribute ("value", "-1e300");
        if (p->getStringAttribute ("name") == "vol")
            p->setAttribute ("value", "1e300");
    }

    node->loadFromXml (state.get(), XmlFlags::fullState, nullptr);
    auto& player = node->getPreviewPlayer();
    EXPECT_DOUBLE_EQ (player.getTune().getValue(), player.getTune().getMinimum());
    // The ratio doubles with each 12 units of tune, so a minimum of -12 would give 0.5. It must
    // follow from the clamped value, since 2 to the power of -1e300 / 12 comes out as 0.
    EXPECT_DOUBLE_EQ (player.getTune().getRatio(), std::pow (2.0, player.getTune().getMinimum() / 12.0));
    EXPECT_DOUBLE_EQ (player.getVolume().getValue(), player.getVolume().getMaximum());
}

TEST_F (SortelleXmlTest, aStoredPathThatIsGoneGivesANewDatabaseThere)
{
    writeDefaultTags ({"kick", "snare"});
    const auto gone = otherDb ("gone.db");
    // The folder is created but the file is not. That is the condition for a new database at the
    // stored path; when the folder is missing too, the path is refused, as the next test shows.
    gone.getParentDirectory().createDirectory();
    auto state = stateOf (*node);
    state->getChildByName ("sortellenode")->setAttribute ("database", gone.getFullPathName());

    node->loadFromXml (state.get(), XmlFlags::fullState, nullptr);
    EXPECT_EQ (node->getDatabase().getFile(), gone);
    SideConnection side (gone);
    EXPECT_EQ (side.tables(), browserTables());
    EXPECT_EQ (side.value ("SELECT count(*) FROM tags"), "2");
}

TEST_F (SortelleXmlTest, anEmptyRelativeFolderOrFolderlessPathKeepsTheCurrentFile)
{
    const auto folder = otherDb ("folder.db");
    folder.createDirectory();
    // A state from elsewhere builds no folder tree.
    const auto goneFolder = folders.root.getChildFile ("gone");
    // In order: an empty path, a bare file name, a relative path with a folder, a folder in place
    // of a file, and a file whose folders do not exist. The default file must still be in use
    // after each load.
    for (const juce::String path : {juce::String(), juce::String ("relative.db"),
                                    juce::String ("dbs/other.db"), folder.getFullPathName(),
                                    goneFolder.getChildFile ("deeper/new.db").getFullPathName()})
    {
        SCOPED_TRACE (path);
        auto state = stateOf (*node);
        state->getChildByName ("sortellenode")->setAttribute ("database", path);
        node->loadFromXml (state.get(), XmlFlags::fullState, nullptr);
        EXPECT_EQ (node->getDatabase().getFile(), defaultDb());
    }
    EXPECT_FALSE (goneFolder.exists());
}

TEST_F (SortelleXmlTest, anotherProgramsFileIsNeitherTakenNorRebuilt)
{
    // Another program's database with a "tags" table of its own, and a file that is no database.
    const auto foreign = otherDb ("foreign.sqlite");
    foreign.getParentDirectory().createDirectory();
    {
        SideConnection side (foreign);
        ASSERT_TRUE (side.exec ("CREATE TABLE tags (label TEXT); INSERT INTO tags VALUES ('theirs')"));
    }
    const auto text = otherDb ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not a database"));

    for (const auto& file : {foreign, text})
    {
        SCOPED_TRACE (file.getFileName());
        auto state = stateOf (*node);
        state->getChildByName ("sortellenode")->setAttribute ("database", file.getFullPathName());
        node->loadFromXml (state.get(), XmlFlags::fullState, nullptr);
        EXPECT_EQ (node->getDatabase().getFile(), defaultDb());
    }

    SideConnection side (foreign);
    EXPECT_EQ (side.tables(), juce::StringArray ({"tags"}));
    EXPECT_EQ (side.rows ("SELECT label FROM tags"), juce::StringArray ({"theirs"}));
    // SQLite keeps WAL mode in the file itself, and the browser's own databases use it. Finding
    // the default "delete" shows that the check left even this setting of the foreign file alone.
    EXPECT_EQ (side.value ("PRAGMA journal_mode"), "delete");
    EXPECT_EQ (text.loadFileAsString(), "not a database");
}

TEST_F (SortelleXmlTest, aRestoredSwitchLeavesNoUndoStepThatReachesTheNewFile)
{
    OrboHistory history;
    node->setHistory (&history);
    // A tag renamed in the old file: its undo would write by id into whatever file is open.
    SideConnection oldSide (defaultDb());
    // This tag and the one put into fresh.db below are each the first in their table, so an undo
    // that writes by id would hit the wrong tag after the switch and turn "new" into "old".
    oldSide.exec ("INSERT INTO tags (col,name,sort,deleted) VALUES (0,'old',0,0)");
    node->readTags();
    auto* tag = node->getTags()[0];
    ASSERT_NE (tag, nullptr);
    // The change is built from a copy, so the tag itself keeps its old name until the history
    // performs the step.
    Tag renamed (*tag);
    renamed.setName ("renamed");
    history.beginNewTransaction ("rename tag");
    history.perform (new Tag::UndoableChange (*tag, renamed));
    ASSERT_TRUE (history.canUndo());

    const auto fresh = makeDb ("fresh.db");
    SideConnection newSide (fresh);
    ASSERT_TRUE (newSide.exec ("INSERT INTO tags (col,name,sort,deleted) VALUES (0,'new',0,0)"))
        << newSide.lastError;
    // Confirms that fresh.db holds this single tag. There is no default tags file in this test, so
    // makeDb added none of its own.
    ASSERT_EQ (newSide.rows ("SELECT name FROM tags"), juce::StringArray ({"new"}));

    auto state = stateOf (*node);
    state->getChildByName ("sortellenode")->setAttribute ("database", fresh.getFullPathName());
    node->loadFromXml (state.get(), XmlFlags::fullState, nullptr);

    EXPECT_FALSE (history.canUndo());
    // The undo is tried although canUndo has just said no, and the name in the new file must
    // survive it.
    history.undo();
    EXPECT_EQ (newSide.rows ("SELECT name FROM tags"), juce::StringArray ({"new"}));
}

TEST_F (SortelleXmlTest, theNodeRendersSilenceAndMarksItsPair)
{
    // The block size and the sample rate have to be passed on to the preview player, which is why
    // they are read back from there.
    node->prepare (512, 88200.0);
    EXPECT_EQ (node->getPreviewPlayer().getBlockSize(), 512);
    EXPECT_DOUBLE_EQ (node->getPreviewPlayer().getSampleRate(), 88200.0);

    auto& buffer = node->getOutput().getBuffer();
    buffer.setSize (2, 64);
    // The channels start at 0.5, so silence at the end has to be written and cannot be left over
    // from a fresh buffer. Clearing the counts afterwards means that isWritten reports
    // processAudio and not this filling.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getDescriptor (ch).data, 0.5f, 64);
    buffer.resetCounts();

    node->processAudio();
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (buffer.isWritten (ch));
        const auto* d = buffer.getDescriptor (ch).data;
        // With both the largest and the smallest sample at 0, the 64 samples in between can be
        // nothing else.
        EXPECT_EQ (juce::FloatVectorOperations::findMaximum (d, 64), 0.0f);
        EXPECT_EQ (juce::FloatVectorOperations::findMinimum (d, 64), 0.0f);
    }
    EXPECT_EQ (node->getName(), "Sortelle");
    EXPECT_EQ (node->getTypes().size(), 5);
}
