/*
 * Drives the tiles of nesting elements with simulated mouse input and checks their layout,
 * selection, menus, drags and behaviour after the element is gone. The fixture builds an outer
 * chain, hangs a row for it on a panel, and the tests find a tile by its element, act on it
 * through the gesture and then read the chain or the bounds. Updates arrive through the message
 * queue, so the tile lookup pumps messages before it reads the children. A drag has to be released
 * and finished before the row is destroyed.
 */
#include "ChainViewTypes.h"
#include "NestedChainTypes.h"

#include "Orbolib/fx/MultiFXChainElemtGUI.h"
#include "Orbolib/fx/MultiFxChainUI.h"
#include "Orbolib/fx/SplitChainUI.h"
#include "Orbolib/fx/SubChainUI.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

/** The tiles a row shows, top to bottom. */
juce::Array<MultiFXChainElemtGUI*> tilesOf (MultiFxChainUI& row)
{
    // Pending messages are handled first, so that a list changed just before the call has its new
    // tiles by the time the children are collected. The returned pointers do not own the tiles and
    // should not be kept across a change to the chain.
    pumpMessages();
    return childrenOfType<MultiFXChainElemtGUI> (*row.getTileList().getListComp());
}

// An outer chain holding "before", a split with one effect per branch ("a1", "b1"), an empty
// split and a sub-chain with one nested effect ("n1"), shown by a row without a limit.
struct NestedTiles : ::testing::Test
{
    // The elements go in before the row is built, and in the order "before", split, empty, sub.
    // The tests rely on this order: "before" is tile 0 and the sub-chain lies below the split.
    NestedTiles()
    {
        // Comes before any element is made, because the elements below are created from their type
        // names.
        ensureNestingEffects();
        addNamed (chain, "TestCurve", "before");

        split = makeNesting<SplitChain> ("SplitChain");
        split->setName ("split");
        addNamed (split->getBranchA(), "TestCurve", "a1");
        addNamed (split->getBranchB(), "TestCurve", "b1");
        split->moveToList (&chain, -1, nullptr);

        empty = makeNesting<SplitChain> ("SplitChain");
        empty->setName ("empty");
        empty->moveToList (&chain, -1, nullptr);

        sub = makeNesting<MultiFXSubChain> ("MultiFxChain");
        sub->setName ("sub");
        addNamed (sub->getNestedChain(), "TestCurve", "n1");
        sub->moveToList (&chain, -1, nullptr);

        // The chain is given its panel before the row exists, so the row's constructor already
        // sees a chain with a panel.
        chain.panel = &panel;
        row = std::make_unique<MultiFxChainUI> (chain);
        row->setMaxHeight (-1);
        panel.addAndMakeVisible (*row);
        // The width of 400 is the base of the expected bounds in the layout test. The height is
        // the one the row chose for itself, so setting the bounds does not hide a wrong fit.
        row->setBounds (0, 0, 400, row->getHeight());
        pumpMessages();
    }

    // Ends a gesture that a failed assertion may have left half done, then removes the row while
    // the chain and the panel it uses still exist.
    ~NestedTiles() override
    {
        gesture.release();
        panel.finishDrags();
        row.reset();
    }

    // Finds the tile by element identity on each call, so a test gets the current tile even after
    // the list has been rebuilt. T must match the tile's real type, since the result of the cast
    // is dereferenced at once. An element without a tile throws, which the test framework reports
    // as a failure.
    template <class T> T& tileOf (MultiFXChainElement* e)
    {
        for (auto* t : tilesOf (*row))
            if (t->getElement() == e)
                return *dynamic_cast<T*> (t);
        throw std::runtime_error ("no tile");
    }

    SplitChainUI& splitTile() { return tileOf<SplitChainUI> (split); }
    SplitChainUI& emptyTile() { return tileOf<SplitChainUI> (empty); }
    SubChainUI& subTile() { return tileOf<SubChainUI> (sub); }

