/*
 * These tests put the tag grid, its buttons and the type filter into a window and drive them with
 * simulated clicks, drags and drops. A gesture on a button passes through its tag to the browser,
 * and the effect is read from the grid's selection, the undo history or the tables. Changes that
 * travel as messages are visible only after pumpMessages. The last two tests keep views alive
 * after their tags or their whole browser are gone, and expect them to paint and ignore input.
 */
#include "BrowserViewFixtures.h"

#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/core/TaggedItemSource.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/tagger/TagGritGUI.h"
#include "Orbolib/tagger/TagList.h"
#include "Orbolib/tagger/TagListComponent.h"
#include "Orbolib/tagger/TagListGUI.h"
#include "Orbolib/tagger/TypeFilterListGUI.h"

namespace
{
/** A model object dragged as something the browser can store. */
struct DraggedSource : DraggableObject, TaggedItemSource
{
    explicit DraggedSource (juce::File f)
        : file (std::move (f))
    {
    }
    juce::String getIconName() const override { return "star"; }
    std::unique_ptr<TaggedItemBase> createTaggedItem() override
    {
        // The stored name "from a pad" differs from the file's name, so a test can tell that the
        // row was built from this item and not from the bare file.
        return std::make_unique<SimpleTaggedItem> (file, "WAV file", "from a pad");
    }
    juce::File file;
};
} // namespace

class TagViewsTest : public BrowserViewTest
{
protected:
    TagGrit& grid() { return browser->getTagGrid(); }

    /** The grid view with "kick" moved to the second column, in a grid of the given size. */
    TagGritGUI& showGrid (int columns = 2, int rows = 15, int width = 300)
    {
        // The edit goes around the model, so the tags must be read again before the grid sees kick
        // in column 1. It leaves drums and snare in column 0.
        SideConnection (defaultDb()).exec ("UPDATE tags SET col=1, sort=0 WHERE name='kick'");
        browser->readTags();
        grid().getColsParameter().setValue (columns);
        grid().getRowsParameter().setValue (rows);
        pumpMessages();
        auto* view = new TagGritGUI (grid());
        // Only the width is imposed. The height is the one the view gave itself from the row
        // count.
        show (view, {0, 0, width, view->getHeight()});
        pumpMessages();
        return *view;
    }

    // Searches the columns from left to right and returns null when no button shows the name, so
    // callers check before use. Rows without a tag have no component, and a button whose tag has
    // been deleted returns a null tag; both are skipped.
    TagListComponent* buttonOf (TagGritGUI& view, const juce::String& name)
    {
        for (int c = 0; c < view.getNumColumns(); ++c)
            for (int r = 0; r < view.getColumn (c)->getNumRows(); ++r)
                if (auto* b =
                        dynamic_cast<TagListComponent*> (view.getColumn (c)->getComponentForRowNumber (r)))
                    if (b->getTag() != nullptr && b->getTag()->getName() == name)
                        return b;
        return nullptr;
    }

    // Ids are sorted because the selection's order depends on the order of the clicks.
    juce::Array<int> selectedTags() const
    {
        auto ids = browser->getTagGrid().getSelectedTagIds();
        ids.sort();
        return ids;
    }

    // Gives one text per tag, such as "2|kick|1|0" for id, name, column and sort.
    juce::StringArray tagRows()
    {
        return SideConnection (defaultDb()).rows ("SELECT id,name,col,sort FROM tags ORDER BY id");
    }
};

TEST_F (TagViewsTest, columnsShareTheWidthAndShortColumnsShowEmptyRows)
{
    // A width of 100 over 3 columns gives 33 each, at x = 0, 33 and 66, and the last pixel stays
    // unused. Four rows of 24 make the height 96.
    auto& view = showGrid (3, 4, 100);

    ASSERT_EQ (view.getNumColumns(), 3);
    EXPECT_EQ (view.getHeight(), 4 * 24);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (view.getColumn (c)->getBounds(), juce::Rectangle<int> (33 * c, 0, 33, 96)) << c;

    // Column 0 holds drums and snare, column 1 kick, column 2 nothing; each has the grid's rows.
    const int tagsIn[] = {2, 1, 0};
    for (int c = 0; c < 3; ++c)
    {
        auto& column = *view.getColumn (c);
        EXPECT_EQ (column.getNumRows(), 4);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ (column.getComponentForRowNumber (r) != nullptr, r < tagsIn[c]) << c << "/" << r;
    }
}

