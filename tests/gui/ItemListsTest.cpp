/*
 * Puts list views of audio items through gestures, commands and menu answers, then compares the
 * item order, the selection, the undo text and the layout. The fixture holds a panel with an undo
 * history and a processing lock, and a list of five items, a to e. That list counts its changes
 * and, separately, those made without the lock, which edits made through the views must leave at
 * zero. Views learn of changes through messages, so tests pump the queue before they look at rows
 * or editors. Later tests delete lists, items or views while others still refer to them.
 */
#include "DragTestWindow.h"
#include "ItemTestPanel.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/SimpleTaggedItem.h"
#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/AudioItemListEditorComp.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ListAndEditor.h"
#include "Orbolib/gui/ListCompViewPort.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

using MenuHook = std::function<int (juce::PopupMenu&)>;

struct ItemLists : ::testing::Test
{
    ItemLists()
    {
        // Names the panel whose lock the list checks for, so it has to be set before changes are
        // counted.
        list.panel = &panel;
        for (auto* n : {"a", "b", "c", "d", "e"})
            items.add (addAudioItem (list, n));
        // Filling the list above took no lock and counted as changes; from here on the counters
        // show only what a test does.
        list.changes = list.unlockedChanges = 0;
    }

    ~ItemLists() override
    {
        // A failed ASSERT leaves a test early, perhaps with the button down in mid-drag. The drag
        // is ended here while the panel and the list still exist.
        gesture.release();
        panel.finishDrags();
    }

    /** A list component in the panel at the given width, its height its own. */
    std::unique_ptr<AudioItemListComp> makeListComp (bool addButton, bool horizontal = false, int width = 300)
    {
        auto comp = std::make_unique<AudioItemListComp> (&list, false, addButton, horizontal);
        panel.addAndMakeVisible (*comp);
        // The component's own height is handed back to it, so only the position and the width are
        // set here.
        comp->setBounds (0, 0, width, comp->getHeight());
        return comp;
    }

    // Runs a command directly, without a command manager. It gives 1 when the component or a
    // target above it took the command, otherwise 0.
    int perform (AudioItemListComp& comp, juce::CommandID id)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        return comp.perform (info) ? 1 : 0;
    }

    // The order matters: members are destroyed from the last to the first, so the gesture and the
    // list go before the panel they point to.
    ItemPanel panel;
    LockCheckingList list;
    juce::Array<TestAudioItem*> items;
    DesktopGesture gesture{panel};
};
} // namespace

TEST_F (ItemLists, addStandsAboveTheFirstRowAndAnAddedItemGrowsTheList)
{
    auto comp = makeListComp (true);
    const auto rows = itemRowsOf (*comp);
    ASSERT_EQ (rows.size(), 5);
    // Six lines of 24 pixels: the add button and five rows, 144 in all.
    EXPECT_EQ (comp->getHeight(), 24 * 6);
    EXPECT_EQ (comp->getAddButton().getBounds(), juce::Rectangle<int> (0, 0, 300, 24));
    // Rows are indented by 8, which leaves 300 - 8 = 292 pixels of width, and the first one starts
    // below the 24-pixel button.
    EXPECT_EQ (rows[0]->getBounds(), juce::Rectangle<int> (8, 24, 292, 24));
    EXPECT_EQ (rows[0]->getName(), "a");
    EXPECT_EQ (comp->getAddButton().getButtonText(), "+ add");

    gesture.click (comp->getAddButton(), {150, 12});
    pumpMessages();
    EXPECT_EQ (itemNames (list), "a b c d e new");
    EXPECT_EQ (selectedNames (list), "new");
    EXPECT_EQ (panel.history.getUndoDescription(), "+ add");
    EXPECT_EQ (list.unlockedChanges, 0);
    EXPECT_EQ (list.madeWithLock, 0) << "the new item's menu runs with the lock free";
    EXPECT_EQ (comp->getHeight(), 24 * 7) << "grown by the new row";
    EXPECT_EQ (itemRowsOf (*comp).getLast()->getBounds().getBottom(), comp->getHeight());

    // A change that keeps the same items keeps the rows.
    const auto before = itemRowsOf (*comp);
    items[0]->setName ("kick");
    list.sendChangeMessage();
    pumpMessages();
    // The arrays hold pointers, so equality means that the very same row components survived and
    // were not rebuilt.
    EXPECT_EQ (itemRowsOf (*comp), before);

    const auto image = snapshot (*comp);
    // At x = 4 the pixel lies in the 8-pixel indent to the left of the rows, where no row covers
    // the box.
    EXPECT_TRUE (isNear (colourAt (image, {4, 60}), BriskoLook::getInstance()->baseColour))
        << "the base box behind the rows";
}

