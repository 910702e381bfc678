/*
 * Shows a list of audio items in list components and checks, by row names, sizes, scroll position
 * and selection, how the views answer filters, clicks, keys and deletions. The views in most tests
 * read the fixture's list, so rows, filters and selection act on the same items, while gestures
 * and undo go through the fixture's panel. Changes to the list, a filter or the selection are
 * announced by messages, so the tests call pumpMessages() before they read what a message should
 * have altered. addFilter and rebuild act at once and need no pump.
 */
#include "ItemTestPanel.h"

#include "Orbolib/core/ListReadInterfaceArrayWrapper.h"
#include "Orbolib/gui/AudioItemComp.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/SearchBox.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
/** A filter by a rule of the test's; counts how often it is asked. */
struct RuleFilter : ListItemFilter
{
    explicit RuleFilter (std::function<bool (ListItem*)> r)
        : rule (std::move (r))
    {
    }
    bool accepts (ListItem* item) override
    {
        // Counted before the rule runs, so a refusal counts as a question too.
        ++asked;
        return rule (item);
    }
    // Swaps the rule and then announces it. The message is delivered later, so a view still shows
    // the old rule's rows until pumpMessages() has run.
    void changeRule (std::function<bool (ListItem*)> r)
    {
        rule = std::move (r);
        sendChangeMessage();
    }
    std::function<bool (ListItem*)> rule;
    int asked = 0;
};

/** The filter the EQ's reference pane uses: the search text is empty or in the name, any case. */
struct SearchTextFilter : ListItemFilter, juce::TextEditor::Listener
{
    bool accepts (ListItem* item) override
    {
        // An empty text accepts every item, so clearing the box ends the filtering while the
        // filter stays registered. The text "A" keeps snare and hat but not kick.
        return text.isEmpty() || item->getName().containsIgnoreCase (text);
    }
    void textEditorTextChanged (juce::TextEditor& editor) override
    {
        // Stored before the message goes out, so a view that asks again on receiving it is
        // answered by the new text.
        text = editor.getText();
        sendChangeMessage();
    }
    juce::String text;
};

/** The rows of a list component from top (or left) to bottom, by name. */
juce::String rowNames (const juce::Component& c)
{
    // Children are collected first and sorted afterwards, because their order in the component
    // need not be their order on screen.
    juce::Array<juce::Component*> rows;
    for (auto* child : c.getChildren())
        rows.add (child);
    // Rows of one list share either x or y, so the sum orders them along the other axis: one
    // comparison serves both orientations. Rows at y 0, 24 and 48 sort the same whatever their
    // common x is.
    std::sort (rows.begin(), rows.end(),
               [] (auto* a, auto* b) { return a->getY() + a->getX() < b->getY() + b->getX(); });

    juce::StringArray names;
    for (auto* r : rows)
        names.add (r->getName());
    return names.joinIntoString (" ");
}

/** A parent lays the list out taller than its rows (the rows keep their width, so the list does
    not size itself again): free area below the rows. */
void placeTallerThanItsRows (ListComp& view)
{
    // The first call gives the rows their width of 200, the second changes only the height. Three
    // rows end at 72, so a click at y 150 meets the list component itself and not a row.
    view.setSize (200, view.getHeight());
    view.setBounds (0, 0, 200, 200);
}

// Each test starts with kick, snare and hat at indexes 0 to 2, and items keeps plain pointers to
// them in that order. Items that a test adds are in this array only if the test puts them there.
struct ListWithSearch : ::testing::Test
{
    ListWithSearch()
    {
        for (auto* n : {"kick", "snare", "hat"})
            items.add (addAudioItem (list, n));
        list.panel = &panel;
    }

    // Declared before the list and so destroyed after it, which keeps the list's pointer to the
    // panel valid for as long as the list exists.
    ItemPanel panel;
    LockCheckingList list;
    juce::Array<TestAudioItem*> items;
};
} // namespace

