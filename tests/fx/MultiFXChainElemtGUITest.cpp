/*
 * Drives the tiles of an effect chain with clicks, drags, direct drops and menu results, then
 * reads back the order of the chain's elements, the name of the undo step and the count of changes
 * made without the lock. A fixture builds a chain of five elements, a list view on it and a panel
 * with the history and the context editor, so a test starts from the order A B C D E. The view
 * catches up with the chain through messages, so the queue is pumped between an edit and the next
 * look at a tile. Tiles and elements are found by their current index, which an edit or an undo
 * changes.
 */
#include "ChainViewTypes.h"

#include "Orbolib/fx/MultiFXChainElemtGUI.h"
#include "Orbolib/fx/MultiFXSubChain.h"
#include "Orbolib/gui/ContextModulationConnectionsListGUI.h"
#include "Orbolib/gui/ListComp.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

/** The panel of these tests, of the editor panel's usual size. */
struct ContextPanel : ChainViewPanel
{
    ContextPanel()
        : ChainViewPanel ({80, 80, 400, 300})
    {
    }
};

/** The tiles among the children, top to bottom. */
juce::Array<MultiFXChainElemtGUI*> tilesOf (const juce::Component& parent)
{
    return childrenOfType<MultiFXChainElemtGUI> (parent);
}

using CheckedChain = MenuChain;

// A chain of five elements "A" to "E", shown as tiles in a list view inside an editor panel with
// a history, a lock, a drag container and a context editor.
struct ChainTiles : ::testing::Test
{
    ChainTiles()
    {
        // Grouping and un-grouping need the sub-chain type in the manager. The manager is shared
        // by the whole process while this constructor runs for each test, hence the call that
        // registers once.
        MultiFXChainElemtentManager::getInstance()->registerOnce<MultiFXSubChain::Factory> ("util");

        // The elements join before the chain is given its panel. Tests that count changes set the
        // counters to zero just before the gesture, so none of this setup is counted.
        for (auto* n : {"A", "B", "C", "D", "E"})
            addNamed (chain, "TestCurve", n);

        other.setName ("other");
        addNamed (other, "TestCurve", "X");

        chain.panel = &panel;
        // The view is rebuilt at once, not by message, so that its height already covers the five
        // tiles when the bounds are set. Only the width of 300 is imposed from here.
        view.rebuild();
        panel.addAndMakeVisible (view);
        view.setBounds (0, 0, 300, view.getHeight());
    }

    // Also runs when a failed ASSERT leaves a test in the middle of a drag. The button is released
    // and the drag ended while the view, the chains and the panel still exist.
    ~ChainTiles() override
    {
        gesture.release();
        panel.finishDrags();
    }

    // Pending messages run first, so the index counts the tiles as the chain now stands. Call it
    // again after an edit instead of keeping the reference. An index past the end gives a null
    // pointer, which the assertion reports in a debug build.
    MultiFXChainElemtGUI& tile (int index)
    {
        pumpMessages();
        auto* t = tilesOf (view)[index];
        jassert (t != nullptr);
        return *t;
    }

    // Goes by the present place in the chain: once A has moved to the end, index 0 is B.
    MultiFXChainElement& element (int index) { return *chain.getTypedItems()[index]; }

    // Builds the payload of a drag without a mouse, so a test can drop at an exact point of a
    // tile. The history given here is the one the drop records its step in, and the empty
    // modifiers mean that no key is held.
    static TallmarkTreeItemDragAndDropComponent& dragOf (AudioItem& item, OrboHistory& history)
    {
        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->setHistory (&history);
        payload->setDragModifiers ({});
        payload->addDraggable (&item);
        return *payload;
    }

    // Names the step that the next undo would take back, so it must be read before a test calls
    // undo.
    juce::String lastTransaction() { return panel.history.getUndoDescription(); }

    // Members are destroyed from the last to the first: the gesture, which refers to the panel,
    // and the view, which refers to the chain, go before what they refer to, and the panel goes
    // last.
    ContextPanel panel;
    CheckedChain chain;
    MultiFXChain other{0};
    ListComp view{chain, ContentSizedComponent::vertical};
    DesktopGesture gesture{panel};
};
} // namespace