TEST_F (TagViewsTest, theCountReadsCurrentOverTotalAndAnUnfoundTagIsHalfOpaque)
{
    auto& view = showGrid();
    auto* kick = buttonOf (view, "kick");
    ASSERT_NE (kick, nullptr);
    const int id = kick->getTag()->getId();

    struct Case
    {
        int current, total;
        const char* text;
        float alpha;
    };
    // The case with -1 sets no entry in either map, and a missing entry has to read as 0.
    for (const auto& c : {Case{0, 12, "0/12", 0.5f}, Case{3, 12, "3/12", 1.0f}, Case{-1, -1, "0/0", 0.5f}})
    {
        grid().getCurrentCounts().clear();
        grid().getTotalCounts().clear();
        if (c.current >= 0)
        {
            grid().getCurrentCounts().set (id, c.current);
            grid().getTotalCounts().set (id, c.total);
        }
        // Both maps are filled before this, because the current counts' message is the only one
        // sent and the button reads its total on that occasion too.
        grid().getCurrentCounts().sendSynchronousChangeMessage();

        EXPECT_EQ (kick->getCountLabel().getText(), c.text);
        EXPECT_EQ (kick->getCountLabel().getTooltip(), c.text);
        EXPECT_NEAR (kick->getAlpha(), c.alpha, 0.01f) << c.text;

        // The painted pixel is checked as well as the property, so an alpha that is set but does
        // not reach the drawing would fail.
        const auto seen = colourAt (snapshot (panel), panel.getLocalPoint (kick, juce::Point<int> (100, 12)));
        EXPECT_NEAR (seen.getFloatAlpha(), c.alpha, 0.05f) << c.text;
    }
}

TEST_F (TagViewsTest, clicksChooseTheSearchedTags)
{
    auto& view = showGrid();
    auto* kick = buttonOf (view, "kick");
    ASSERT_NE (kick, nullptr);
    const int kickId = kick->getTag()->getId();
    const int snareId = buttonOf (view, "snare")->getTag()->getId();

    using M = juce::ModifierKeys;
    const auto left = M::leftButtonModifier;
    struct Case
    {
        juce::Array<int> before;
        int mods;
        juce::Array<int> after;
    };
    // A plain left click leaves just this tag selected, even if it was one of several, while with
    // shift it clears a selection of this tag alone. Ctrl-click and right click add the tag to the
    // others, and a middle click takes it out.
    const Case cases[] = {
        {{kickId}, left | M::shiftModifier, {}},
        {{kickId}, left, {kickId}},
        {{kickId, snareId}, left, {kickId}},
        {{}, left, {kickId}},
        {{snareId}, left | M::ctrlModifier, {kickId, snareId}},
        {{snareId}, M::rightButtonModifier, {kickId, snareId}},
        {{kickId, snareId}, M::middleButtonModifier, {snareId}},
    };

    for (const auto& c : cases)
    {
        // Each case starts from a set filled directly, so its outcome does not depend on the
        // clicks before it.
        grid().getSelectedTags().deselectAll();
        for (int id : c.before)
            grid().getSelectedTags().addToSelection (id);

        mouse().click (kick->getCountLabel(), {10, 12}, M (c.mods));
        // The expected ids are sorted too, to match what selectedTags returns.
        auto expected = c.after;
        expected.sort();
        EXPECT_EQ (selectedTags(), expected) << c.mods;
    }

    // The chosen tag is drawn in the accent.
    grid().getSelectedTags().selectOnly (kickId);
    pumpMessages();
    const auto* look = BriskoLook::getInstance();
    EXPECT_TRUE (isNear (colourAt (snapshot (*kick), {100, 12}), look->accentColour, 30));
    EXPECT_TRUE (isNear (colourAt (snapshot (*buttonOf (view, "snare")), {100, 12}), look->baseColour, 30));
}

TEST_F (TagViewsTest, aTagDroppedOnItselfIsRefusedAndOnAnotherTheyFlipInOneStep)
{
    auto& view = showGrid();
    auto* drums = buttonOf (view, "drums");
    auto* snare = buttonOf (view, "snare");
    ASSERT_TRUE (drums != nullptr && snare != nullptr);
    const auto before = tagRows();

    // This payload is only for asking the two buttons what they accept. The drop that changes the
    // rows comes from the mouse gesture further down.
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addDraggable (drums->getTag());
    EXPECT_FALSE (drums->canAcceptPayload (*payload));
    EXPECT_TRUE (snare->canAcceptPayload (*payload));

    mouse().press (drums->getCountLabel(), {10, 12});
    mouse().dragTo (*snare, {40, 12});
    EXPECT_TRUE (snare->isInterested());
    mouse().release();
    // The drag must be finished before the history and the table are examined.
    window.finishDrags();

    EXPECT_EQ (history().getUndoDescription(), "flip tags");
    // The rows exchange their places in the column.
    EXPECT_EQ (tagRows(), juce::StringArray ({"1|drums|0|2", "2|kick|1|0", "3|snare|0|0"}));

    // One undo has to bring back both rows, so the flip may not be split into two steps.
    history().undo();
    EXPECT_EQ (tagRows(), before);
}

