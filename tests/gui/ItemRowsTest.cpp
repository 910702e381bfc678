/*
 * Drives item rows with synthetic clicks, drags and keys, and checks what they do to the
 * selection, the item list, the undo history and the processing lock. A fixture puts five named
 * items in a list, shows them in a list view inside an editor panel, and aims one gesture object
 * at that panel. Input goes in through the gesture, menu answers come from a hook in place of a
 * real popup, and results are read back as joined name strings or change counters. View updates
 * arrive through the message queue, so tests pump messages before they look at rows again.
 * Table-driven tests reuse one fixture for all their cases, so each turn resets or undoes the
 * state the next one relies on.
 */
#include "DragTestWindow.h"
#include "ItemTestPanel.h"

#include "Orbolib/core/ContextEditorManager.h"
#include "Orbolib/core/ContextEditorManagerScene.h"
#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/gui/AudioItemClientDropdown.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ListComp.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;

// Gives the look's accent colour at a chosen opacity, so that the fill checks follow the look
// instead of a fixed colour.
juce::Colour accent (float alpha)
{
    return BriskoLook::getInstance()->accentColour.withAlpha (alpha);
}

/** An editor panel that also leads its children to a context-editor manager. */
class ContextPanel : public ItemPanel, public ContextEditorManager::Source
{
public:
    // The scene becomes current only in the constructor body, when both members below exist.
    ContextPanel() { manager.setCurrentScene (&scene); }
    ContextEditorManager* getContextEditorManager() override { return &manager; }

    // Must stay declared before the scene, whose initialiser takes it; the scene is then also
    // destroyed first.
    ContextEditorManager manager;
    ContextEditorManagerScene scene{manager};
};

// Item rows in a list view inside an editor panel with a history, a lock and a drag container.
struct ItemRows : ::testing::Test
{
    // Fills the list before the view is built, so that one rebuild makes a row for each item. Each
    // pointer is also kept in items, which lets a test reach an item by its starting index even
    // after the list's order has changed.
    ItemRows()
    {
        // Set before the first item goes in, since the list asks its panel about the lock when it
        // changes.
        list.panel = &panel;
        for (auto* n : {"a", "b", "c", "d", "e"})
            items.add (addAudioItem (list, n));
        // Zeroed after the list is filled, so that the counters cover only what a test does
        // itself.
        list.changes = list.unlockedChanges = 0;

        view.rebuild();
        panel.addAndMakeVisible (view);
        // The height is the one rebuild() arrived at; only the width is fixed. The button bounds
        // and click positions in the tests count on these 300 pixels.
        view.setBounds (0, 0, 300, view.getHeight());
    }

    // Lets go of the mouse and waits for a running drag while the panel, list and rows still
    // exist, because the members are destroyed only after this body. A test that stops early at an
    // ASSERT in mid-drag is ended the same way.
    ~ItemRows() override
    {
        gesture.release();
        panel.finishDrags();
    }

    // Looks the row up anew on each call, sorted by position, because a rebuild can replace the
    // row components. Don't hold the reference across a rebuild, and pass only the index of an
    // existing row: the pointer is dereferenced unchecked.
    AudioItemComp& row (int index) { return *itemRowsOf (view)[index]; }

    /** A click on the row's name, which the row handles as its own. */
    void clickRow (int index, juce::ModifierKeys mods = left)
    {
        // With a row 300 wide and 24 high, x = 150 falls in the name label (48 to 275) and y = 12
        // is half-way down, clear of the mute, solo and delete buttons.
        gesture.click (row (index), {150, 12}, mods);
    }

    /** Keeps only the first n items. */
    void keepItems (int n)
    {
        // Takes items off the end without a history, so no undo step is left behind. With five
        // items and n = 3, e goes first and then d. n must not be above the current count, or the
        // resize below would pad items with null pointers.
        while (list.size() > n)
        {
            auto* last = list.getLastItem();
            last->moveToList (nullptr, -1, nullptr);
            DeferredDeleter::deleteWhenUnused (last);
        }
        // Cut to the same length, so that a later loop over items meets no pointer to a removed
        // one.
        items.resize (n);
        pumpMessages();
    }

    // The order of these members matters: the view refers to the list and the gesture to the
    // panel, so each is declared after what it uses and destroyed before it.
    ContextPanel panel;
    LockCheckingList list;
    juce::Array<TestAudioItem*> items;
    ListComp view{list, ContentSizedComponent::vertical};
    DesktopGesture gesture{panel};
};
} // namespace

