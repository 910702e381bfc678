/*
 * Drives the row of a chain, the bar of a sub-chain and the sub-chain's split editor with mouse
 * gestures, then checks layout, undo steps and locking. A gesture changes the chain, and the views
 * follow through messages, so most checks come after pumpMessages(). Changes must happen under the
 * panel's processing lock, while the lock has to be free as long as a menu is open; the test chain
 * and the menu stub count violations of both. Several tests end by deleting the model or the view
 * midway, after which clicks and painting must do nothing.
 */
#include "ChainViewTypes.h"

#include "Orbolib/fx/MultiFXBar.h"
#include "Orbolib/fx/MultiFXChainElemtGUI.h"
#include "Orbolib/fx/MultiFXSubChain.h"
#include "Orbolib/fx/MultiFXSubChainEditor.h"
#include "Orbolib/fx/MultiFxChainUI.h"
#include "Orbolib/gui/ContextEditor.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/ModulationSourceListGUI.h"
#include "Orbolib/gui/PresetListGUI.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

// A chain of two elements "A" and "B" in a row 300 wide inside an editor panel.
struct ChainRow : ::testing::Test
{
    // The test effects have to be registered before addNamed() can make one by its type name. The
    // chain is given the panel so that it can tell whether the lock is held when it changes.
    ChainRow()
    {
        ensureTestEffects();
        addNamed (chain, "TestCurve", "A");
        addNamed (chain, "TestCurve", "B");
        other.setName ("other");
        addNamed (other, "TestCurve", "X");

        chain.panel = &panel;
        row = std::make_unique<MultiFxChainUI> (chain);
        panel.addAndMakeVisible (*row);
        row->setBounds (0, 0, 300, 200);
        pumpMessages();
    }

    // Ends a held mouse button and a running drag first, then deletes the row while the chain and
    // the panel still exist. The row may already be null, which reset() accepts.
    ~ChainRow() override
    {
        gesture.release();
        panel.finishDrags();
        row.reset();
    }

    // Pumps first, so that tiles for elements just added or removed are up to date. The pointers
    // hold until the list rebuilds its tiles.
    juce::Array<MultiFXChainElemtGUI*> tiles()
    {
        pumpMessages();
        return childrenOfType<MultiFXChainElemtGUI> (*row->getTileList().getListComp());
    }

    void click (juce::Component& c) { gesture.click (c, c.getLocalBounds().getCentre()); }

    ChainViewPanel panel;
    MenuChain chain;
    // A second chain with one element "X", the source for the drag from another row.
    MultiFXChain other{0};
    std::unique_ptr<MultiFxChainUI> row;
    DesktopGesture gesture{panel};
};
} // namespace