TEST_F (ListWithSearch, aChangeThatShowsTheSameItemsKeepsTheRowsAndTheRowsFollowTheListOrder)
{
    ListComp view (list, ContentSizedComponent::vertical);
    // Only the width is chosen here; the height is the one the view has worked out, 24 pixels for
    // each of three rows.
    view.setSize (200, view.getHeight());
    EXPECT_EQ (rowNames (view), "kick snare hat");
    EXPECT_EQ (view.getHeight(), 72);

    // The child pointers are kept so that the comparison below tells rows that stayed from rows
    // that were made anew under the same names.
    juce::Array<juce::Component*> before;
    for (auto* c : view.getChildren())
        before.add (c);

    items[1]->setName ("clap");
    list.sendChangeMessage();
    pumpMessages();

    juce::Array<juce::Component*> after;
    for (auto* c : view.getChildren())
        after.add (c);
    EXPECT_EQ (before, after) << "a rename changes nothing that is shown";
    EXPECT_EQ (rowNames (view), "kick clap hat") << "the rows follow the name";

    // The test sends no message itself this time: adding an item has to reach the view by itself,
    // and the fourth row brings the height to 96.
    addAudioItem (list, "tom");
    pumpMessages();
    EXPECT_EQ (rowNames (view), "kick clap hat tom");
    EXPECT_EQ (view.getHeight(), 96);
}

TEST_F (ListWithSearch, filtersHideItemsAndShrinkTheComponent)
{
    struct Case
    {
        const char* name;
        std::function<bool (ListItem*)> rule;
        int orientation;
        const char* shown;
        // Size along the view's orientation, 24 for each row shown: two rows give 48, no rows give
        // 0.
        int extent;
    };
    const Case cases[] = {
        {"refuses everything", [] (ListItem*) { return false; }, ContentSizedComponent::vertical, "", 0},
        {"refuses everything, horizontally", [] (ListItem*) { return false; },
         ContentSizedComponent::horizontal, "", 0},
        {"refuses one", [] (ListItem* i) { return i->getName() != "snare"; }, ContentSizedComponent::vertical,
         "kick hat", 48},
        {"accepts everything", [] (ListItem*) { return true; }, ContentSizedComponent::horizontal,
         "kick snare hat", 72},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ListComp view (list, c.orientation);
        // Starts at a size that fits none of the cases, so an extent left unadjusted would be
        // noticed.
        view.setSize (100, 100);
        // Declared after the view, so in each pass the filter is destroyed first while still
        // registered with it.
        RuleFilter filter (c.rule);
        view.addFilter (&filter);

        EXPECT_EQ (rowNames (view), c.shown);
        EXPECT_EQ (view.getExtent(), c.extent);
        // Hidden items keep their place in this array, so an index into it is also an index into
        // the list; its size does not tell how many rows are shown.
        EXPECT_EQ (view.getShownItems().size(), 3) << "one entry per list index";
        // The picture has to agree with the layout: something is painted exactly when the extent
        // is not 0.
        EXPECT_EQ (paintedBounds (snapshot (view)).isEmpty(), c.extent == 0);
    }
}

TEST_F (ListWithSearch, theLastFilterIsAskedFirstAndARefusalEndsTheQuestions)
{
    ListComp view (list, ContentSizedComponent::vertical);
    RuleFilter first ([] (ListItem*) { return true; });
    RuleFilter last ([] (ListItem* i) { return i->getName() != "kick"; });
    view.addFilter (&first);
    // The second registration must have no effect. If it counted, the two items that pass the last
    // filter would be offered twice and first.asked would be 4, not 2.
    view.addFilter (&first);
    view.addFilter (&last);
    // Adding filters already asks them, so the counters start again here and hold the questions of
    // one rebuild only.
    first.asked = last.asked = 0;

    view.rebuild();
    // All three items go to the filter added last; it refuses kick, which leaves snare and hat for
    // the first.
    EXPECT_EQ (last.asked, 3);
    EXPECT_EQ (first.asked, 2) << "the refused item is not offered to the earlier filter";
    EXPECT_EQ (rowNames (view), "snare hat");

    last.changeRule ([] (ListItem*) { return true; });
    pumpMessages();
    EXPECT_EQ (rowNames (view), "kick snare hat");
}