TEST_F (ItemLists, withoutAutoHeightTheForwardButtonPagesAndTheBackButtonAppears)
{
    // Ten rows of 24 pixels make 240 pixels of content for a view that is set to 100 below.
    for (auto* n : {"f", "g", "h", "i", "j"})
        items.add (addAudioItem (list, n));
    auto comp = makeListComp (false);
    // With auto height on, the list is as tall as its rows and there is nothing to scroll.
    comp->setAutoHeight (false);
    comp->setSize (300, 100);

    EXPECT_TRUE (comp->getForwardButton().isVisible());
    EXPECT_EQ (comp->getForwardButton().getBounds(), juce::Rectangle<int> (0, 76, 300, 24));
    EXPECT_EQ (comp->getForwardButton().getButtonText(), "...");
    EXPECT_FALSE (comp->getBackButton().isVisible());
    const int firstRowY = itemRowsOf (*comp)[0]->getY();

    gesture.click (comp->getForwardButton(), {150, 12});
    EXPECT_EQ (itemRowsOf (*comp)[0]->getY(), firstRowY - 100) << "one page";
    EXPECT_TRUE (comp->getBackButton().isVisible());
    EXPECT_EQ (comp->getBackButton().getBounds(), juce::Rectangle<int> (0, 0, 300, 24));

    gesture.click (comp->getForwardButton(), {150, 12});
    gesture.click (comp->getForwardButton(), {150, 12});
    // The offset goes from 0 to 100; a second full page would reach 200, but the last page starts
    // at 240 - 100 = 140.
    EXPECT_EQ (comp->getScrollOffset(), 240 - 100) << "clamped to the content";
    EXPECT_FALSE (comp->getForwardButton().isVisible());

    gesture.click (comp->getBackButton(), {150, 12});
    gesture.click (comp->getBackButton(), {150, 12});
    // Going back, 140 becomes 40, and the next page stops at 0 instead of -60.
    EXPECT_EQ (comp->getScrollOffset(), 0);
    EXPECT_FALSE (comp->getBackButton().isVisible());
}

TEST_F (ItemLists, aHorizontalListShowsNoScrollButtonsAndCutsOffItsLastRows)
{
    auto comp = makeListComp (false, true, 100);
    comp->setSize (100, 30);
    EXPECT_FALSE (comp->getForwardButton().isVisible());
    EXPECT_FALSE (comp->getBackButton().isVisible());

    const auto rows = itemRowsOf (*comp);
    ASSERT_EQ (rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i]->getBounds(), juce::Rectangle<int> (24 * i, 0, 24, 30)) << i;
    EXPECT_EQ (comp->getHeight(), 30) << "auto height is for vertical lists";
    // Five rows of 24 pixels end at 120, past the width of 100: the overflow is cut off, without
    // buttons to reach it.
    EXPECT_GT (rows.getLast()->getRight(), comp->getWidth());
}