TEST_F (ChainRow, theHeaderFollowsTheWidthThePresetBarAndTheTitle)
{
    struct Case
    {
        const char* what;
        bool presetBar;
        const char* title;
        R titleBounds, power, add, presets, clear;
    };

    // The header is 24 high, with square buttons of 24 and a title of 40. The preset bar gets what
    // is left: 300 - 40 - 3 * 24 = 188, or 228 without a title. When it is hidden, it keeps its
    // bounds and the title is laid over the same area.
    const Case cases[] = {
        {"titled",
         true,
         "busFX",
         {0, 0, 40, 24},
         {40, 0, 24, 24},
         {64, 0, 24, 24},
         {88, 0, 188, 24},
         {276, 0, 24, 24}},
        {"untitled", true, "", {}, {0, 0, 24, 24}, {24, 0, 24, 24}, {48, 0, 228, 24}, {276, 0, 24, 24}},
        {"preset bar hidden: the title takes its place",
         false,
         "A",
         {48, 0, 228, 24},
         {0, 0, 24, 24},
         {24, 0, 24, 24},
         {48, 0, 228, 24},
         {276, 0, 24, 24}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        row->getTitleButton().setButtonText (c.title);
        row->getPresetBar().setVisible (c.presetBar);
        // Called by hand because the row's own size does not change between the cases, so
        // setBounds() would not trigger a layout.
        row->resized();

        EXPECT_EQ (row->getTitleButton().getBounds(), c.titleBounds);
        EXPECT_EQ (row->getPowerButton().getBounds(), c.power);
        EXPECT_EQ (row->getAddButton().getBounds(), c.add);
        EXPECT_EQ (row->getPresetBar().getBounds(), c.presets);
        EXPECT_EQ (row->getClearButton().getBounds(), c.clear);
        EXPECT_TRUE (childrenOutsideParent (*row).isEmpty())
            << childrenOutsideParent (*row).joinIntoString (", ");
        EXPECT_TRUE (overlappingChildren (*row).isEmpty())
            << overlappingChildren (*row).joinIntoString (", ");
    }

    // The row's base, at half brightness, shows at the header's right end below the buttons.
    row->getPresetBar().setVisible (true);
    row->resized();
    const auto image = snapshot (*row);
    // y = 190 lies well below the header and the two tiles of 24, which end at 24 + 48 = 72. The
    // tolerance of 12 allows for small differences in the drawn colour.
    EXPECT_TRUE (
        isNear (colourAt (image, {150, 190}), look().baseColour.withMultipliedBrightness (0.5f), 12));
}

TEST_F (ChainRow, aFoldedRowIsAllTitleAndAClickAnywhereOpensTheEffectMenu)
{
    row->getTitleButton().setButtonText ("padFX");
    row->setBounds (0, 0, 24, 200);

    EXPECT_EQ (row->getTitleButton().getBounds(), R (0, 0, 24, 200));
    // The last child is drawn on top in JUCE and gets the mouse first, so the title covers the
    // other controls of the folded row.
    EXPECT_EQ (row->getIndexOfChildComponent (&row->getTitleButton()), row->getNumChildComponents() - 1)
        << "in front of everything";

    // y = 150 is far below the header, so the click shows that the title takes the whole height.
    gesture.click (*row, {12, 150});
    EXPECT_EQ (chain.menusShown, 1);
    EXPECT_EQ (chain.size(), 3);
    EXPECT_EQ (panel.history.getUndoDescription(), "add FX");

    // Unfolded again, the title is back in the header.
    row->setBounds (0, 0, 300, 200);
    EXPECT_EQ (row->getTitleButton().getBounds(), R (0, 0, 40, 24));
}

TEST_F (ChainRow, maxHeightDecidesWhetherTheTilesFillTheRowOrTheRowFitsItsContent)
{
    ASSERT_EQ (row->getMaxHeight(), 0);
    // Taken from the source list, which lies between header and tiles even when it has no rows.
    const int sourcesBottom = row->getSourceList().getBottom();
    EXPECT_EQ (row->getTileList().getBounds(), R (0, sourcesBottom, 300, 200 - sourcesBottom))
        << "fills the row";

    // With a source: the tiles start below its row and still fill the rest.
    ModulationRig rig;
    static_cast<ModulationInfo&> (chain).setFrom (rig.context);
    ASSERT_NE (rig.connect (*static_cast<CurveElement*> (chain.getTypedItems()[0])->gain, {0.5}, 0.5),
               nullptr);
    // The connection reaches the source list later, so its height is awaited instead of read at
    // once.
    pumpUntil ([&] { return row->getSourceList().getHeight() > 0; }, 2000);
    const int sources = row->getSourceList().getHeight();
    EXPECT_EQ (sources, 24) << "one source row";
    EXPECT_EQ (row->getSourceList().getBounds(), R (0, 24, 300, sources));
    EXPECT_EQ (row->getTileList().getBounds(), R (0, 24 + sources, 300, 200 - 24 - sources));
    EXPECT_EQ (row->getHeight(), 200) << "a filling row keeps the height its owner gives";

    // Without a limit the row is header + sources + tiles high and grows with every tile.
    row->setMaxHeight (-1);
    pumpMessages();
    // Summed from the tiles themselves, so the check does not depend on how high a single tile is.
    const int tileHeights = [&]
    {
        int sum = 0;
        for (auto* t : tiles())
            sum += t->getHeight();
        return sum;
    }();
    EXPECT_EQ (row->getHeight(), 24 + sources + tileHeights);
    EXPECT_EQ (row->getTileList().getBottom(), row->getHeight());

    const int before = row->getHeight();
    click (row->getAddButton());
    pumpMessages();
    ASSERT_EQ (chain.size(), 3);
    EXPECT_EQ (row->getHeight(), before + 24) << "one tile more";
    EXPECT_EQ (tiles().size(), 3);
    // The last tile ends exactly where the list ends, so nothing has to be scrolled.
    EXPECT_EQ (tiles().getLast()->getBottom(), row->getTileList().getHeight()) << "every tile in view";

    // A limit keeps the tile list at most that high, and the row follows the list.
    row->setMaxHeight (40);
    // Three tiles need more than 40, so the limit takes effect here: the list is cut to at most
    // 40, and the row to at most 24 + 24 + 40 = 88.
    pumpMessages();
    EXPECT_LE (row->getTileList().getHeight(), 40);
    EXPECT_GT (row->getTileList().getHeight(), 0);
    EXPECT_EQ (row->getHeight(), 24 + sources + row->getTileList().getHeight());
}

TEST_F (ChainRow, addFXIsOneStepUnderTheLockWithTheMenuOutsideItAndACancelledMenuLeavesNone)
{
    struct Case
    {
        const char* what;
        std::function<void()> gesture;
        const char* step;
    };
    // Three ways to the same menu. The double click lands in the tile list at y = 150, below its
    // two tiles, and its undo step has another name.
    const Case cases[] = {
        {"add button", [&] { click (row->getAddButton()); }, "add FX"},
        {"title button", [&] { click (row->getTitleButton()); }, "add FX"},
        {"double click below the tiles", [&] { gesture.doubleClick (row->getTileList(), {150, 150}); },
         "add item"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        row->getTitleButton().setButtonText ("busFX");
        row->resized();
        // Set back for each case, since the undo at the end of the previous one changes the chain
        // too.
        chain.changes = chain.unlockedChanges = 0;

        c.gesture();
        pumpMessages();

        ASSERT_EQ (chain.size(), 3);
        auto* made = chain.getTypedItems().getLast();
        EXPECT_EQ (made->getName(), "new");
        EXPECT_EQ (chain.getSelection().getNumSelected(), 1);
        EXPECT_TRUE (chain.getSelection().isSelected (made)) << "made the only selected element";
        EXPECT_EQ (panel.history.getUndoDescription(), c.step);
        EXPECT_GT (chain.changes, 0);
        EXPECT_EQ (chain.unlockedChanges, 0);

        panel.history.undo();
        pumpMessages();
        EXPECT_EQ (chain.size(), 2) << "one undo takes it out again";
        // Empties the history between the cases, so that the later check for no step after a
        // cancelled menu is not met by an old one.
        panel.history.clearUndoHistory();
    }
    EXPECT_EQ (chain.menusWithLock, 0) << "the lock is free while the menu runs";

    // An empty answer stands for a menu closed without a choice. The three cases run again, which
    // makes 3 + 3 = 6 menus shown.
    chain.answer = {};
    for (const auto& c : cases)
        c.gesture();
    pumpMessages();
    EXPECT_EQ (chain.menusShown, 6);
    EXPECT_EQ (chain.size(), 2);
    EXPECT_FALSE (panel.history.canUndo()) << "no step of a cancelled menu";

    // The row closed while its menu was open: the chosen effect is dropped, nothing is added.
    chain.answer = "TestCurve";
    // Deletes the row from inside the menu call, so the code that continues after the menu must
    // not touch the row any more.
    chain.duringMenu = [this] { row.reset(); };
    // triggerClick() only posts the click, so the button is deleted later, during pumpMessages(),
    // and not inside this call.
    auto* add = &row->getAddButton();
    add->triggerClick();
    pumpMessages();
    EXPECT_EQ (row, nullptr);
    EXPECT_EQ (chain.size(), 2);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (ChainRow, powerTogglesTheFlagUnderTheLockWithoutAStep)
{
    // The probe is on just for the click, so reads of the flag by later painting or by the test
    // itself are not counted.
    chain.probeEnabled = true;
    click (row->getPowerButton());
    chain.probeEnabled = false;

    // The qualified call reads the flag from the base class and bypasses an override in MenuChain.
    EXPECT_FALSE (chain.MultiFXChain::isEnabled());
    EXPECT_GT (chain.lockedFlagReads, 0);
    EXPECT_EQ (chain.unlockedFlagReads, 0) << "read and written under the lock";
    // The flag changes at once, but the button takes over the state when the change message
    // arrives.
    pumpMessages();
    EXPECT_FALSE (row->getPowerButton().getToggleState()) << "the button follows the chain";

    click (row->getPowerButton());
    pumpMessages();
    EXPECT_TRUE (chain.isEnabled());
    EXPECT_TRUE (row->getPowerButton().getToggleState());
    EXPECT_FALSE (panel.history.canUndo());

    // The flag set elsewhere reaches the button too.
    chain.setEnabled (false);
    pumpMessages();
    EXPECT_FALSE (row->getPowerButton().getToggleState());
}

TEST_F (ChainRow, clearTrashesTheRemovableElementsInOneStepUnderTheLock)
{
    // Locks "A", so that clearing has one element to keep and one to remove.
    chain.getTypedItems()[0]->getLockedParameter().setValue (1.0);
    chain.changes = chain.unlockedChanges = 0;

    click (row->getClearButton());
    pumpMessages();

    EXPECT_EQ (itemNames (chain), "A") << "the locked element stays";
    EXPECT_EQ (panel.history.getUndoDescription(), "clear list");
    EXPECT_GT (chain.changes, 0);
    EXPECT_EQ (chain.unlockedChanges, 0);

    panel.history.undo();
    EXPECT_EQ (itemNames (chain), "A B");
}

TEST_F (ChainRow, aHoveringDragLightsTheWholeRowAndADropOnItsFreeAreaGoesToTheChain)
{
    MultiFxChainUI source (other);
    panel.addAndMakeVisible (source);
    source.setBounds (310, 0, 280, 200);
    pumpMessages();
    auto* dragged = childrenOfType<MultiFXChainElemtGUI> (*source.getTileList().getListComp())[0];
    // Indexing an empty juce::Array gives null instead of failing, so this also catches a row
    // without tiles.
    ASSERT_NE (dragged, nullptr);

    chain.changes = chain.unlockedChanges = 0;
    // Pressed on the name label of the tile and dropped at y = 150, below the target's tiles, so
    // the row itself and not a tile receives the drop.
    gesture.press (dragged->getNameLabel(), {30, 12});
    gesture.dragTo (*row, {150, 150}, 8);
    pumpMessages();

    ASSERT_TRUE (row->isDragging());
    // Paints only the overlay into an empty image, so the painted area is exactly what the drag
    // highlight covers.
    const auto overlay = paintWith (300, 200, [&] (juce::Graphics& g) { row->paintOverChildren (g); });
    EXPECT_EQ (paintedBounds (overlay), R (0, 0, 300, 200)) << "no zones: the whole row lights";

    gesture.release();
    panel.finishDrags();
    pumpMessages();
    EXPECT_EQ (itemNames (chain), "A B X") << "moved to the end of the chain";
    EXPECT_EQ (itemNames (other), "");
    EXPECT_GT (chain.changes, 0);
    EXPECT_EQ (chain.unlockedChanges, 0);

    // One undo takes the move back in both chains, so "X" is in its old chain again.
    panel.history.undo();
    EXPECT_EQ (itemNames (other), "X");
}

TEST_F (ChainRow, theChainDeletedUnderTheRowLeavesItHarmless)
{
    auto doomed = std::make_unique<MenuChain>();
    addNamed (*doomed, "TestCurve", "D");
    MultiFxChainUI view (*doomed);
    panel.addAndMakeVisible (view);
    view.setBounds (0, 300, 300, 100);
    pumpMessages();

    // The chain is deleted while its row is on screen. The loop then clicks the four header
    // buttons, as each has its own way to the chain.
    paintAndClickAfter (view, [&] { doomed.reset(); });
    for (auto* b : {static_cast<juce::Button*> (&view.getAddButton()),
                    static_cast<juce::Button*> (&view.getPowerButton()),
                    static_cast<juce::Button*> (&view.getClearButton()),
                    static_cast<juce::Button*> (&view.getTitleButton())})
        click (*b);
    pumpMessages();
    EXPECT_EQ (paintedBounds (paintComponent (view)), R()) << "draws nothing";
    EXPECT_FALSE (panel.history.canUndo());
}

//==============================================================================
namespace
{
// A sub-chain with two nested elements, its bar and its editor inside the panel.
struct SubChainViews : ::testing::Test
{
    SubChainViews()
    {
        ensureTestEffects();
        sub.reset (new MultiFXSubChain());
        addNamed (sub->getNestedChain(), "TestCurve", "N1");
        addNamed (sub->getNestedChain(), "TestCurve", "N2");
    }

    // The editor is placed in the panel before it gets its bounds, because it looks for a
    // context-editor manager among its parents and is not laid out without one. The caller owns
    // the result and should drop it before the panel goes.
    std::unique_ptr<MultiFXSubChainEditor> openEditor (int width)
    {
        std::unique_ptr<MultiFXSubChainEditor> editor (
            dynamic_cast<MultiFXSubChainEditor*> (sub->createCustomEditor()));
        panel.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, width, 300);
        pumpMessages();
        return editor;
    }

    ChainViewPanel panel;
    std::unique_ptr<MultiFXSubChain> sub;
};
} // namespace

TEST_F (SubChainViews, theBarsTilesShrinkForNewConnectionsAndTheBottomLineStaysAtTheBottom)
{
    MultiFXBar bar (*sub);
    panel.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 120, 300);
    pumpMessages();

    EXPECT_EQ (bar.getConnectionList().getBounds(), R (0, 0, 120, 0));
    // The bottom line takes 24 of the 300, which leaves 276 for connections and tiles together.
    // Between the two buttons of 24, the middle one gets 120 - 48 = 72.
    EXPECT_EQ (bar.getTileList().getBounds(), R (0, 0, 120, 276));
    EXPECT_EQ (bar.getAddButton().getBounds(), R (0, 276, 24, 24));
    EXPECT_EQ (bar.getFxButton().getBounds(), R (24, 276, 72, 24));
    EXPECT_EQ (bar.getClearButton().getBounds(), R (96, 276, 24, 24));
    EXPECT_TRUE (overlappingChildren (bar).isEmpty()) << overlappingChildren (bar).joinIntoString (", ");

    ModulationRig rig;
    sub->setFrom (rig.context);
    auto& nested = sub->getNestedChain();
    ASSERT_NE (rig.connect (*static_cast<CurveElement*> (nested.getTypedItems()[0])->gain, {0.5}, 0.5),
               nullptr);
    pumpUntil ([&] { return bar.getConnectionList().getHeight() > 0; }, 2000);

    const int list = bar.getConnectionList().getHeight();
    ASSERT_GT (list, 0);
    // The connection list takes its height from the tiles: both still end at 276, so the bottom
    // line does not move.
    EXPECT_EQ (bar.getTileList().getBounds(), R (0, list, 120, 276 - list));
    EXPECT_EQ (bar.getAddButton().getBounds(), R (0, 276, 24, 24)) << "the bottom line stays";
    EXPECT_EQ (bar.getClearButton().getBounds(), R (96, 276, 24, 24));
}

TEST_F (SubChainViews, theBarsButtonsAddWithTheMenuOutsideTheLockAndClearTheNestedChain)
{
    MultiFXBar bar (*sub);
    panel.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 120, 300);
    pumpMessages();
    DesktopGesture gesture (panel);
    auto& nested = sub->getNestedChain();
    // Answers the effect menu in place of a user as long as it exists, and counts the menus shown
    // and those shown with the lock held.
    RegistryMenuAnswer menu (panel);

    for (auto* button : {static_cast<juce::Button*> (&bar.getFxButton()),
                         static_cast<juce::Button*> (&bar.getAddButton())})
    {
        SCOPED_TRACE (button->getName());
        gesture.click (*button, button->getLocalBounds().getCentre());
        pumpMessages();

        ASSERT_EQ (nested.size(), 3);
        auto* made = nested.getTypedItems().getLast();
        EXPECT_NE (dynamic_cast<CurveElement*> (made), nullptr) << "the effect the menu picked";
        EXPECT_EQ (nested.getSelection().getNumSelected(), 1);
        EXPECT_TRUE (nested.getSelection().isSelected (made));
        EXPECT_EQ (panel.history.getUndoDescription(), "add item");

        panel.history.undo();
        EXPECT_EQ (itemNames (nested), "N1 N2") << "one undo takes it out again";
    }
    EXPECT_EQ (menu.shown, 2);
    EXPECT_EQ (menu.shownWithLock, 0) << "the lock is free while the menu runs";

    panel.history.clearUndoHistory();
    menu.answer = {};
    gesture.click (bar.getAddButton(), {12, 12});
    EXPECT_EQ (nested.size(), 2);
    EXPECT_FALSE (panel.history.canUndo()) << "no step of a cancelled menu";

    gesture.click (bar.getClearButton(), {12, 12});
    EXPECT_EQ (nested.size(), 0);
    EXPECT_EQ (panel.history.getUndoDescription(), "clear list");
    panel.history.undo();
    EXPECT_EQ (itemNames (nested), "N1 N2");

    // Gone sub-chain: the buttons reach nothing, no menu opens.
    menu.answer = "TestCurve";
    // From the deletion on, nested refers to a chain that is gone, so the count of menus is
    // compared and the chain is not read again.
    const int shown = menu.shown;
    paintAndClickAfter (bar, [&] { sub.reset(); });
    for (auto* button : {static_cast<juce::Button*> (&bar.getFxButton()),
                         static_cast<juce::Button*> (&bar.getAddButton()),
                         static_cast<juce::Button*> (&bar.getClearButton())})
        gesture.click (*button, button->getLocalBounds().getCentre());
    pumpMessages();
    EXPECT_EQ (menu.shown, shown);
}