TEST_F (ListWithSearch, clearingTheSearchBoxShowsEveryItemAgain)
{
    SearchBox search;
    ListComp view (list, ContentSizedComponent::vertical);
    panel.addAndMakeVisible (search);
    panel.addAndMakeVisible (view);
    search.setBounds (0, 0, 200, 24);
    view.setBounds (0, 30, 200, view.getHeight());

    // The clear button is a square as wide as the box is high, and the editor gets the rest: 200 -
    // 24 = 176.
    EXPECT_EQ (search.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 176, 24));
    EXPECT_EQ (search.getClearButton().getBounds(), juce::Rectangle<int> (176, 0, 24, 24));
    EXPECT_EQ (search.getClearButton().getComponentID(), "FilterClearButton");
    EXPECT_EQ (search.getEditor().getTextToShowWhenEmpty(), "search");

    SearchTextFilter filter;
    search.addListener (&filter);
    view.addFilter (&filter);

    // The true makes the editor tell its listeners. Without it the filter would not learn of the
    // text and the rows would stay.
    search.getEditor().setText ("A", true);
    pumpMessages();
    EXPECT_EQ (rowNames (view), "snare hat") << "case is ignored";
    EXPECT_EQ (view.getHeight(), 48);

    DesktopGesture gesture (panel);
    // The middle of the 24 by 24 button, in the button's own coordinates.
    gesture.click (search.getClearButton(), {12, 12});
    pumpMessages();
    EXPECT_EQ (search.getText(), "");
    EXPECT_EQ (rowNames (view), "kick snare hat");
    EXPECT_EQ (view.getHeight(), 72);

    // The filter is destroyed before the search box, so it has to leave the box's listeners while
    // both exist.
    search.removeListener (&filter);
}

TEST_F (ListWithSearch, selectingARowOutOfViewScrollsJustFarEnough)
{
    for (auto* n : {"a", "b", "c", "d", "e", "f", "g"})
        items.add (addAudioItem (list, n)); // ten rows, 240 pixels

    ListCompViewPort port (list, ViewPort::vertical);
    panel.addAndMakeVisible (port);
    port.setBounds (0, 0, 200, 100);
    auto* content = port.getListComp();
    ASSERT_NE (content, nullptr);
    // With 240 pixels of rows in a view of 100, the scroll range is 140; the positions below are
    // fractions of it.
    ASSERT_EQ (content->getHeight(), 240);

    // Where a row stands in the viewport after the selection's change message arrived.
    auto rowInView = [&] (int index)
    {
        pumpMessages();
        // getItem counts from the other end of the list: of ten items, index 0 is found at 9 and
        // index 6 at 3.
        auto* row = content->getItem (content->getNumItems() - 1 - index);
        // The content's y is minus the scrolled distance, so the shift turns a position in the
        // list into one in the viewport.
        return row->getBounds().translated (0, content->getY());
    };

    list.getSelection().selectOnly (items[6]);
    auto shown = rowInView (6);
    EXPECT_EQ (shown.getBottom(), 100) << "the end of a row below the view";
    // Row 6 spans 144 to 168. Bringing its end to 100 takes a scroll of 68 out of 140.
    EXPECT_NEAR (port.getScrollPosition(), (168.0 - 100.0) / 140.0, 1.0e-6);

    list.getSelection().selectOnly (items[1]);
    // Row 1 spans 24 to 48, above the offset of 68 that the last selection left. Scrolling back to
    // 24 puts its start at 0.
    EXPECT_EQ (rowInView (1).getY(), 0) << "the start of a row above the view";

    list.getSelection().selectOnly (items[2]);
    // Row 2 starts at 48, so at the unchanged offset of 24 it stands at 24. This depends on the
    // two selections before it.
    EXPECT_EQ (rowInView (2).getY(), 24) << "a row in view does not scroll";

    const auto position = port.getScrollPosition();
    RuleFilter hideA ([] (ListItem* i) { return i->getName() != "a"; });
    content->addFilter (&hideA);
    // With "a" hidden, the last of nine rows ends at 216, outside the view, so this selection
    // would normally call for scrolling.
    list.getSelection().selectOnly (items[9]);
    pumpMessages();
    EXPECT_NEAR (port.getScrollPosition(), position, 1.0e-9) << "while items are filtered out, no scrolling";
}