    // Declaration order matters: members are destroyed in reverse, so the gesture goes before the
    // panel it was built on, and the row before the chain.
    ChainViewPanel panel;
    MenuChain chain;
    // These three are plain observers for the tests; the fixture does not delete them.
    SplitChain* split = nullptr;
    SplitChain* empty = nullptr;
    MultiFXSubChain* sub = nullptr;
    std::unique_ptr<MultiFxChainUI> row;
    DesktopGesture gesture{panel};
};
} // namespace

// A header, a row title and a plain effect tile are each 24 high. A branch with one effect is
// therefore 24 + 24 = 48, and the split holding two such branches is 24 + 2 * 48 = 120.
TEST_F (NestedTiles, theTilesStackTheirRowsUnderTheConnectionListAndFitTheirHeight)
{
    struct Case
    {
        const char* what;
        // A function rather than a reference, so the lookup happens inside the loop, where a
        // failure is traced to its case.
        std::function<MultiFXChainElemtGUI&()> tile;
        int rows;
        int height;
    };

    const Case cases[] = {
        {"empty split: 24 + list + 2 x 24", [&]() -> MultiFXChainElemtGUI& { return emptyTile(); }, 2,
         24 + 48},
        {"split with one effect a branch", [&]() -> MultiFXChainElemtGUI& { return splitTile(); }, 2,
         24 + 2 * 48},
        {"sub-chain with one effect", [&]() -> MultiFXChainElemtGUI& { return subTile(); }, 1, 24 + 48},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& t = c.tile();
        const int list = t.getConnectionList().getHeight();
        // No modulation is connected in the fixture, so the list takes no space and the nested
        // rows start right below the header.
        EXPECT_EQ (list, 0);
        EXPECT_EQ (t.getHeight(), c.height + list);
        EXPECT_EQ (t.getWidth(), 400);
        EXPECT_TRUE (childrenOutsideParent (t).isEmpty()) << childrenOutsideParent (t).joinIntoString (", ");
    }

    auto& s = splitTile();
    // The rows are inset by 24 on the left and 48 on the right, which leaves 400 - 72 = 328. Row B
    // starts where row A ends, at 24 + 48 = 72.
    EXPECT_EQ (s.getRowA().getBounds(), R (24, 24, 400 - 72, 48));
    EXPECT_EQ (s.getRowB().getBounds(), R (24, 72, 400 - 72, 48));
    EXPECT_EQ (s.getSoloA().getBounds(), R (400 - 120, 0, 24, 24));
    EXPECT_EQ (s.getSoloB().getBounds(), R (400 - 96, 0, 24, 24));
    EXPECT_EQ (s.getModeSlider().getBounds(), R (400 - 72, 0, 24, 24));
    EXPECT_EQ (s.getRowA().getTitleButton().getButtonText(), "A");
    EXPECT_EQ (s.getRowB().getTitleButton().getButtonText(), "B");
    EXPECT_EQ (s.getRowA().getMaxHeight(), -1);
    EXPECT_EQ (subTile().getNestedRow().getBounds(), R (24, 24, 400 - 72, 48));

    // The outer row fits every tile: header + the tiles.
    int sum = 0;
    for (auto* t : tilesOf (*row))
        sum += t->getHeight();
    EXPECT_EQ (row->getHeight(), 24 + sum);
}

TEST_F (NestedTiles, anEffectAddedToBranchAGrowsTheTileAndTheRowsAndMovesRowBDown)
{
    // Positions are saved as numbers because the checks below are about differences: one more
    // effect is one more tile of 24, and that step has to show up at each level of nesting.
    const int tileBefore = splitTile().getHeight();
    const int rowBBefore = splitTile().getRowB().getY();
    const int outerBefore = row->getHeight();
    const int subBefore = subTile().getY();

    // Has to exist before the click, because the add button asks for the effect through a menu and
    // this object supplies the answer.
    RegistryMenuAnswer menu (panel);
    gesture.click (splitTile().getRowA().getAddButton(), {12, 12});
    pumpMessages();
    ASSERT_EQ (split->getBranchA().size(), 2);
    EXPECT_EQ (menu.shownWithLock, 0);
    EXPECT_EQ (panel.history.getUndoDescription(), "add FX");

    // The tile is looked up again instead of reusing one found before the effect was added.
    auto& s = splitTile();
    EXPECT_EQ (s.getRowA().getHeight(), 24 + 48);
    EXPECT_EQ (s.getHeight(), tileBefore + 24);
    EXPECT_EQ (s.getRowB().getY(), rowBBefore + 24);
    EXPECT_EQ (row->getHeight(), outerBefore + 24) << "the outer row grows as well";
    EXPECT_EQ (subTile().getY(), subBefore + 24) << "and re-stacks the tiles below";
}