TEST_F (SubChainViews, theDividerIsStoredAndRestoredWithinTenToNinetyPercent)
{
    auto editor = openEditor (400);
    ASSERT_NE (editor->getContextEditor(), nullptr) << "placed under a context-editor manager";
    auto& bar = editor->getBar();
    // The tolerance leaves room for the divider, which is 6 wide and shares the 400 with both
    // sides.
    EXPECT_NEAR (bar.getWidth(), 0.25 * 400, 3);
    EXPECT_EQ (bar.getRight(), 400);
    EXPECT_EQ (editor->getDivider().getWidth(), 6);

    // Dragging the divider far either way stops at 10 % for either side.
    DesktopGesture gesture (panel);
    auto& divider = editor->getDivider();
    gesture.press (divider, divider.getLocalBounds().getCentre());
    gesture.dragBy (-390, 0);
    gesture.release();
    EXPECT_NEAR (editor->getContextEditor()->getWidth(), 40, 1);
    // The stored share is the real width of the bar, not the limit: with 40 on the left and 6 for
    // the divider, 354 remain, so about 0.885 is stored and not 0.9.
    EXPECT_NEAR (sub->barwidth, bar.getWidth() / 400.0, 1e-9);

    gesture.press (divider, divider.getLocalBounds().getCentre());
    gesture.dragBy (390, 0);
    gesture.release();
    EXPECT_NEAR (bar.getWidth(), 40, 1);
    EXPECT_NEAR (sub->barwidth, 0.1, 0.005);

    gesture.press (divider, divider.getLocalBounds().getCentre());
    gesture.dragTo (*editor, {200, 150});
    gesture.release();
    const double stored = sub->barwidth;
    EXPECT_NEAR (stored, bar.getWidth() / 400.0, 1e-9);
    // The press was in the middle of the 6 px divider, so with the mouse at 200 its left edge is
    // at 200 - 3 = 197.
    EXPECT_NEAR (divider.getX(), 197, 2) << "follows the mouse (pressed 3 px into it)";
    EXPECT_EQ (bar.getX(), divider.getRight());

    // A new editor starts with the same split.
    editor.reset();
    auto again = openEditor (400);
    EXPECT_NEAR (again->getBar().getWidth(), stored * 400, 3);

    // Placed again, it makes no second context editor.
    auto* first = again->getContextEditor();
    // Removing does not delete the editor, which the unique_ptr owns. Adding it again tells it
    // about a new parent once more, and it has to keep the context editor it has.
    panel.removeChildComponent (again.get());
    panel.addAndMakeVisible (*again);
    EXPECT_EQ (again->getContextEditor(), first);
}