TEST_F (ListWithSearch, aDoubleClickOnTheFreeAreaAddsAnItemOnlyToAnEditableList)
{
    ListReadInterfaceArrayWrapper readOnly;
    // Wraps two of the fixture's own items, so the second case reads the same objects through a
    // reader that cannot add any.
    readOnly.setItems ({items[0], items[1]});

    struct Case
    {
        const char* name;
        ListReadInterface* reader;
        int expectedSize;
        const char* undo;
    };
    const Case cases[] = {
        {"an item list", &list, 4, "add item"},
        {"a read-only view", &readOnly, 2, ""},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both cases share the panel's history. Without this the first one's "add item" would
        // still be the description read in the second.
        panel.history.clearUndoHistory();
        ListComp view (*c.reader, ContentSizedComponent::vertical);
        panel.addAndMakeVisible (view);
        placeTallerThanItsRows (view);

        DesktopGesture gesture (panel);
        gesture.doubleClick (view, {100, 150});
        pumpMessages();

        EXPECT_EQ (c.reader->size(), c.expectedSize);
        // These counters belong to the fixture's list and run on through both cases.
        EXPECT_EQ (list.unlockedChanges, 0) << "the list changes under the processing lock";
        EXPECT_EQ (list.madeWithLock, 0) << "its menu runs with the lock free";
        EXPECT_EQ (panel.history.getUndoDescription(), juce::String (c.undo));
        panel.removeChildComponent (&view);
    }

    EXPECT_TRUE (list.getLastItem()->isSelected()) << "the new item is selected";
}

TEST_F (ListWithSearch, aClickOnTheFreeAreaClearsTheSelection)
{
    ListComp view (list, ContentSizedComponent::vertical);
    panel.addAndMakeVisible (view);
    placeTallerThanItsRows (view);
    list.getSelection().selectOnly (items[0]);
    list.getSelection().addToSelection (items[2]);

    DesktopGesture gesture (panel);
    gesture.click (view, {100, 150});
    // Read without pumping: the selection itself changes within the click, and only its message
    // comes later.
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);

    ChangeCounter selectionMessages (list.getSelection());
    gesture.click (view, {100, 150});
    EXPECT_EQ (selectionMessages.take(), 1) << "an empty selection still tells its listeners";
}

TEST_F (ListWithSearch, aFilterOrAReaderDeletedFirstIsNeverCalled)
{
    // Under ASan a call into the deleted filter or list stops the test.
    {
        auto filter = std::make_unique<RuleFilter> ([] (ListItem*) { return true; });
        ListComp view (list, ContentSizedComponent::vertical);
        view.addFilter (filter.get());
        // The view still has the filter registered. The item added next makes it build its rows
        // again, which is when it would ask the filter.
        filter.reset();
        addAudioItem (list, "tom");
        pumpMessages();
        EXPECT_EQ (rowNames (view), "kick snare hat tom");
    }
    {
        auto filter = std::make_unique<RuleFilter> ([] (ListItem*) { return true; });
        auto reader = std::make_unique<ListReadInterfaceArrayWrapper>();
        reader->setItems ({items[0]});
        {
            ListComp view (*reader, ContentSizedComponent::vertical);
            view.addFilter (filter.get());
            // The reader goes while the view is alive, so the view's destructor at the end of this
            // block runs without its list.
            reader.reset();
        }
        // Here the filter has outlived the view, and its message must not reach a view that is
        // gone.
        filter->changeRule ([] (ListItem*) { return false; });
        pumpMessages();
    }
}