TEST_F (ItemLists, aRowRightDraggedOntoAListOfItsTypeAsksMoveOrCopy)
{
    LockCheckingList other;
    other.panel = &panel;
    auto* x = addAudioItem (other, "x");
    other.changes = 0;
    other.unlockedChanges = 0;

    auto target = makeListComp (true);
    AudioItemListComp source (&other, false, false, false);
    panel.addAndMakeVisible (source);
    source.setBounds (0, 250, 300, source.getHeight());

    struct Case
    {
        int answer;
        const char* targetNames;
        const char* sourceNames;
        const char* undo;
    };
    // The order matters: the copy leaves x in its own list and is undone at the end of its round,
    // so the move starts from the same two lists.
    const Case cases[] = {
        {AudioItemList::copyDropId, "a b c d e x copy", "x", "copy"},
        {AudioItemList::moveDropId, "a b c d e x", "", "move"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.undo);
        juce::StringArray offered;
        bool lockFree = false;
        // Answers in place of a user when the drop opens its menu. It notes the offered items and
        // returns the id of the chosen one.
        ScopedHookAnswer<MenuHook> answer (AudioItemListComp::menuHook,
                                           [&] (juce::PopupMenu& menu)
                                           {
                                               for (auto& e : menuEntries (menu))
                                                   offered.add (e.text);
                                               // Can only be asked in here, because the menu counts
                                               // as open just while the hook runs.
                                               lockFree = !panel.isLockHeldElsewhere();
                                               return c.answer;
                                           });
        list.changes = list.unlockedChanges = 0;

        // The right button is what brings up the menu; a drag with the left button moves the row
        // without asking.
        gesture.press (*itemRowsOf (source)[0], {150, 12}, right);
        gesture.dragBy (0, -20);
        // The point (150, 60) is over the row of b, which spans 48 to 72, yet the dropped item
        // goes to the end of the list.
        gesture.dragTo (*target, {150, 60});
        pumpMessages();
        // Has to be checked before the release, while the drag still hovers over the target.
        EXPECT_TRUE (target->isInterested());
        gesture.release();
        panel.finishDrags();
        pumpMessages();

        EXPECT_EQ (offered.joinIntoString (" "), "move copy");
        EXPECT_TRUE (lockFree) << "no lock is held while the menu is open";
        EXPECT_EQ (itemNames (list), c.targetNames);
        EXPECT_EQ (itemNames (other), c.sourceNames);
        EXPECT_EQ (panel.history.getUndoDescription(), c.undo);
        EXPECT_GT (list.changes, 0);
        EXPECT_EQ (list.unlockedChanges, 0);
        EXPECT_EQ (other.unlockedChanges, 0);

        if (c.answer == AudioItemList::copyDropId)
        {
            panel.history.undo();
            EXPECT_EQ (itemNames (list), "a b c d e");
        }
    }

    EXPECT_EQ (x->getCurrentList(), &list);
    x->moveToList (&other, -1, nullptr); // back to the list that deletes it
}

TEST_F (ItemLists, aDroppedPresetBecomesANewItemReadBeforeTheLock)
{
    auto comp = makeListComp (true);
    TempXmlFile preset (R"(<audioitem type="audioitem" name="dropped"/>)");
    // The drag carries this entry for a preset file, not an audio item; the list has to build the
    // new item from the file's XML.
    SimpleTaggedItem entry (preset.getFile(), "audioitem", "preset");

    DragSourceRow browser;
    panel.addAndMakeVisible (browser);
    browser.setBounds (0, 300, 200, 24);
    // Fills the payload when the row starts its drag. It holds a reference to the entry, which
    // outlives the drag.
    browser.fill = [&] (TallmarkTreeItemDragAndDropComponent& p) { p.addDraggable (&entry); };

    gesture.press (browser, {20, 12});
    gesture.dragBy (10, 0);
    // If no drag had begun, the drop below would do nothing and the later checks would mislead.
    ASSERT_EQ (browser.dragsStarted, 1);
    gesture.dragTo (*comp, {150, 12}); // on "+ add": a row would take the preset as its replacement
    gesture.release();
    panel.finishDrags();

    EXPECT_EQ (itemNames (list), "a b c d e dropped");
    EXPECT_EQ (panel.history.getUndoDescription(), "load preset");
    EXPECT_EQ (list.unlockedChanges, 0);
}