TEST_F (ChainTiles, aTileLaysOutIconNameArrowsAndDeleteInOneRow)
{
    auto& t = tile (0);
    ASSERT_EQ (t.getWidth(), 300);
    EXPECT_EQ (t.getHeight(), 24) << "no connections: one row";

    EXPECT_EQ (t.getMuteButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    // The name takes what the fixed columns leave: 300 - 24 for the icon - 24 for the arrows - 24
    // for delete = 228. The two arrows share one column, each 12 of the 24 high.
    EXPECT_EQ (t.getNameLabel().getBounds(), juce::Rectangle<int> (24, 0, 228, 24));
    EXPECT_EQ (t.getTopButton().getBounds(), juce::Rectangle<int> (252, 0, 24, 12));
    EXPECT_EQ (t.getBottomButton().getBounds(), juce::Rectangle<int> (252, 12, 24, 12));
    EXPECT_EQ (t.getDeleteButton().getBounds(), juce::Rectangle<int> (276, 0, 24, 24));
    EXPECT_TRUE (t.getSoloButton().getBounds().isEmpty());
    // Without connections the list has no height, but it already lies under the row with the
    // name's left edge and width, so it can grow downwards from y = 24.
    EXPECT_EQ (t.getConnectionList().getBounds(), juce::Rectangle<int> (24, 24, 228, 0));
    EXPECT_TRUE (childrenOutsideParent (t).isEmpty());
    EXPECT_TRUE (overlappingChildren (t).isEmpty());

    EXPECT_EQ (t.getMuteButton().getIcon(), element (0).getIconName());
    EXPECT_EQ (t.getTopButton().getIcon(), "top");
    EXPECT_EQ (t.getBottomButton().getIcon(), "bottom");

    // The tile's fill and outline in the accent colour.
    const auto image = snapshot (t);
    const auto accent = look().accentColour;
    // The point is on the top edge, halfway across, so it meets the outline and not the fill below
    // it.
    EXPECT_TRUE (isNear (colourAt (image, {150, 0}), accent, 40)) << "the outline";
}

TEST_F (ChainTiles, theArrowsMoveOnePlaceAndWrapRoundInOneStepUnderTheLock)
{
    struct Case
    {
        int index;
        bool down;
        const char* order;
    };

    // Wrapping moves one element and shifts the other four; the two ends are not swapped. E sent
    // down from index 4 gives E A B C D, where a swap would give E B C D A.
    const Case cases[] = {
        {4, true, "E A B C D"},  // the last one's bottom arrow: to the top
        {0, false, "B C D E A"}, // the first one's top arrow: to the bottom
        {1, true, "A C B D E"},
        {2, false, "A C B D E"},
    };

    for (const auto& c : cases)
    {
        chain.changes = chain.unlockedChanges = 0;
        auto& t = tile (c.index);
        auto& button = c.down ? t.getBottomButton() : t.getTopButton();
        gesture.click (button, button.getLocalBounds().getCentre());
        pumpMessages();

        EXPECT_EQ (itemNames (chain), c.order) << c.index << (c.down ? " down" : " up");
        EXPECT_EQ (lastTransaction(), "move fx");
        // A count above zero shows that the chain did notice the move; without it, zero unlocked
        // changes would also hold if nothing had been counted.
        EXPECT_GT (chain.changes, 0);
        EXPECT_EQ (chain.unlockedChanges, 0);

        // The undo is also what lets the next case read its index against A B C D E.
        panel.history.undo();
        pumpMessages();
        EXPECT_EQ (itemNames (chain), "A B C D E") << "one undo restores";
    }
}

TEST_F (ChainTiles, inAOneElementChainTheArrowsChangeNothing)
{
    CheckedChain single;
    addNamed (single, "TestCurve", "solo");
    // The element makes its own tile and the test owns it. The pointer is declared after the
    // chain, so the tile is destroyed before its element.
    std::unique_ptr<juce::Component> own (single.getTypedItems()[0]->createComponent());
    auto* singleTile = dynamic_cast<MultiFXChainElemtGUI*> (own.get());
    ASSERT_NE (singleTile, nullptr);
    panel.addAndMakeVisible (*singleTile);
    singleTile->setBounds (0, 200, 300, 24);

    for (auto* button : {&singleTile->getTopButton(), &singleTile->getBottomButton()})
    {
        gesture.click (*button, button->getLocalBounds().getCentre());
        EXPECT_EQ (itemNames (single), "solo");
        // With one element both directions wrap to the index it already has, and such a move must
        // not leave a step in the history.
        EXPECT_FALSE (panel.history.canUndo());
    }
}

TEST_F (ChainTiles, dropsLandWhereTheTargetIndexRuleSays)
{
    struct Case
    {
        const char* what;
        bool fromOther;
        int dragged;
        int onto;
        bool lowerHalf;
        const char* order;
        bool recorded;
    };

    // Within one chain, a lower half means the gap after the tile, and taking the dragged element
    // out moves the later gaps up by one. B on the lower half of C aims at gap 3 and ends at index
    // 2; on the upper half it aims at gap 2 and ends at index 1, where it was, so nothing is
    // recorded.
    const Case cases[] = {
        {"same chain, upper half of the next tile", false, 1, 2, false, "A B C D E", false},
        {"same chain, lower half of the next tile", false, 1, 2, true, "A C B D E", true},
        {"same chain, downwards onto a lower half", false, 0, 2, true, "B C A D E", true},
        {"same chain, upwards onto an upper half", false, 3, 1, false, "A D B C E", true},
        {"other chain, lower half of the last tile: before it", true, 0, 4, true, "A B C D X E", true},
        {"other chain, upper half of the first tile", true, 0, 0, false, "X A B C D E", true},
        {"onto its own tile", false, 2, 2, true, "A B C D E", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        chain.changes = chain.unlockedChanges = 0;
        auto& dragged = c.fromOther ? *other.getTypedItems()[c.dragged] : element (c.dragged);
        auto& target = tile (c.onto);

        // A tile is 24 high with its middle at 12, so y = 20 is in the lower half and y = 4 in the
        // upper.
        target.payloadDropped (10, c.lowerHalf ? 20 : 4, dragOf (dragged, panel.history));
        pumpMessages();

        EXPECT_EQ (itemNames (chain), c.order);
        EXPECT_EQ (panel.history.canUndo(), c.recorded);
        EXPECT_EQ (chain.unlockedChanges, 0);

        if (c.recorded)
        {
            EXPECT_EQ (lastTransaction(), "move item");
            panel.history.undo();
            pumpMessages();
            // One undo has to restore both lists, also when the element came from the other chain.
            EXPECT_EQ (itemNames (chain), "A B C D E");
            EXPECT_EQ (itemNames (other), "X");
        }
        // Undone steps could still be redone, and a leftover step would make canUndo true in the
        // next case, so each case starts with an empty history.
        panel.history.clearUndoHistory();
    }
}

TEST_F (ChainTiles, groupingPutsTheSelectionInListOrderIntoANewSubChainAtTheClickedIndex)
{
    auto& selection = chain.getSelection();
    // Selected out of order on purpose: the nested order B C E must come from the places in the
    // chain, not from the order of selection E B C.
    for (int i : {4, 1, 2})
        selection.addToSelection (&element (i));

    chain.changes = chain.unlockedChanges = 0;
    // The hook answers the menu with the grouping entry in place of a user, so the right-click
    // below runs through to the edit.
    const ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
        AudioItemComp::menuHook, [] (juce::PopupMenu&) { return (int)MultiFXChainElemtGUI::groupId; });

    // A right-click on a selected tile keeps the selection.
    auto& t = tile (1);
    gesture.click (t, {100, 8}, right);
    pumpMessages();

    // Five elements less the three grouped ones, plus the new sub-chain, leave three.
    ASSERT_EQ (chain.size(), 3);
    EXPECT_EQ (element (0).getName(), "A");
    auto* sub = dynamic_cast<MultiFXSubChain*> (&element (1));
    ASSERT_NE (sub, nullptr) << "the new sub-chain sits at the clicked index";
    EXPECT_EQ (element (2).getName(), "D");
    EXPECT_EQ (itemNames (sub->getNestedChain()), "B C E");
    EXPECT_EQ (lastTransaction(), "group selection into subChain");
    EXPECT_EQ (chain.unlockedChanges, 0);

    panel.history.undo();
    pumpMessages();
    EXPECT_EQ (itemNames (chain), "A B C D E") << "one undo restores the chain";
}

TEST_F (ChainTiles, ungroupingPutsTheNestedElementsInPlaceOfTheSubChain)
{
    // A B, then a sub-chain of P Q R at index 2, then C D E.
    auto* sub = dynamic_cast<MultiFXSubChain*> (
        MultiFXChainElemtentManager::getInstance()->registerOnce<MultiFXSubChain::Factory> ("util")->create (
            nullptr));
    ASSERT_NE (sub, nullptr);
    sub->setName ("sub");
    for (auto* n : {"P", "Q", "R"})
        addNamed (sub->getNestedChain(), "TestCurve", n);
    // The sub-chain joins with no history, so the only step to undo later is the un-grouping
    // itself.
    sub->moveToList (&chain, 2, nullptr);

    juce::PopupMenu menu;
    tile (2).addContextMenuItems (menu, 0);
    EXPECT_EQ (menuEntryWithId (menu, MultiFXChainElemtGUI::ungroupId).text, "un-group subChain");

    chain.changes = chain.unlockedChanges = 0;
    tile (2).contextMenuResult (MultiFXChainElemtGUI::ungroupId);
    pumpMessages();

    EXPECT_EQ (itemNames (chain), "A B P Q R C D E");
    EXPECT_EQ (lastTransaction(), "un-group subChain");
    EXPECT_EQ (chain.unlockedChanges, 0);

    panel.history.undo();
    pumpMessages();
    EXPECT_EQ (itemNames (chain), "A B sub C D E");
    // The pointer from before the un-grouping is used again, so the undo must bring back the same
    // sub-chain object with its nested elements in it, not a copy.
    EXPECT_EQ (itemNames (sub->getNestedChain()), "P Q R");
}

// The kit's entries are shifted by the menu offset, so remove appears as 1001 and cannot clash
// with the tile's own entries 1 and 2. Literal numbers are used here so that a changed id shows
// up.
TEST_F (ChainTiles, theMenuOffersTheKitsEntriesAtTheOffsetAndTheGroupingEntries)
{
    auto entriesOf = [this] (int index)
    {
        juce::PopupMenu menu;
        tile (index).addContextMenuItems (menu, 0);
        return menu;
    };

    {
        const auto menu = entriesOf (0);
        EXPECT_TRUE (menuEntryWithId (menu, 1001).enabled);
        EXPECT_EQ (menuEntryWithId (menu, 1001).text, "remove");
        EXPECT_EQ (menuEntryWithId (menu, 1004).text, "duplicate");
        EXPECT_EQ (menuEntryWithId (menu, 1005).text, "before");
        EXPECT_EQ (menuEntryWithId (menu, 1006).text, "after");
        EXPECT_EQ (menuEntryWithId (menu, 1).text, "group selection into subChain");
        // An entry that is not in the menu comes back with id 0, which a real entry of a JUCE
        // popup menu must not use.
        EXPECT_EQ (menuEntryWithId (menu, 2).id, 0) << "only a sub-chain offers un-grouping";
    }

    element (1).getLockedParameter().setValue (1.0);
    EXPECT_EQ (menuEntryWithId (entriesOf (1), 1001).id, 0) << "a locked element has no remove";

    // The chain holds exactly five elements, so one removal would fall below the minimum. The
    // entry is then greyed out but still listed, whereas a locked element loses it altogether.
    chain.setMinimumItemCount (5);
    EXPECT_FALSE (menuEntryWithId (entriesOf (0), 1001).enabled) << "at the minimum count";
}

TEST_F (ChainTiles, insertingShowsTheEffectMenuOutsideTheLockAndInsertsUnderIt)
{
    for (const bool after : {false, true})
    {
        chain.changes = chain.unlockedChanges = 0;
        // Menus are counted apart from changes because a menu stays open as long as the user
        // likes, and a lock held for that time would keep the audio thread from rendering.
        chain.menusShown = chain.menusWithLock = 0;

        tile (2).contextMenuResult (MultiFXChainElemtGUI::menuOffset +
                                    (after ? AudioItemComp::insertAfterId : AudioItemComp::insertBeforeId));
        pumpMessages();

        // The target is C at index 2: inserting before it gives index 2 to the new element,
        // inserting after it gives index 3.
        EXPECT_EQ (itemNames (chain), after ? "A B C new D E" : "A B new C D E");
        EXPECT_EQ (chain.menusShown, 1);
        EXPECT_EQ (chain.menusWithLock, 0) << "free while the menu runs";
        EXPECT_GT (chain.changes, 0);
        EXPECT_EQ (chain.unlockedChanges, 0);
        EXPECT_EQ (lastTransaction(), "insert item");

        panel.history.undo();
        pumpMessages();
        EXPECT_EQ (itemNames (chain), "A B C D E");
    }

    // Remove and duplicate go through the kit, under the lock as well.
    chain.changes = chain.unlockedChanges = 0;
    // There is no undo between these two edits. The copy goes to the end of the chain, not next to
    // A, so index 1 is still B when the removal runs, and the counters cover both edits.
    tile (0).contextMenuResult (MultiFXChainElemtGUI::menuOffset + AudioItemComp::duplicateId);
    pumpMessages();
    EXPECT_EQ (itemNames (chain), "A B C D E A copy");
    tile (1).contextMenuResult (MultiFXChainElemtGUI::menuOffset + AudioItemComp::removeId);
    pumpMessages();
    EXPECT_EQ (itemNames (chain), "A C D E A copy");
    EXPECT_EQ (chain.unlockedChanges, 0);
}

TEST_F (ChainTiles, aNonVoiceEffectInAVoiceChainIsVeiledAndCannotBeMuted)
{
    // The flag 1 makes a voice chain and 0 an ordinary one. The same effect is put in both, so the
    // veil must depend on the chain as well as on the effect.
    MultiFXChain voiceChain (1);
    MultiFXChain plainChain (0);
    auto* inVoice = addNamed (voiceChain, "TestPlain", "plain");
    auto* inPlain = addNamed (plainChain, "TestPlain", "plain");
    auto* capable = addNamed (voiceChain, "TestCurve", "capable");

    struct Case
    {
        MultiFXChainElement* element;
        bool veiled;
    };

    for (const auto& c : {Case{inVoice, true}, Case{inPlain, false}, Case{capable, false}})
    {
        MultiFXChainElemtGUI t (*c.element);
        panel.addAndMakeVisible (t);
        t.setBounds (0, 200, 300, 24);

        EXPECT_EQ (t.isVeiled(), c.veiled);
        EXPECT_EQ (t.getMuteButton().isEnabled(), !c.veiled);

        // Over the name, off the text: the tile's accent fill, under the veil when veiled.
        const auto fill = juce::Colours::transparentBlack.overlaidWith (look().accentColour.withAlpha (0.5f));
        // The tile is painted on a transparent ground, so opacity counts too: the fill alone has
        // 0.5, and with the veil over it 1 - 0.5 x 0.25 = 0.875.
        const auto expected = c.veiled ? fill.overlaidWith (look().darkColour.withAlpha (0.75f)) : fill;
        const auto pixel = colourAt (paintComponent (t), {30, 2});
        EXPECT_TRUE (isNear (pixel, expected))
            << pixel.toDisplayString (true) << " " << expected.toDisplayString (true);
    }
}

TEST_F (ChainTiles, theTileFollowsItsConnectionsAsTheyAreMadeRemovedAndRestored)
{
    ModulationRig rig;
    auto& e = static_cast<CurveElement&> (element (0));
    static_cast<ModulationInfo&> (chain).setFrom (rig.context);

    EXPECT_EQ (tile (0).getHeight(), 24);

    // Nothing but the connection itself tells the element.
    auto* connection = rig.connect (*e.gain, {0.5}, 0.5);
    ASSERT_NE (connection, nullptr);
    pumpMessages();

    auto& t = tile (0);
    // Kept to compare with the height after the undo. The tile itself is looked up afresh after
    // each later edit.
    const int listHeight = t.getConnectionList().getHeight();
    EXPECT_GT (listHeight, 0);
    EXPECT_EQ (t.getHeight(), 24 + listHeight);
    EXPECT_EQ (t.getConnectionList().getY(), 24);
    EXPECT_EQ (t.getConnectionList().getNumRows(), 1);
    EXPECT_EQ (tile (1).getY(), t.getBottom()) << "the list view stacks the tiles again";

    // The removal is given only the history, so the transaction is opened here, and the undo below
    // takes back just this removal.
    panel.history.beginNewTransaction ("remove modulation");
    connection->removeToTrash (&panel.history);
    pumpMessages();
    EXPECT_EQ (tile (0).getConnectionList().getNumRows(), 0);
    EXPECT_EQ (tile (0).getHeight(), 24) << "a lost connection shrinks the tile again";

    panel.history.undo();
    pumpMessages();
    EXPECT_EQ (tile (0).getConnectionList().getNumRows(), 1);
    EXPECT_EQ (tile (0).getHeight(), 24 + listHeight) << "and its undo grows it";
}

TEST_F (ChainTiles, anotherElementsConnectionLeavesTheSelectedElementInTheContextEditorAsItIs)
{
    ModulationRig rig;
    static_cast<ModulationInfo&> (chain).setFrom (rig.context);

    gesture.click (tile (3).getNameLabel(), {40, 12});
    pumpMessages();
    ASSERT_EQ (panel.shown(), static_cast<ContextEditorSource*> (&element (3)));

    // The user goes on to edit something else; a connection of element 0 must not take the
    // context editor back to the selected element 3.
    panel.scene.push (&element (1));
    ChangeCounter selectedMessages (element (3));
    ChangeCounter connectedMessages (element (0));
    ASSERT_NE (rig.connect (*static_cast<CurveElement&> (element (0)).gain, {0.5}, 0.5), nullptr);
    pumpMessages();

    // One message shows that the connection was announced at all, which gives the zero for the
    // selected element its meaning.
    EXPECT_EQ (connectedMessages.take(), 1);
    EXPECT_EQ (selectedMessages.take(), 0);
    EXPECT_EQ (panel.shown(), static_cast<ContextEditorSource*> (&element (1)));
}

TEST_F (ChainTiles, aClickOnTheNameShowsTheElementInTheContextEditor)
{
    auto& t = tile (3);
    gesture.click (t.getNameLabel(), {40, 12});
    pumpMessages();
    EXPECT_EQ (panel.shown(), static_cast<ContextEditorSource*> (&element (3)));

    // A change of the selected element keeps it shown there.
    panel.scene.push (&element (0));
    element (3).sendChangeMessage();
    pumpMessages();
    EXPECT_EQ (panel.shown(), static_cast<ContextEditorSource*> (&element (3)));
}

TEST_F (ChainTiles, aTileWhoseElementIsDeletedDrawsNothingAndIgnoresClicks)
{
    auto* doomed = addNamed (other, "TestCurve", "doomed");
    MultiFXChainElemtGUI t (*doomed);
    panel.addAndMakeVisible (t);
    t.setBounds (0, 200, 300, 24);

    paintAndClickAfter (t,
                        [&]
                        {
                            // The element leaves its chain before it is deleted, so the list is
                            // not left with a pointer to freed memory. The tile gets no such
                            // notice and has to find out by itself.
                            doomed->moveToList (nullptr, -1, nullptr);
                            delete doomed;
                        });

    EXPECT_TRUE (paintedBounds (snapshot (t)).isEmpty());

    // The name's click reaches no deleted element, and the buttons and menu do nothing.
    gesture.click (t.getNameLabel(), {40, 12});
    gesture.click (t.getTopButton(), {4, 4});
    t.contextMenuResult (MultiFXChainElemtGUI::groupId);
    pumpMessages();
    // Nothing was shown before in this test, so null means that the click on the name did not
    // reach the context editor.
    EXPECT_EQ (panel.shown(), nullptr);
    EXPECT_EQ (itemNames (other), "X");
}

TEST_F (ChainTiles, aTileDraggedOntoTheLowerHalfOfAnotherLandsAfterIt)
{
    chain.changes = chain.unlockedChanges = 0;
    // Both references are taken before the press and are not used after the release, when the drop
    // has changed the order of the chain.
    auto& from = tile (0);
    auto& onto = tile (3);

    gesture.press (from, {150, 12});
    gesture.dragBy (0, 10);
    gesture.dragTo (onto, {150, 20});
    pumpMessages();
    // Checked while the button is still held, since interest belongs to a drag in progress.
    EXPECT_TRUE (onto.isInterested());
    gesture.release();
    panel.finishDrags();
    pumpMessages();

    // A leaves index 0 for the gap after D, which is gap 4. Taking A out moves that gap to 3, so A
    // ends between D and E.
    EXPECT_EQ (itemNames (chain), "B C D A E");
    EXPECT_EQ (lastTransaction(), "move item");
    EXPECT_EQ (chain.unlockedChanges, 0);

    panel.history.undo();
    pumpMessages();
    EXPECT_EQ (itemNames (chain), "A B C D E");
}