TEST_F (ListWithSearch, viewsWhoseListIsDeletedPaintAndTakeClicks)
{
    // A list of the test's own, since the fixture's must last until the fixture is destroyed.
    auto doomed = std::make_unique<TestAudioItemList>();
    addAudioItem (*doomed, "a");
    ListCompViewPort port (*doomed, ViewPort::vertical);
    port.setSize (200, 100);
    paintAndClickAfter (port, [&] { doomed.reset(); });
    EXPECT_NE (port.getListComp(), nullptr);
    // The component stays in the viewport and reports null for its list instead of a dangling
    // pointer.
    EXPECT_EQ (port.getListComp()->getList(), nullptr);
}

TEST_F (ListWithSearch, aShiftRangeLeavesOutTheItemsAFilterHides)
{
    // Gives the list a second name with "kick" at index 3, so that the items to hide lie between
    // the two ends of the range.
    addAudioItem (list, "kick 2");
    ListComp view (list, ContentSizedComponent::vertical);
    panel.addAndMakeVisible (view);
    view.setBounds (0, 0, 300, view.getHeight());
    DesktopGesture gesture{panel};

    struct Case
    {
        const char* name;
        std::function<bool (ListItem*)> rule;
        // Names joined by spaces. As "kick 2" is a single name, "kick kick 2" means two selected
        // items.
        const char* selected;
    };
    const Case cases[] = {
        // Hidden items in the range would go with command 3 unseen.
        {"snare and hat hidden", [] (ListItem* i) { return i->getName().startsWith ("kick"); }, "kick kick 2"},
        {"nothing hidden", [] (ListItem*) { return true; }, "kick snare hat kick 2"},
    };

    RuleFilter filter ([] (ListItem*) { return true; });
    view.addFilter (&filter);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        filter.changeRule (c.rule);
        // The rows must match the new rule before they are fetched and clicked below.
        pumpMessages();
        list.getSelection().deselectAll();
        pumpMessages();

        auto rows = itemRowsOf (view);
        // Stops the test before getFirst and getLast could be null.
        ASSERT_GE (rows.size(), 2);
        // The plain click fixes one end of the range and the shift click sets the other. In the
        // first case these are list indexes 0 and 3, and 1 and 2 must stay unselected.
        gesture.click (*rows.getFirst(), {150, 12});
        gesture.click (*rows.getLast(), {150, 12}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        EXPECT_EQ (selectedNames (list), juce::String (c.selected));
    }
    gesture.release();
}

TEST_F (ListWithSearch, theArrowKeysStepOverTheItemsAFilterHides)
{
    addAudioItem (list, "kick 2");
    ListComp view (list, ContentSizedComponent::vertical);
    panel.addAndMakeVisible (view);
    view.setBounds (0, 0, 300, view.getHeight());
    RuleFilter filter ([] (ListItem* i) { return i->getName().startsWith ("kick"); });
    view.addFilter (&filter);
    DesktopGesture gesture{panel};

    struct Case
    {
        const char* from;
        int keyCode;
        const char* selected;
    };
    const Case cases[] = {
        {"kick", juce::KeyPress::downKey, "kick 2"}, // over snare and hat
        {"kick 2", juce::KeyPress::downKey, "kick"}, // wrapped
        {"kick", juce::KeyPress::upKey, "kick 2"},   // wrapped, over hat and snare
        {"kick 2", juce::KeyPress::upKey, "kick"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.keyCode));
        auto rows = itemRowsOf (view);
        ASSERT_EQ (rows.size(), 2);
        // Found by name, so the order of the rows does not matter. With exactly two rows, the
        // other one is the match if the first is not.
        auto* from = rows[0]->getName() == c.from ? rows[0] : rows[1];
        // Each case selects its own starting item, so none depends on where the one before it
        // ended.
        list.getSelection().selectOnly (from->getListItem());
        pumpMessages();

        // True means that the row used the key itself.
        EXPECT_TRUE (gesture.key (*from, juce::KeyPress (c.keyCode)));
        EXPECT_EQ (selectedNames (list), juce::String (c.selected));
    }
    gesture.release();
}