TEST_F (ItemLists, removeItemsSkipsLockedItemsAndKeepsTheMinimumCount)
{
    struct Case
    {
        const char* name;
        int locked; // −1: none
        int minimum;
        const char* names;
    };
    const Case cases[] = {
        {"two selected", -1, 0, "a c e"},
        {"one of them locked", 3, 0, "a c d e"},
        {"the minimum count reached after one", -1, 4, "a c d e"},
    };

    auto comp = makeListComp (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share the same five items, so a lock set by an earlier case has to be cleared
        // first.
        for (auto* item : items)
            item->getLockedParameter().setValue (0.0);
        if (c.locked >= 0)
            items[c.locked]->getLockedParameter().setValue (1.0);
        // With a minimum of 4, only one of five items may go: b is removed, and d stays although
        // it is selected.
        list.setMinimumItemCount (c.minimum);
        list.getSelection().selectOnly (items[1]);
        list.getSelection().addToSelection (items[3]);
        list.changes = list.unlockedChanges = 0;

        EXPECT_EQ (perform (*comp, OrboCommandTarget::removeCommand), 1);
        EXPECT_EQ (itemNames (list), c.names);
        EXPECT_EQ (panel.history.getUndoDescription(), "remove items");
        EXPECT_EQ (list.unlockedChanges, 0);

        // Both removals form a single history step. Undoing it also restores the five items for
        // the next case.
        panel.history.undo();
        EXPECT_EQ (itemNames (list), "a b c d e") << "one undo brings them back";
    }
}

TEST_F (ItemLists, commandsAreSelectAllAndRemoveDescribedFromTheTable)
{
    auto comp = makeListComp (false);

    juce::Array<juce::CommandID> commands;
    comp->getAllCommands (commands);
    // Written as plain numbers, so a change to the command ids fails here; 3 is the remove command
    // described below.
    EXPECT_EQ (commands, (juce::Array<juce::CommandID>{4, 3}));

    juce::ApplicationCommandInfo removeInfo (3), otherInfo (5);
    comp->getCommandInfo (3, removeInfo);
    comp->getCommandInfo (5, otherInfo);
    EXPECT_EQ (removeInfo.shortName, "remove");
    // A command the list does not offer is still described, but marked as disabled.
    EXPECT_TRUE ((otherInfo.flags & juce::ApplicationCommandInfo::isDisabled) != 0);

    EXPECT_EQ (perform (*comp, OrboCommandTarget::selectAllCommand), 1);
    EXPECT_EQ (list.getSelection().getNumSelected(), 5);
    // Select all runs from the last item to the first. The first item is thus the one selected
    // last, which is where the arrow keys start from.
    EXPECT_EQ (list.getSelection().getSelectedItem (4), items[0]) << "the first item is selected last";
    EXPECT_EQ (perform (*comp, OrboCommandTarget::saveCommand), 0) << "nothing above takes it";
}

TEST_F (ItemLists, arrowKeysOnTheListStartFromTheLastSelectedOrTheFirstItem)
{
    auto comp = makeListComp (false);
    // Fixes the modifier state to none, so a key held down on the machine cannot change what the
    // arrows do.
    HeldModifiers::Override noKeys ({});
    struct Case
    {
        int selectedBefore;
        int keyCode;
        bool handled;
        const char* selectedAfter;
    };
    // With nothing selected, down counts from the first item and so reaches b. From e it wraps to
    // a, and up from a wraps to e. The right key is not handled and leaves the selection alone.
    const Case cases[] = {
        {-1, juce::KeyPress::downKey, true, "b"},
        {4, juce::KeyPress::downKey, true, "a"},
        {0, juce::KeyPress::upKey, true, "e"},
        {0, juce::KeyPress::rightKey, false, "a"},
    };

    for (const auto& c : cases)
    {
        list.getSelection().deselectAll();
        if (c.selectedBefore >= 0)
            list.getSelection().selectOnly (items[c.selectedBefore]);

        EXPECT_EQ (comp->keyPressed (juce::KeyPress (c.keyCode)), c.handled);
        EXPECT_EQ (selectedNames (list), c.selectedAfter);
    }
}