TEST_F (TagViewsTest, filesAndStorableItemsDroppedOnATagAreTaggedWithIt)
{
    auto& view = showGrid();
    auto* kick = buttonOf (view, "kick");
    ASSERT_NE (kick, nullptr);
    const auto kickId = juce::String (kick->getTag()->getId());

    EXPECT_TRUE (mouse().dropFiles (*kick, {40, 12}, {makeSample ("a.wav").getFullPathName()}));
    pumpMessages();
    SideConnection side (defaultDb());
    // The link is read together with the file's row, so the result shows both that the file was
    // stored and that it got this tag.
    EXPECT_EQ (side.rows ("SELECT name,tag FROM data JOIN tags_files ON file=id"),
               juce::StringArray ("a.wav|" + kickId));

    DraggedSource source (makeSample ("b.wav"));
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addDraggable (&source);
    EXPECT_TRUE (kick->canAcceptPayload (*payload));
    // Delivers the drop directly to the button without a mouse drag. The item is stored under its
    // own name, not as "b.wav".
    kick->itemDropped ({TallmarkTreeItemDragAndDropComponent::description, payload, {10, 10}});

    EXPECT_EQ (side.rows ("SELECT name,tag FROM data JOIN tags_files ON file=id ORDER BY id"),
               juce::StringArray ("a.wav|" + kickId, "from a pad|" + kickId));
    // Tagging by a drop leaves nothing to undo, unlike flipping or renaming.
    EXPECT_FALSE (history().canUndo());
}

TEST_F (TagViewsTest, theAssignIconTellsHowManySelectedResultsCarryTheTag)
{
    const int tagged = addSampleRow ("tagged.wav");
    addSampleRow ("plain.wav");
    auto& view = showGrid();
    auto* kick = buttonOf (view, "kick");
    ASSERT_NE (kick, nullptr);
    link (tagged, kick->getTag()->getId());
    search();
    pumpMessages();

    // The search decides the order of the two results, so the tagged row is found by its id.
    const int taggedRow = results().getItem (0)->getId() == tagged ? 0 : 1;
    struct Case
    {
        juce::Array<int> rows;
        const char* icon;
    };
    for (const auto& c : {Case{{}, "empty"}, Case{{taggedRow}, "checked"}, Case{{0, 1}, "semiChecked"},
                          Case{{1 - taggedRow}, "empty"}})
    {
        // Empties the selection left by the previous case, since the ctrl-clicks below only add
        // rows. Selecting both rows gives "semiChecked" because one of the two carries the tag.
        results().selectedRowsChanged (-1);
        for (int row : c.rows)
            results().clickRow (row, juce::ModifierKeys::ctrlModifier);
        pumpMessages();
        EXPECT_EQ (kick->getAssignButton().getIcon(), juce::String (c.icon)) << c.rows.size();
    }

    // With some carrying it, the button tags the rest.
    results().selectAll();
    pumpMessages();
    auto& assign = kick->getAssignButton();
    mouse().click (assign, assign.getLocalBounds().getCentre());
    pumpMessages();
    EXPECT_EQ (kick->getAssignButton().getIcon(), "checked");
    // One link existed before the click and the click adds the missing one. A total of 2 also
    // shows that the tagged file was not linked twice.
    EXPECT_EQ (
        SideConnection (defaultDb())
            .value ("SELECT count(*) FROM tags_files WHERE tag=" + juce::String (kick->getTag()->getId())),
        "2");
}

TEST_F (TagViewsTest, aRenameIsOneStepAndUndoRestoresTheName)
{
    auto& view = showGrid();
    auto* kick = buttonOf (view, "kick");
    ASSERT_NE (kick, nullptr);
    auto& label = kick->getNameLabel();

    ASSERT_TRUE (renameThrough (label, "bass drum"));

    EXPECT_EQ (history().getUndoDescription(), "rename tag");
    // The rename changes the existing tag object and does not replace it, so the button still
    // shows the same tag. Its row keeps id 2, column 1 and sort 0.
    EXPECT_EQ (findTag ("bass drum"), kick->getTag());
    EXPECT_TRUE (tagRows().contains ("2|bass drum|1|0"));

    history().undo();
    EXPECT_EQ (kick->getTag()->getName(), "kick");
    EXPECT_TRUE (tagRows().contains ("2|kick|1|0"));
}