TEST_F (SubChainViews, aRestoredBarWidthOutsideTheLimitsOrAZeroWidthEditorLaysOutWithinThem)
{
    struct Case
    {
        double restored;
        double expected;
    };

    // 5.0 and -3.0 are brought to the nearest limit. NaN has no nearest limit, as it compares
    // false with everything, and falls back to the 0.25 of a new sub-chain.
    for (auto c : {Case{5.0, 0.9}, Case{-3.0, 0.1}, Case{std::nan (""), 0.25}, Case{0.5, 0.5}})
    {
        SCOPED_TRACE (c.restored);
        sub->barwidth = c.restored;
        auto editor = openEditor (500);
        const double share = editor->getBar().getWidth() / 500.0;
        // 0.02 of 500 is 10 px, enough for the divider: at the upper limit the bar has about 500 -
        // 50 - 6 = 444, a share of 0.888.
        EXPECT_NEAR (share, c.expected, 0.02);
        EXPECT_GE (editor->getContextEditor()->getWidth(), 49);
        EXPECT_GE (editor->getBar().getWidth(), 49);
        EXPECT_TRUE (childrenOutsideParent (*editor).isEmpty());
    }

    // An editor without width stores nothing (no division by zero).
    sub->barwidth = 0.3;
    auto editor = openEditor (500);
    // Read after the editor opened, because its layout may already have rounded the stored share
    // to whole pixels.
    const double kept = sub->barwidth;
    editor->setSize (0, 300);
    // Resizes the bar inside an editor of width 0; a share worked out from that would be 0 / 0,
    // which is NaN.
    editor->getBar().setSize (0, 300);
    EXPECT_TRUE (std::isfinite (sub->barwidth));
    EXPECT_DOUBLE_EQ (sub->barwidth, kept);
}

TEST_F (SubChainViews, anEditorWithoutAManagerShowsNoContextEditorAndOutlivesItsSubChain)
{
    juce::Component plain;
    std::unique_ptr<MultiFXSubChainEditor> editor (
        dynamic_cast<MultiFXSubChainEditor*> (sub->createCustomEditor()));
    plain.addAndMakeVisible (*editor);
    editor->setBounds (0, 0, 300, 200);
    EXPECT_EQ (editor->getContextEditor(), nullptr);
    EXPECT_TRUE (editor->getBar().getBounds().isEmpty()) << "not laid out until a manager is found";

    // Moves the editor from the plain parent into the panel, where it can find a manager, before
    // the sub-chain is deleted.
    panel.addAndMakeVisible (*editor);
    paintAndClickAfter (*editor, [&] { sub.reset(); });
    // The new size triggers a layout with the sub-chain already gone, so there is no stored width
    // to read.
    editor->setSize (200, 200);
}