TEST_F (ItemLists, theListEditorShowsNothingSelectedThenTheItemsEditorThenTheTextAgain)
{
    AudioItemListEditorComp editor (&list, false, false);
    panel.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 200, 60);

    const auto& look = *BriskoLook::getInstance();
    // Counts text-coloured pixels in a middle area that leaves out the outline, so only the words
    // can raise the count.
    auto textPixels = [&]
    {
        const auto image = snapshot (editor);
        return countPixelsNear (image, look.textColour, {40, 15, 120, 30}, 40);
    };
    const auto outline = [&] { return colourAt (snapshot (editor), {100, 0}); };

    EXPECT_GT (textPixels(), 10) << "\"nothing selected\"";
    EXPECT_EQ (editor.getShownItem(), nullptr);
    EXPECT_TRUE (isNear (outline(), look.textColour.withAlpha (0.5f), 30));

    list.getSelection().selectOnly (items[2]);
    // The editor follows the selection by message; before this it would still show its text.
    pumpMessages();
    auto* shown = dynamic_cast<AudioItemComp*> (editor.getEditorComponent());
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getAudioItem(), items[2]);
    EXPECT_EQ (shown->getReader(), &list);
    EXPECT_TRUE (shown->isVisible());
    EXPECT_EQ (shown->getBounds(), editor.getLocalBounds());

    list.getSelection().deselectAll();
    pumpMessages();
    EXPECT_FALSE (shown->isVisible()) << "hidden, kept";
    EXPECT_EQ (editor.getEditorComponent(), shown);
    EXPECT_GT (textPixels(), 10);
}

TEST_F (ItemLists, aListAndEditorSideBySideHidesItsEditorWhileNothingIsSelected)
{
    struct Case
    {
        bool vertical;
        bool editorVisibleWhenEmpty;
    };
    for (const auto& c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE (c.vertical ? "vertical" : "side by side");
        // The round before may have left a selection, and the first checks need an empty one.
        list.getSelection().deselectAll();
        ListAndEditor both (list, c.vertical);
        panel.addAndMakeVisible (both);
        both.setBounds (0, 0, 300, 300);
        both.setLayoutId ("bus");

        ASSERT_NE (both.getEditor(), nullptr);
        // With nothing selected, the side-by-side form hides its editor, while the vertical form
        // keeps it in view. The editor component exists in both.
        EXPECT_EQ (both.getEditor()->isVisible(), c.editorVisibleWhenEmpty);
        EXPECT_EQ (both.getEditor()->getComponentID(), "bus.Editor");
        EXPECT_EQ (both.getListView()->getComponentID(), "bus.List");
        EXPECT_EQ (both.getListView()->getOrientation(),
                   c.vertical ? ViewPort::vertical : ViewPort::horizontal);

        list.getSelection().selectOnly (items[0]);
        pumpMessages();
        EXPECT_TRUE (both.getEditor()->isVisible());

        list.getSelection().deselectAll();
        pumpMessages();
        EXPECT_EQ (both.getEditor()->isVisible(), c.editorVisibleWhenEmpty);
        panel.removeChildComponent (&both);
    }
}