TEST_F (TagViewsTest, eightTypeSwitchesAreSquaresCentredInTheRow)
{
    // These seven join the WAV type the browser already has, which makes eight switches.
    for (auto* icon : {"aiff", "flac", "ogg", "mac", "pad", "pads", "layer"})
        browser->addType (std::make_unique<FixedItemTypeDescriptor> (juce::String (icon) + " type", icon),
                          nullptr);

    auto& filter = show (new TypeFilterListGUI (*browser), {0, 0, 400, 48});
    ASSERT_EQ (filter.getNumToggles(), 8);
    EXPECT_EQ (filter.getPreferredWidth(), 384);
    EXPECT_EQ (filter.getToggle (0)->getComponentID(), "ItemTypeWAV");
    EXPECT_EQ (filter.getToggle (7)->getComponentID(), "ItemTypeLAYER");

    // Eight squares as wide as the row is high need 8 * 48 = 384. At width 400 the remaining 16
    // are split, so the first starts at 8. At 300 the start stays at 0 instead of going negative,
    // and the last switches run past the right edge.
    for (auto [width, first] : {std::pair{400, 8}, std::pair{384, 0}, std::pair{300, 0}})
    {
        filter.setSize (width, 48);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (filter.getToggle (i)->getBounds(), juce::Rectangle<int> (first + 48 * i, 0, 48, 48))
                << width << "/" << i;
    }

    filter.setSize (400, 48);
    auto& wav = *filter.getToggle (0);
    // The type has to start disabled, otherwise the click below would turn it off.
    ASSERT_FALSE (browser->findType ("WAV file")->isEnabled());
    mouse().click (wav, wav.getLocalBounds().getCentre());
    EXPECT_TRUE (browser->findType ("WAV file")->isEnabled());
}

TEST_F (TagViewsTest, buttonsOfTagsReadAgainLeaveOnlyWhatLives)
{
    auto& view = showGrid();
    // This button is created from the tag directly and never put into the view, so no list refresh
    // can replace or delete it during the test.
    std::unique_ptr<TagListComponent> orphan (
        dynamic_cast<TagListComponent*> (findTag ("kick")->createComponent()));
    ASSERT_NE (orphan, nullptr);

    // Reading the tags again deletes them and the grid's lists while the buttons remain.
    browser->readTags();
    // The button must notice that its tag was deleted and give null rather than a stale pointer.
    // Every gesture below relies on that.
    EXPECT_EQ (orphan->getTag(), nullptr);
    paintAndClickAfter (*orphan, [] {});
    orphan->buttonClicked (&orphan->getAssignButton());
    // With no tag to assign, the drop must not even store the file, which the empty list of names
    // confirms below.
    orphan->filesDropped ({makeSample ("a.wav").getFullPathName()}, 1, 1);
    orphan.reset();
    EXPECT_EQ (storedNames().size(), 0);

    // The view gets its new buttons only once the pending messages have run.
    pumpMessages();
    EXPECT_NE (buttonOf (view, "kick"), nullptr);
}

TEST_F (TagViewsTest, tagViewsOutlivingTheirBrowserPaintAndIgnoreGestures)
{
    auto& view = showGrid();
    auto& filter = show (new TypeFilterListGUI (*browser), {0, 400, 200, 48});
    // Unlike the two views, this button is owned by the test alone and needs its own size before
    // it can be painted.
    std::unique_ptr<TagListComponent> button (
        dynamic_cast<TagListComponent*> (findTag ("kick")->createComponent()));
    button->setSize (200, 24);

    // The browser is destroyed in this callback, so the calls after it all run without one.
    paintAndClickAfter (view, [this] { browser.reset(); });
    paintAndClickAfter (filter, [] {});
    paintAndClickAfter (*button, [] {});
    // Calls the listeners directly, like a message that arrives late. They must bear both a null
    // broadcaster and a missing grid.
    view.changeListenerCallback (nullptr);
    view.getColumn (0)->changeListenerCallback (nullptr);
    EXPECT_EQ (view.getColumn (0)->getNumRows(), 0);
    // The components are deleted here, while the browser is already gone, so their destructors are
    // tested too. The references to view and filter must not be used after this.
    button.reset();
    panel.deleteAllChildren();
}