TEST_F (NestedTiles, eventsInsideABranchRowStayThere)
{
    auto& s = splitTile();
    auto& innerB = *tilesOf (s.getRowB())[0];
    ASSERT_EQ (innerB.getElement()->getName(), "b1");
    // Starts from an empty selection, so that whatever is selected afterwards comes from the
    // clicks.
    chain.getSelection().deselectAll();

    // A click on a tile of branch B selects it there, not the split outside.
    gesture.click (innerB.getNameLabel(), {30, 12});
    pumpMessages();
    EXPECT_FALSE (chain.getSelection().isSelected (split));
    EXPECT_TRUE (split->getBranchB().getSelection().isSelected (innerB.getElement()));
    // The cast brings the split to the base type stored in the stack, so both sides compare as the
    // same kind of pointer.
    EXPECT_NE (panel.scene.getStack().getLast(), static_cast<ContextEditorSource*> (split))
        << "nor shows the split in the context editor";

    // A click on the split's own name selects the split.
    gesture.click (s.getNameLabel(), {30, 12});
    pumpMessages();
    EXPECT_TRUE (chain.getSelection().isSelected (split));

    // A right click inside a row builds the inner tile's menu only; on the tile's name its own.
    int menus = 0;
    juce::StringArray texts;
    // Takes the place of the real popup: it counts the menus, collects their texts and returns 0,
    // the result of a menu closed without a choice. The count runs on through the test, so a click
    // that also reached the outer tile would raise it by two.
    const ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (AudioItemComp::menuHook,
                                                                          [&] (juce::PopupMenu& m)
                                                                          {
                                                                              ++menus;
                                                                              for (auto& e : menuEntries (m))
                                                                                  texts.add (e.text);
                                                                              return 0;
                                                                          });
    gesture.click (tilesOf (s.getRowA())[0]->getNameLabel(), {30, 12}, right);
    pumpMessages();
    EXPECT_EQ (menus, 1);
    EXPECT_FALSE (texts.contains ("un-group subChain"));
    // The texts of the previous click are still in the list, so the check after this one covers
    // both inner menus.
    gesture.click (tilesOf (subTile().getNestedRow())[0]->getNameLabel(), {30, 12}, right);
    pumpMessages();
    EXPECT_EQ (menus, 2);
    EXPECT_FALSE (texts.contains ("un-group subChain")) << "not the sub-chain tile's own menu";

    // Cleared so that the entry found next can only come from the sub-chain tile's own menu, which
    // proves that the two negative checks above looked for a text that does exist.
    texts.clear();
    gesture.click (subTile().getNameLabel(), {30, 12}, right);
    EXPECT_EQ (menus, 3);
    EXPECT_TRUE (texts.contains ("un-group subChain"));
    texts.clear();
    gesture.click (s.getNameLabel(), {30, 12}, right);
    EXPECT_EQ (menus, 4);
    EXPECT_FALSE (texts.contains ("un-group subChain"));
}

TEST_F (NestedTiles, aDragStartedOnABranchTileCarriesThatElementOnly)
{
    auto& s = splitTile();
    auto& innerA = *tilesOf (s.getRowA())[0];
    // Press and movement are separate steps because the payload is inspected while the button is
    // still down.
    gesture.press (innerA.getNameLabel(), {30, 12});
    gesture.dragBy (0, 40);

    auto* payload = TallmarkTreeItemDragAndDropComponent::getInstance();
    EXPECT_EQ (payload->getNumDraggedObjects(), 1);
    EXPECT_EQ (payload->getFirstAudioItem(), innerA.getElement());
    gesture.release();
    panel.finishDrags();
}