TEST_F (ItemLists, viewsWhoseListIsDeletedPaintAndTakeClicks)
{
    auto makeList = []
    {
        auto l = std::make_unique<TestAudioItemList>();
        addAudioItem (*l, "a");
        l->getSelection().selectOnly (l->getItem (0));
        return l;
    };

    {
        auto doomed = makeList();
        AudioItemListComp comp (doomed.get(), true, true, false);
        comp.setSize (200, comp.getHeight());
        // The list dies first, then the view is painted and clicked, so the view has to notice
        // that its list is gone. The calls below repeat this for keys, commands and the add
        // button.
        paintAndClickAfter (comp, [&] { doomed.reset(); });
        EXPECT_FALSE (comp.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
        juce::ApplicationCommandTarget::InvocationInfo info (OrboCommandTarget::removeCommand);
        // The command still counts as taken when there is no list left to remove from.
        EXPECT_TRUE (comp.perform (info));
        comp.buttonClicked (&comp.getAddButton());
    }
    {
        auto doomed = makeList();
        // Delivers the messages from filling and selecting before the editor exists, so none are
        // left over for it.
        pumpMessages();
        AudioItemListEditorComp editor (doomed.get(), false, false);
        editor.setSize (200, 60);
        paintAndClickAfter (editor,
                            [&]
                            {
                                doomed.reset();
                                // Sweeps at once, so whatever waits for deferred deletion is gone
                                // before the painting and clicking starts.
                                DeferredDeleter::getInstance()->sweep();
                            });
        editor.update();
    }
    {
        auto doomed = makeList();
        ListAndEditor both (*doomed, false);
        both.setSize (300, 200);
        paintAndClickAfter (both, [&] { doomed.reset(); });
    }
}

TEST_F (ItemLists, anEditorThatFollowsTheHeightTakesItsComponentsNewHeight)
{
    AudioItemListEditorComp editor (&list, false, true);
    panel.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 200, 60);

    list.getSelection().selectOnly (items[0]);
    pumpMessages();
    auto* shown = editor.getEditorComponent();
    ASSERT_NE (shown, nullptr);

    shown->setSize (50, 90); // an editor sizing itself
    EXPECT_EQ (editor.getHeight(), 90);
    EXPECT_EQ (editor.getWidth(), 200) << "the width is not followed";
    // The size passes both ways: the component's height of 90 becomes the editor's, and the editor
    // then stretches the component from 50 to its own width of 200.
    EXPECT_EQ (shown->getBounds(), juce::Rectangle<int> (0, 0, 200, 90));

    list.getSelection().selectOnly (items[1]);
    pumpMessages();
    EXPECT_NE (editor.getEditorComponent(), shown) << "another item, another editor";
    EXPECT_EQ (dynamic_cast<AudioItemComp*> (editor.getEditorComponent())->getAudioItem(), items[1]);
}

namespace
{
/** An item that is always made in one and the same place, as an allocator that hands a freed
    block straight back would make it. */
class SameSlotItem : public TestAudioItem
{
public:
    using TestAudioItem::TestAudioItem;

    // Only declared here: the definition needs the buffer below, whose size is known only once
    // this class is complete.
    static void* operator new (size_t size);
    static void operator delete (void* p);
};

// Room for exactly one item, aligned for any ordinary type. A second item may be made only after
// the first is deleted.
alignas (std::max_align_t) unsigned char sameSlot[sizeof (SameSlotItem)];
bool sameSlotInUse = false;

void* SameSlotItem::operator new (size_t size)
{
    // Catches a test that makes a second item while the first still lives in the slot.
    EXPECT_FALSE (sameSlotInUse);
    EXPECT_LE (size, sizeof (sameSlot));
    sameSlotInUse = true;
    return sameSlot;
}

void SameSlotItem::operator delete (void*)
{
    sameSlotInUse = false;
}
} // namespace