// Checks a row's wiring and layout: the item and reader it was given, how it follows a new name,
// and where its parts sit at the fixture's width.
TEST_F (ItemRows, theRowIsTheKitsRowAndFollowsTheItemsName)
{
    ASSERT_EQ (itemRowsOf (view).size(), 5);
    EXPECT_EQ (row (0).getName(), "a");
    EXPECT_EQ (row (0).getAudioItem(), items[0]);
    EXPECT_EQ (row (0).getReader(), &list) << "a row in a list view takes its reader";

    items[0]->setName ("kick");
    // The new name is looked for only once pending messages have run.
    pumpMessages();
    EXPECT_EQ (row (0).getName(), "kick");
    EXPECT_EQ (row (0).getNameLabel().getText(), "kick");

    // mute, solo, name, delete from left to right, inside the row and apart
    EXPECT_EQ (row (0).getMuteButton().getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (row (0).getSoloButton().getBounds(), juce::Rectangle<int> (24, 0, 24, 24));
    // The label takes what the three 24-pixel buttons leave: 300 - 3 * 24 = 228, from x = 48 up to
    // the delete button at 276.
    EXPECT_EQ (row (0).getNameLabel().getBounds(), juce::Rectangle<int> (48, 0, 228, 24));
    EXPECT_EQ (row (0).getDeleteButton().getBounds(), juce::Rectangle<int> (276, 0, 24, 24));
    EXPECT_TRUE (childrenOutsideParent (row (0)).isEmpty());
    EXPECT_TRUE (overlappingChildren (row (0)).isEmpty());
    // The two drop zones halve the 24-pixel height, 0 to 11 and 12 to 23, so that no point of the
    // row lies in both or in neither.
    EXPECT_EQ (row (0).getDropBeforeZone().area, juce::Rectangle<int> (0, 0, row (0).getWidth(), 12));
    EXPECT_EQ (row (0).getDropAfterZone().area, juce::Rectangle<int> (0, 12, row (0).getWidth(), 12));
}

TEST_F (ItemRows, shiftClickSelectsTheRangeWithTheClickedRowLastAndTheFillShowsIt)
{
    // This plain click sets the anchor, b. The shift click on e then selects all between them,
    // with e last in selection order.
    clickRow (1);
    clickRow (4, left | shift);
    EXPECT_EQ (selectedNames (list), "b c d e");

    pumpMessages();
    const auto image = snapshot (view);
    const juce::Point<int> free (52, 2); // inside the row, off its children's faces
    EXPECT_EQ (colourAt (image, free).getAlpha(), 0) << "an unselected row is not filled";
    // Rows are 24 pixels high, so the probe at y = 2 moves to 26, 50 and 74 for b, c and d, and to
    // 98 for e below. The tolerance of 8 leaves room for rounding when colours are blended.
    for (int i : {1, 2, 3})
        EXPECT_TRUE (isNear (colourAt (image, free + juce::Point<int> (0, 24 * i)), accent (0.25f), 8)) << i;
    EXPECT_TRUE (isNear (colourAt (image, free + juce::Point<int> (0, 96)), accent (0.5f), 8))
        << "the last selected row is filled stronger";
}

// A press on a selected row could start either a ctrl click or a drag, so the row can't settle the
// selection until the button comes up. Both outcomes are played from the same selection, b and d.
TEST_F (ItemRows, ctrlOnASelectedRowDeselectsAtMouseUpWhileADragFromItKeepsTheSelection)
{
    clickRow (1);
    clickRow (3, left | ctrl);
    ASSERT_EQ (selectedNames (list), "b d");

    gesture.press (row (3), {150, 12}, left | ctrl);
    EXPECT_EQ (selectedNames (list), "b d") << "settled at mouse-up";
    gesture.release();
    EXPECT_EQ (selectedNames (list), "b");

    // Adds d again, since the click above took it out and the drag must start from a selected row.
    clickRow (3, left | ctrl);
    gesture.press (row (3), {150, 12}, left | ctrl);
    // 60 pixels is far beyond what a click may wander, so the release ends a drag and the pending
    // deselection must not happen.
    gesture.dragBy (0, 60);
    gesture.release();
    panel.finishDrags();
    EXPECT_EQ (selectedNames (list), "b d") << "a drag leaves the selection";
}

TEST_F (ItemRows, aRightClickKeepsAMultipleSelectionAndShowsTheMenuWithTheLockFree)
{
    clickRow (1);
    clickRow (2, left | shift);
    bool lockFreeWhileShown = false;
    // Counts the hook's calls: without it, a menu that never opened would look the same as one
    // that was dismissed.
    int shown = 0;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (AudioItemComp::menuHook,
                                                                    [&] (juce::PopupMenu&)
                                                                    {
                                                                        ++shown;
                                                                        // Asked inside the hook because that is the moment
                                                                        // the menu would be open. A lock held here would be
                                                                        // held for as long as the user looks at the menu.
                                                                        lockFreeWhileShown =
                                                                            !panel.isLockHeldElsewhere();
                                                                        // Zero is the result JUCE gives for a popup closed
                                                                        // without a choice.
                                                                        return 0;
                                                                    });

    gesture.click (row (1), {150, 12}, right);
    EXPECT_EQ (shown, 1);
    EXPECT_TRUE (lockFreeWhileShown);
    // The selection was b c before the click. A right click on b keeps both items but moves b to
    // the end, giving c b.
    EXPECT_EQ (selectedNames (list), "c b") << "kept, the clicked row last";
    EXPECT_EQ (itemNames (list), "a b c d e") << "a dismissed menu does nothing";
}

// Each case starts from one selected row or none, sends a single key, and checks both the new
// selection and whether the row claimed the key. An unclaimed key is left for the parents to
// handle.
TEST_F (ItemRows, arrowKeysMoveTheSelectionWithWrapAround)
{
    struct Case
    {
        const char* name;
        int selectedBefore; // −1: none
        int keyCode;
        juce::ModifierKeys mods;
        bool handled;
        const char* selectedAfter;
    };
    // With five rows the step wraps at both ends: up from 0 gives 4 (e), and down from 4 gives 0
    // (a). With shift the old row stays selected and the new one is added behind it, so c becomes
    // c d.
    const Case cases[] = {
        {"nothing selected", -1, juce::KeyPress::downKey, {}, false, ""},
        {"up on the first", 0, juce::KeyPress::upKey, {}, true, "e"},
        {"down on the last", 4, juce::KeyPress::downKey, {}, true, "a"},
        {"down", 2, juce::KeyPress::downKey, {}, true, "d"},
        {"shift down adds", 2, juce::KeyPress::downKey, shift, true, "c d"},
        {"another key", 2, juce::KeyPress::leftKey, {}, false, "c"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.getSelection().deselectAll();
        if (c.selectedBefore >= 0)
            list.getSelection().selectOnly (items[c.selectedBefore]);
        pumpMessages();

        // With nothing selected, -1 is raised to 0 and the key goes to the first row, which must
        // then leave it unhandled.
        auto& focused = row (juce::jmax (0, c.selectedBefore));
        EXPECT_EQ (gesture.key (focused, juce::KeyPress (c.keyCode, c.mods, 0)), c.handled);
        EXPECT_EQ (selectedNames (list), c.selectedAfter);
    }
}

TEST_F (ItemRows, theArrowKeysGoOnFromTheLastSelectedRowAfterARangeOrAToggle)
{
    struct Case
    {
        const char* name;
        int first, second;
        juce::ModifierKeys mods;
        const char* selectedAfterDown;
    };
    // In each case the row clicked second ends up last in the selection, and down moves on from
    // there. A range from d back to b has b last and so goes to c, although d is the lowest
    // selected row.
    const Case cases[] = {
        {"shift range b to d", 1, 3, left | shift, "e"},
        {"shift range d back to b", 3, 1, left | shift, "c"},
        {"ctrl adds d to a", 0, 3, left | ctrl, "e"},
        {"ctrl adds a to d", 3, 0, left | ctrl, "b"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this the previous case's selection would still count when the next range or
        // toggle is made.
        list.getSelection().deselectAll();
        pumpMessages();

        clickRow (c.first);
        clickRow (c.second, c.mods);
        pumpMessages();

        // The key reaches the first clicked row, where focus stays when the window has none to
        // give: it still goes on from the last selected.
        gesture.key (row (c.first), juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (selectedNames (list), juce::String (c.selectedAfterDown));
    }
}

// The mute button acts on the whole selection if its row is part of it, and otherwise on its own
// row alone. One undo must take back all the mutes together.
TEST_F (ItemRows, mutingASelectedRowMutesTheSelectionInOneUndoStep)
{
    struct Case
    {
        const char* name;
        juce::Array<int> selected;
        int clicked;
        const char* muted;
    };
    // In the second case a and c are selected but b is clicked, so only b may become muted.
    const Case cases[] = {
        {"one of three selected", {0, 1, 2}, 1, "a b c"},
        {"an unselected row", {0, 2}, 1, "b"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.getSelection().deselectAll();
        // Selected directly through the list, so that no click on a row comes before the one under
        // test.
        for (int i : c.selected)
            list.getSelection().addToSelection (items[i]);
        pumpMessages();

        gesture.click (row (c.clicked).getMuteButton(), {12, 12});

        juce::StringArray muted;
        for (auto* item : items)
            if (item->isMuted())
                muted.add (item->getName());
        EXPECT_EQ (muted.joinIntoString (" "), c.muted);
        EXPECT_EQ (panel.history.getUndoDescription(), "toggle mute");

        // Also brings the items back to unmuted, which the next case starts from.
        panel.history.undo();
        for (auto* item : items)
            EXPECT_FALSE (item->isMuted()) << item->getName();
    }
}

// Fills a menu directly, without showing it, and reads its entries back. A locked item has no
// remove entry at all, while a list at its minimum count shows the entry but disables it.
TEST_F (ItemRows, theMenuOffersRemoveOnlyForUnlockedItemsAndAboveTheMinimumCount)
{
    struct Case
    {
        const char* name;
        bool locked;
        int minimum;
        bool removeShown;
        bool removeEnabled;
    };
    // The list holds five items: a minimum of 5 leaves none to spare, and a minimum of 4 leaves
    // one.
    const Case cases[] = {
        {"unlocked", false, 0, true, true},
        {"locked", true, 0, false, false},
        {"at the minimum count", false, 5, true, false},
        {"above the minimum count", false, 4, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        items[1]->getLockedParameter().setValue (c.locked ? 1.0 : 0.0);
        list.setMinimumItemCount (c.minimum);

        juce::PopupMenu menu;
        row (1).addContextMenuItems (menu, 0);
        const auto remove = menuEntryWithId (menu, AudioItemComp::removeId);
        EXPECT_EQ (remove.text == "remove", c.removeShown);
        // The text is tested together with the enabled flag, so that whatever is returned for an
        // absent entry can't pass as an enabled remove.
        EXPECT_EQ (remove.enabled && remove.text == "remove", c.removeEnabled);
        EXPECT_TRUE (remove.hasIcon || !c.removeShown);

        juce::StringArray texts;
        for (auto& e : menuEntries (menu))
            texts.add (e.text);
        // Only the end of the menu is pinned down. What comes before it differs from case to case,
        // since remove is not always there.
        EXPECT_TRUE (texts.joinIntoString ("|").endsWith ("duplicate|insert new|before|after"));
        EXPECT_TRUE (menuEntryWithId (menu, AudioItemComp::insertAfterId).hasIcon);
    }
}

// Runs each menu choice on b through a whole round: choose, undo, redo, undo. Every turn ends with
// a b c again, so the second row is b in all cases.
TEST_F (ItemRows, menuChoicesChangeTheListInOneUndoStepUnderTheLock)
{
    keepItems (3);

    struct Case
    {
        int id;
        const char* names;
        const char* selected;
        const char* undo;
    };
    // An empty selection string means that the case does not check the selection; only the two
    // inserts must leave the new item selected.
    const Case cases[] = {
        {AudioItemComp::insertAfterId, "a b new c", "new", "insert item"},
        {AudioItemComp::insertBeforeId, "a new b c", "new", "insert item"},
        {AudioItemComp::duplicateId, "a b c b copy", "", "duplicate b"},
        {AudioItemComp::removeId, "a c", "", "remove b"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.undo);
        list.getSelection().deselectAll();
        // Reset on each turn, so that the check for more than zero changes proves that this choice
        // changed the list.
        list.changes = list.unlockedChanges = 0;
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
            AudioItemComp::menuHook, [&] (juce::PopupMenu&) { return c.id; });

        gesture.click (row (1), {150, 12}, right);
        EXPECT_EQ (itemNames (list), c.names);
        if (juce::String (c.selected).isNotEmpty())
            EXPECT_EQ (selectedNames (list), c.selected);
        EXPECT_EQ (panel.history.getUndoDescription(), c.undo);
        EXPECT_GT (list.changes, 0);
        EXPECT_EQ (list.unlockedChanges, 0) << "the list changes only under the processing lock";
        // This counter is not reset between the cases, so it has to stay at 0 through all of them.
        EXPECT_EQ (list.madeWithLock, 0) << "the new item's menu runs with the lock free";

        panel.history.undo();
        pumpMessages();
        EXPECT_EQ (itemNames (list), "a b c") << "one undo";

        // A redo gives the same list again (a new item back at its place, not at the end).
        panel.history.redo();
        pumpMessages();
        EXPECT_EQ (itemNames (list), c.names) << "redo";
        panel.history.undo();
        pumpMessages();
        EXPECT_EQ (itemNames (list), "a b c");
    }
}

// Tries the same button three times: on a locked item, in a list at its minimum, and with neither
// in the way. Only the third press may change the list.
TEST_F (ItemRows, aLockedItemAndAListAtItsMinimumSurviveTheDeleteButton)
{
    items[1]->getLockedParameter().setValue (1.0);
    gesture.click (row (1).getDeleteButton(), {12, 12});
    EXPECT_EQ (itemNames (list), "a b c d e");
    // Also shows that setting the lock parameter, as done here, records no undo step by itself.
    EXPECT_FALSE (panel.history.canUndo());

    items[1]->getLockedParameter().setValue (0.0);
    // Five items and a minimum of five: b is unlocked now, so the count alone has to stop the
    // removal.
    list.setMinimumItemCount (5);
    gesture.click (row (1).getDeleteButton(), {12, 12});
    EXPECT_EQ (itemNames (list), "a b c d e") << "the list keeps its minimum count";

    list.setMinimumItemCount (0);
    gesture.click (row (1).getDeleteButton(), {12, 12});
    EXPECT_EQ (itemNames (list), "a c d e");
    // The button's step is named without the item, unlike the menu's, which reads "remove b".
    EXPECT_EQ (panel.history.getUndoDescription(), "remove");
    EXPECT_EQ (list.unlockedChanges, 0);

    panel.history.undo();
    EXPECT_EQ (itemNames (list), "a b c d e");
}

// Drags a preset file from a browser row on to b. An accepted drop removes b and adds the loaded
// item as one undo step; a refused or failed one leaves the list and the history as they were.
TEST_F (ItemRows, aDroppedPresetReplacesTheItemInOneStepUnlessLockedOrUnreadable)
{
    keepItems (3);
    TempXmlFile good (R"(<audioitem type="audioitem" name="dropped" muted="1"/>)");
    // The element is never closed, so parsing must fail. That happens only at the drop and leads
    // to one alert.
    TempXmlFile corrupt ("<audioitem name=\"dropped\"");

    DragSourceRow browser;
    panel.addAndMakeVisible (browser);
    browser.setBounds (0, 300, 200, 24);

    struct Case
    {
        const char* name;
        const TempXmlFile& file;
        bool locked;
        const char* names;
        int alerts;
    };
    // After the good drop the loaded item stands at the end of the list, so the names read a c
    // dropped.
    const Case cases[] = {
        {"a preset of the item's type", good, false, "a c dropped", 0},
        {"a locked item", good, true, "a b c", 0},
        {"a file that does not parse", corrupt, false, "a b c", 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ErrorAlertCatcher alerts;
        items[1]->getLockedParameter().setValue (c.locked ? 1.0 : 0.0);
        // Cleared after the lock parameter is set and before the drag, so that canUndo() below
        // answers for this drop alone.
        panel.history.clearUndoHistory();
        list.changes = list.unlockedChanges = 0;

        SimpleTaggedItem entry (c.file.getFile(), "audioitem", "preset");
        // Set anew on each turn because it captures this turn's entry, which ends with the loop
        // body.
        browser.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addDraggable (&entry); };
        browser.dragsStarted = 0;

        gesture.press (browser, {20, 12});
        // A short move first, to turn the press into a drag. The assertion stops the test here if
        // none began, since the rest would then prove nothing.
        gesture.dragBy (10, 0);
        ASSERT_EQ (browser.dragsStarted, 1);
        // y = 6 is in the upper half of the row, where an item would be dropped before it; a
        // preset must still replace b.
        gesture.dragTo (row (1), {150, 6});
        pumpMessages();
        // The row lights for the corrupt file too: interest depends on the lock here, not on
        // whether the file can be read.
        EXPECT_EQ (row (1).isInterested(), !c.locked) << "a locked item's row does not light";
        gesture.release();
        // The drag has to be over before entry goes out of scope, as the drag was given a pointer
        // to it.
        panel.finishDrags();
        pumpMessages();

        EXPECT_EQ (itemNames (list), c.names);
        EXPECT_EQ (alerts.messages.size(), c.alerts);
        EXPECT_EQ (list.unlockedChanges, 0);

        if (juce::String (c.names) != "a b c")
        {
            EXPECT_EQ (panel.history.getUndoDescription(), "replace b");
            panel.history.undo();
            pumpMessages();
            EXPECT_EQ (itemNames (list), "a b c") << "one undo leaves only the old item";
        }
        else
        {
            EXPECT_FALSE (panel.history.canUndo());
        }
    }
}

// The click has to travel from the row to the panel's manager and on to the scene that
// ContextPanel made current.
TEST_F (ItemRows, aClickOnARowShowsItsItemInTheContextEditor)
{
    clickRow (2);
    EXPECT_TRUE (panel.scene.isTop (items[2]));
}

TEST_F (ItemRows, aRowWhoseItemIsDeletedDrawsNothingIgnoresInputAndGoesCleanly)
{
    // A row made outside the view, so that no rebuild replaces it when the list is emptied. Inside
    // this test the name hides the fixture's row(), though clickRow() still reaches the view's own
    // rows.
    auto row = std::make_unique<AudioItemComp> (*items[1]);
    panel.addAndMakeVisible (*row);
    row->setBounds (0, 200, 300, 24);
    clickRow (1); // the item is shown in the context editor and selected
    row->repaint();

    // Cleared without a history: the items are deleted, not trashed.
    juce::WeakReference<AudioItem> gone (items[1]);
    list.clear (nullptr);
    // Carries out the deferred deletion now. From here on the pointers in items dangle, and only
    // the weak reference may be asked about the item.
    DeferredDeleter::getInstance()->sweep();
    ASSERT_EQ (gone.get(), nullptr);

    EXPECT_TRUE (paintedBounds (snapshot (*row)).isEmpty());
    // These gestures have no expectations of their own; the row has to take them without reaching
    // for the item that is gone.
    gesture.click (*row, {150, 12});
    gesture.click (*row, {150, 12}, right);
    gesture.press (*row, {150, 12});
    gesture.dragBy (0, 40);
    gesture.release();
    EXPECT_FALSE (HandlerGesture (*row).key (juce::KeyPress (juce::KeyPress::downKey)));

    row->setBounds (10, 210, 200, 24); // moved, then deleted: the forwarder reaches nothing
    paintAndClickAfter (*row, [] {});
    row.reset();
}

// Plays four menu answers in turn on one link button. The cases build on each other: the dismissed
// menu must leave the c chosen just before it.
TEST_F (ItemRows, theLinkButtonChoosesTheItemFromTheMenuThenChangesItUnderTheLock)
{
    AudioItemClient client (list, nullptr);
    AudioItemClientDropdown link (&client);
    panel.addAndMakeVisible (link);
    link.setBounds (0, 300, 24, 24);
    EXPECT_EQ (link.getIcon(), "link");

    struct Case
    {
        const char* name;
        int answer; // ids: item index + 1, then "none" and "new"
        const char* linked;
    };
    // Five items take the ids 1 to 5, so 3 is c, 6 is none and 7 is new. The 0 stands for a menu
    // closed without a choice.
    const Case cases[] = {
        {"an item", 3, "c"},
        {"dismissed", 0, "c"},
        {"none", 6, ""},
        {"new", 7, "new"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bool lockFree = false;
        juce::StringArray offered;
        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (AudioItemClientDropdown::menuHook,
                                                                        [&] (juce::PopupMenu& menu)
                                                                        {
                                                                            lockFree =
                                                                                !panel.isLockHeldElsewhere();
                                                                            for (auto& e : menuEntries (menu))
                                                                                offered.add (e.text);
                                                                            return c.answer;
                                                                        });
        list.changes = list.unlockedChanges = 0;

        gesture.click (link, {12, 12});
        EXPECT_TRUE (lockFree);
        EXPECT_TRUE (offered.contains ("none") && offered.contains ("new") && offered.contains ("c"));
        // No linked item is written as an empty name, so that one comparison covers the linked and
        // the unlinked cases.
        EXPECT_EQ (client.getItem() != nullptr ? client.getItem()->getName() : juce::String(), c.linked);
        EXPECT_EQ (list.unlockedChanges, 0);
    }

    EXPECT_EQ (panel.history.getUndoDescription(), "change item");
    // The last choice went from none to the new item, so undoing that one step leaves no item
    // linked.
    panel.history.undo();
    EXPECT_EQ (client.getItem(), nullptr) << "one undo per choice";
}

TEST_F (ItemRows, anItemWithADropOfItsOwnPerformsItUnderTheLockEvenWhenLocked)
{
    // An item that takes dragged files, as a sound takes an audio file.
    struct FileTaker : TestAudioItem
    {
        explicit FileTaker (EditorPanel& p)
            : TestAudioItem ("taker")
            , panel (p)
        {
        }
        bool isInterestedInDrag (DragPayload* payload) override
        {
            // Takes a drag only if it carries exactly one file. The path itself is not looked at,
            // so the test needs no real file.
            auto* p = dynamic_cast<TallmarkTreeItemDragAndDropComponent*> (payload);
            return p != nullptr && p->getFiles().size() == 1;
        }
        void itemDropped (int, int, DragPayload*) override
        {
            ++drops;
            // Sampled during the drop, because by the time payloadDropped() returns the row may
            // have let the lock go.
            lockHeld = panel.isLockHeldElsewhere();
        }
        EditorPanel& panel;
        int drops = 0;
        bool lockHeld = false;
    };

    auto* taker = new FileTaker (panel);
    taker->moveToList (&list, -1, nullptr);
    // Locked on purpose: the lock keeps an item from being removed or replaced, while this drop is
    // handled by the item itself.
    taker->getLockedParameter().setValue (1.0);
    AudioItemComp takerRow (*taker);
    panel.addAndMakeVisible (takerRow);

    ErrorAlertCatcher alerts;
    auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
    payload->addFile ("/tmp/kick.wav");
    ASSERT_TRUE (takerRow.canAcceptPayload (*payload))
        << "it removes nothing, so the lock does not refuse it";
    // Called directly instead of through a mouse drag, so that only the row's own handling of the
    // drop is under test.
    takerRow.payloadDropped (0, 0, *payload);

    EXPECT_EQ (taker->drops, 1);
    EXPECT_TRUE (taker->lockHeld);
    EXPECT_TRUE (alerts.messages.isEmpty());
    EXPECT_EQ (list.getLastItem(), taker) << "not replaced";
}

// Pulls the item or the row away inside the menu hook and then returns a choice as if the user had
// made it. The row must notice the loss after the menu returns and drop the choice.
TEST_F (ItemRows, aMenuWhoseItemOrRowGoesWhileItIsOpenDoesNothing)
{
    struct Case
    {
        const char* name;
        bool deleteTheRow;
        int id;
    };
    const Case cases[] = {
        {"item deleted, then remove", false, AudioItemComp::removeId},
        {"item deleted, then duplicate", false, AudioItemComp::duplicateId},
        {"item deleted, then after", false, AudioItemComp::insertAfterId},
        {"row deleted, then before", true, AudioItemComp::insertBeforeId},
        {"row deleted, then remove", true, AudioItemComp::removeId},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Read from the row rather than from items, because the list shrinks or changes order from
        // case to case. The three deletions take b, c and d in turn; a and e remain, so there is
        // still a second row for the last two cases.
        auto* doomed = row (1).getAudioItem();
        juce::String afterHook;

        ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer (
            AudioItemComp::menuHook,
            [&] (juce::PopupMenu&)
            {
                if (c.deleteTheRow)
                {
                    // The view rebuilt meanwhile: the list's order changed.
                    list.getLastItem()->moveToList (&list, 0, nullptr);
                    view.rebuild();
                }
                else
                {
                    // A list cleared without a history while the menu was open.
                    doomed->moveToList (nullptr, -1, nullptr);
                    // Taken out before the delete, so that items never holds a dead pointer.
                    items.removeFirstMatchingValue (static_cast<TestAudioItem*> (doomed));
                    delete doomed;
                }
                // Noted after the hook's own change, so the comparison below shows only what the
                // returned choice did.
                afterHook = itemNames (list);
                return c.id;
            });

        gesture.click (row (1), {150, 12}, right);
        pumpMessages();

        EXPECT_EQ (itemNames (list), afterHook);
        EXPECT_FALSE (panel.history.canUndo()) << "no step was recorded";
    }
}