// The button is checked together with the branch flag, so a click that changed one without the
// other would fail. Soloing A leaves B's flag alone.
TEST_F (NestedTiles, soloABTogglesItsBranchesFlag)
{
    auto& s = splitTile();
    auto& a = split->getBranchA();
    auto& b = split->getBranchB();

    gesture.click (s.getSoloA(), {12, 12});
    pumpMessages();
    EXPECT_TRUE (a.isSoloed());
    EXPECT_FALSE (b.isSoloed());
    EXPECT_TRUE (s.getSoloA().getToggleState());

    gesture.click (s.getSoloA(), {12, 12});
    pumpMessages();
    EXPECT_FALSE (a.isSoloed());
    EXPECT_FALSE (s.getSoloA().getToggleState());
}

TEST_F (NestedTiles, theSubChainTileDrawsItsBevelAndNoDropHighlight)
{
    auto& t = subTile();
    // The nested row's strip, from x 24 to the tile's right edge: 376 wide at a tile width of 400.
    // The checks allow one pixel of overhang on each side and a width two pixels short.
    const auto area =
        R (24, t.getConnectionList().getBottom(), t.getWidth() - 24, t.getNestedRow().getHeight());
    // Paints into a new image on each call, so the same lambda shows the tile at rest and again
    // during the drag.
    const auto overlay = [&]
    { return paintWith (t.getWidth(), t.getHeight(), [&] (juce::Graphics& g) { t.paintOverChildren (g); }); };

    const auto bevel = paintedBounds (overlay());
    EXPECT_FALSE (bevel.isEmpty());
    EXPECT_TRUE (area.expanded (1).contains (bevel)) << bevel.toString();
    EXPECT_GE (bevel.getWidth(), area.getWidth() - 2);

    // An element of the outer chain dragged over the tile's header.
    gesture.press (tilesOf (*row)[0]->getNameLabel(), {30, 12});
    gesture.dragTo (t, {200, 12}, 8);
    pumpMessages();
    // Without a drag in progress the comparison below would hold trivially, so the test stops here
    // if none started.
    ASSERT_TRUE (t.isDragging());
    EXPECT_EQ (paintedBounds (overlay()), bevel) << "a drag over it adds no highlight";
    gesture.release();
    panel.finishDrags();
}

TEST_F (NestedTiles, theElementDeletedUnderItsTileLeavesItHarmless)
{
    for (bool isSplit : {true, false})
    {
        SCOPED_TRACE (isSplit ? "split" : "sub-chain");
        // Owned by the test and not put in a chain, so it can be deleted at a chosen moment while
        // its tile lives on.
        std::unique_ptr<MultiFXChainElement> doomed;
        if (isSplit)
            doomed.reset (makeNesting<SplitChain> ("SplitChain"));
        else
            doomed.reset (makeNesting<MultiFXSubChain> ("MultiFxChain"));

        std::unique_ptr<juce::Component> tile (doomed->createComponent());
        ASSERT_NE (dynamic_cast<MultiFXChainElemtGUI*> (tile.get()), nullptr);
        EXPECT_EQ (isSplit, dynamic_cast<SplitChainUI*> (tile.get()) != nullptr);
        panel.addAndMakeVisible (*tile);
        // Placed below the fixture's row, whose header and tiles end at 24 + 24 + 120 + 72 + 72 =
        // 312, so the clicks land on this tile.
        tile->setBounds (0, 400, 300, tile->getHeight());
        pumpMessages();

        // The element dies in the first call; the second changes nothing more and repeats the
        // exercise with the right button, which takes the menu path.
        paintAndClickAfter (*tile, [&] { doomed.reset(); });
        paintAndClickAfter (
            *tile, [] {}, right);
        pumpMessages();
    }
}