TEST_F (ItemLists, anItemDeletedAndANewOneMadeInItsPlaceGetsARowOfItsOwn)
{
    struct Case
    {
        const char* view;
        std::function<std::unique_ptr<juce::Component>()> make;
    };
    const Case cases[] = {
        {"item list", [&] { return std::make_unique<AudioItemListComp> (&list, false, false, false); }},
        {"list with search", [&] { return std::make_unique<ListComp> (list, ContentSizedComponent::vertical); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.view);
        auto* old = new SameSlotItem ("old");
        // Index 1 puts the item between a and b, so its row is the second one.
        old->moveToList (&list, 1, nullptr);
        pumpMessages();

        auto view = c.make();
        panel.addAndMakeVisible (*view);
        view->setBounds (0, 0, 300, view->getHeight());
        ASSERT_EQ (itemRowsOf (*view)[1]->getAudioItem(), old);

        // A list refilled between two messages (a preset load): same count, same address.
        old->moveToList (nullptr, -1, nullptr);
        delete old;
        auto* fresh = new SameSlotItem ("fresh");
        // Without the same address this test would prove nothing, so it stops here if the slot was
        // not reused.
        ASSERT_EQ ((void*)fresh, (void*)sameSlot);
        fresh->moveToList (&list, 1, nullptr);
        // The removal and the insertion reach the view together. It finds six items as before and
        // the same pointer at index 1, so comparing counts and addresses would not reveal the
        // change.
        pumpMessages();

        auto rows = itemRowsOf (*view);
        ASSERT_EQ (rows.size(), 6);
        EXPECT_EQ (rows[1]->getAudioItem(), fresh) << "a row of the new item, not the dead one's";
        EXPECT_EQ (rows[1]->getNameLabel().getText(), "fresh");

        view.reset();
        // The item is taken out before it is deleted, so the list keeps no pointer to it and the
        // slot is free for the next case.
        fresh->moveToList (nullptr, -1, nullptr);
        delete fresh;
    }
}

TEST_F (ItemLists, aListViewDeletedWhileItsDropMenuIsOpenChangesNothing)
{
    LockCheckingList other;
    auto* x = addAudioItem (other, "x");

    auto target = makeListComp (true);
    AudioItemListComp source (&other, false, false, false);
    panel.addAndMakeVisible (source);
    source.setBounds (0, 250, 300, source.getHeight());

    ScopedHookAnswer<MenuHook> answer (AudioItemListComp::menuHook,
                                       [&] (juce::PopupMenu&)
                                       {
                                           // The view vanishes in the middle of its own drop
                                           // handling, so the code that runs after the hook may no
                                           // longer touch it.
                                           target.reset(); // the editor rebuilt its views meanwhile
                                           return (int)AudioItemList::copyDropId;
                                       });

    gesture.press (*itemRowsOf (source)[0], {150, 12}, right);
    gesture.dragBy (0, -20);
    gesture.dragTo (*target, {150, 60});
    pumpMessages();
    gesture.release();
    panel.finishDrags();
    pumpMessages();

    EXPECT_EQ (target, nullptr);
    // The answer was to copy, but the view that asked is gone, so both lists stay as they were.
    EXPECT_EQ (itemNames (list), "a b c d e");
    EXPECT_EQ (itemNames (other), "x");
    EXPECT_EQ (x->getCurrentList(), &other);
}

TEST_F (ItemLists, aRowMovedInFromAnotherEditorLeavesItsListUnderThatEditorsLockToo)
{
    // A second instance's editor: its own history and its own processing lock.
    EditorPanel second ({0, 250, 300, 100});
    // Nested in the first panel, so one gesture in that panel's window can drag from one editor to
    // the other.
    panel.addAndMakeVisible (second);
    ASSERT_EQ (second.getParentComponent(), &panel);

    LockCheckingList other;
    // Changes to this list are checked against the second editor's lock; holding only the first
    // panel's would count as unlocked.
    other.panel = &second;
    auto* x = addAudioItem (other, "x");
    other.changes = other.unlockedChanges = 0;

    auto target = makeListComp (true);
    AudioItemListComp source (&other, false, false, false);
    second.addAndMakeVisible (source);
    source.setBounds (0, 0, 300, source.getHeight());

    gesture.press (*itemRowsOf (source)[0], {150, 12}); // a plain drag moves
    gesture.dragBy (0, -20);
    gesture.dragTo (*target, {150, 60});
    pumpMessages();
    gesture.release();
    panel.finishDrags();
    pumpMessages();

    EXPECT_EQ (itemNames (list), "a b c d e x");
    EXPECT_EQ (itemNames (other), "");
    EXPECT_GT (other.changes, 0);
    EXPECT_EQ (other.unlockedChanges, 0) << "the list it left is walked by the other audio thread";
    // One drop changes two lists, and each change has to be made under the lock of the editor that
    // the list belongs to.
    EXPECT_EQ (list.unlockedChanges, 0);

    x->moveToList (&other, -1, nullptr); // back to the list that deletes it
}
