/*
 * Runs the list classes against a fresh history and list for each fixture test. Items move between
 * lists, the trash and read-only views, and most checks compare the names in order, joined by
 * spaces. Undoable calls take the history as an argument; beginNewTransaction marks where one undo
 * stops, so a test calls it before the step it wants to revert alone. The item lists own their
 * items, while the trash inside the history takes over those that are removed or whose creation is
 * undone.
 */
#include "Orbolib/core/AggregatedListReader.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/ListReadInterfaceArrayWrapper.h"
#include "Orbolib/core/OrboHistory.h"
#include "TestHelpers.h"
#include "TestListTypes.h"

#include <gtest/gtest.h>

namespace
{
// The list is declared after the history, so it is destroyed first, while the trash still exists.
struct ListFixture : ::testing::Test
{
    TestItem* add (const juce::String& name) { return addTestItem (list, name); }
    juce::String trashNames() { return namesOf (history.getTrashList()); }

    OrboHistory history;
    TestList list;
};

struct CountingListener : ListListener
{
    void itemAdded (List*, ListItem*) override { ++added; }
    void itemRemoved (List*, ListItem*) override { ++removed; }
    int added = 0;
    int removed = 0;
};

struct Aggregate : AggregatedListReader
{
    juce::CriticalSection& getLock() override { return lock; }
    juce::CriticalSection lock;
};

// Offers a history to child components: a button placed inside it can reach the history through
// its parent, a button without a parent can't.
struct HistoryHolder : juce::Component, HistorySource
{
    OrboHistory* getHistory() override { return history; }
    OrboHistory* history = nullptr;
};
} // namespace

TEST_F (ListFixture, appendingAnItemOfTheSameListMovesItToTheEndAndTellsIt)
{
    auto* a = add ("a");
    add ("b");
    auto* c = add ("c");
    const int callsBefore = c->listChangedCalls;

    // Index -1 means append. The order stays a b c because c is already last, yet the item still
    // hears of one change.
    c->moveToList (&list, -1, nullptr);
    EXPECT_EQ (namesOf (list), "a b c");
    EXPECT_EQ (c->listChangedCalls, callsBefore + 1) << "the last item is taken out and appended again";

    a->moveToList (&list, -1, nullptr);
    EXPECT_EQ (namesOf (list), "b c a");
}

TEST_F (ListFixture, moveUpWrapsTheFirstItemAndMoveDownKeepsTheLast)
{
    auto* a = add ("a");
    add ("b");
    add ("c");

    // Moving up from index 0 wraps to the end, so a b c becomes b c a.
    a->moveUp (&history);
    EXPECT_EQ (namesOf (list), "b c a");

    const int callsBefore = a->listChangedCalls;
    a->moveDown (&history);
    EXPECT_EQ (namesOf (list), "b c a");
    EXPECT_EQ (a->listChangedCalls, callsBefore + 1);

    // Separates this move from the two above, so the undo below reverts b a c to b c a and doesn't
    // also take back the wrap.
    history.beginNewTransaction ("move");
    list.getItem (1)->moveDown (&history);
    EXPECT_EQ (namesOf (list), "b a c");

    history.undoLast();
    EXPECT_EQ (namesOf (list), "b c a");
}

TEST_F (ListFixture, moveUpMoveDownAndRemoveToTrashNeedAnUndoManager)
{
    add ("a");
    auto* b = add ("b");

    // Unlike moveToList, which accepts a null history, these three calls do nothing without one.
    b->moveUp (nullptr);
    b->removeToTrash (nullptr);
    list.getItem (0)->moveDown (nullptr);

    EXPECT_EQ (namesOf (list), "a b");
    EXPECT_EQ (history.getTrashList().size(), 0);
}

TEST_F (ListFixture, clearListTrashesRemovableItemsLastFirstAndOneUndoRestoresThem)
{
    add ("a");
    add ("x")->removable = false;
    add ("b");
    add ("c");
    list.getSelection().selectOnly (list.getItem (0));

    history.beginNewTransaction ("clear list");
    list.clear (&history);
    EXPECT_EQ (namesOf (list), "x");
    // Items leave from the back: c at index 3, b at 2, a at 0. Undo runs the other way, so each
    // old index is valid again when its item returns: a at 0 gives a x, b at 2 gives a x b, and c
    // at 3 completes the list.
    EXPECT_EQ (trashNames(), "c b a");
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);

    history.undoLast();
    EXPECT_EQ (namesOf (list), "a x b c") << "every item back at its old index";
    EXPECT_EQ (history.getTrashList().size(), 0);
    EXPECT_EQ (history.getRedoDescription(), "clear list");

    history.redoLast();
    EXPECT_EQ (namesOf (list), "x");
}

TEST_F (ListFixture, undoingTheCreationOfAnItemMovesItToTheTrash)
{
    history.beginNewTransaction ("add item");
    auto* item = list.addNewItem (&history);
    ASSERT_NE (item, nullptr);
    // A weak reference turns null when the item is deleted, so survival can be checked without
    // touching freed memory.
    juce::WeakReference<ListItem> alive (item);
    EXPECT_EQ (namesOf (list), "new");

    history.undoLast();
    EXPECT_EQ (list.size(), 0);
    ASSERT_NE (alive.get(), nullptr) << "undo keeps the item for a redo";
    EXPECT_EQ (history.getTrashList().indexOf (item), 0);
    EXPECT_EQ (item->getCurrentList(), &history.getTrashList());

    history.redoLast();
    EXPECT_EQ (list.indexOf (item), 0);
    EXPECT_EQ (history.getTrashList().size(), 0);
}

TEST_F (ListFixture, addNewItemWithoutAFactoryOrAnItemMakesNothing)
{
    SimpleOwnedList noFactory;
    EXPECT_EQ (noFactory.addNewItem (&history), nullptr);

    struct NoItems : TestList
    {
        TestItem* createNewItem (const juce::XmlElement*) override { return nullptr; }
    } noItems;
    EXPECT_EQ (noItems.addNewItem (&history), nullptr);
    // A creation that yields no item must not leave an empty step in the history.
    EXPECT_FALSE (history.canUndo());
}

TEST_F (ListFixture, indexOfAnAbsentItemDependsOnTheKindOfList)
{
    auto* a = add ("a");
    auto* b = add ("b");
    TestItem stranger;

    ListReadInterfaceArrayWrapper wrapper;
    wrapper.setItems ({a, b});
    Aggregate aggregate;
    aggregate.addReader (&list);

    struct Case
    {
        const char* kind;
        ListReadInterface* reader;
        // For the two views an absent item gives 0, the same as the first item, so their result
        // alone can't tell whether an item is present.
        int absentIndex;
    };

    const Case cases[] = {
        {"owning list", &list, -1},
        {"trash", &history.getTrashList(), -1},
        {"array wrapper", &wrapper, 0},
        {"aggregated reader", &aggregate, 0},
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (c.reader->indexOf (&stranger), c.absentIndex) << c.kind;
        // The trash is left out because b was never removed; the other three hold a and b, with b
        // at 1.
        if (c.reader != &history.getTrashList())
            EXPECT_EQ (c.reader->indexOf (b), 1) << c.kind;
    }
}

TEST_F (ListFixture, aggregatedReaderListsTheLastAddedReaderFirst)
{
    add ("a1");
    add ("a2");
    TestList other;
    addTestItem (other, "b1");

    Aggregate aggregate;
    ChangeCounter changes (aggregate);
    aggregate.addReader (&list);
    aggregate.addReader (&other);
    // Adding a known reader again neither duplicates nor moves it: had it moved to the front, the
    // names would read a1 a2 b1.
    aggregate.addReader (&list);

    EXPECT_EQ (aggregate.getNumReaders(), 2);
    EXPECT_EQ (changes.take(), 1) << "messages coalesce, but a repeated add still sends one";
    EXPECT_EQ (namesOf (aggregate), "b1 a1 a2");
    EXPECT_EQ (aggregate.getItem (3), nullptr);
    EXPECT_EQ (aggregate.getItem (-1), nullptr);

    aggregate.removeReader (&other);
    EXPECT_EQ (namesOf (aggregate), "a1 a2");

    aggregate.removeAllReaders();
    EXPECT_EQ (aggregate.size(), 0);
}

TEST_F (ListFixture, listenersHearEveryInsertAndRemoveEvenWhenNothingChanges)
{
    auto* a = add ("a");
    CountingListener listener;
    list.addListListener (&listener);

    // The item is already at index 0, so the size stays 1, but listeners still get itemAdded. They
    // can't take a call as proof that the contents changed.
    list.insertItem (a, 0);
    EXPECT_EQ (list.size(), 1) << "an item is never held twice";
    EXPECT_EQ (listener.added, 1);

    TestItem stranger;
    list.removeItem (&stranger);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (listener.removed, 1);

    // The listener is a local and dies before the fixture's list, so it has to be unregistered
    // here.
    list.removeListListener (&listener);
}

TEST_F (ListFixture, writtenItemsAreReadBackInOrderAsFullState)
{
    add ("a");
    add ("b");
    add ("c");

    juce::XmlElement element ("list");
    list.writeXml (&element, XmlFlags::preset);
    ASSERT_EQ (element.getNumChildElements(), 3);
    EXPECT_EQ (element.getChildElement (0)->getTagName(), "testitem");
    EXPECT_EQ (element.getChildElement (2)->getStringAttribute ("name"), "c");

    TestList copy;
    copy.readXml (&element, XmlFlags::preset, nullptr);
    EXPECT_EQ (namesOf (copy), "a b c");

    // The list was written and read with the preset flags, yet its items are handed fullState.
    for (auto* item : copy.getAllItems())
        EXPECT_EQ (dynamic_cast<TestItem*> (item)->flagsRead, XmlFlags::fullState);
}

TEST_F (ListFixture, readingThroughTheHistoryIsUndoable)
{
    juce::XmlElement element ("list");
    element.createNewChildElement ("testitem")->setAttribute ("name", "a");
    element.createNewChildElement ("unknown");

    history.beginNewTransaction ("load preset");
    list.readXml (&element, XmlFlags::fullState, &history);
    EXPECT_EQ (namesOf (list), "a") << "an element the list makes nothing of is skipped";

    history.undoLast();
    EXPECT_EQ (list.size(), 0);
    // Undoing the read moves the created item to the trash, where a redo can find it, instead of
    // deleting it.
    EXPECT_EQ (trashNames(), "a");
}

TEST_F (ListFixture, clearWithoutHistoryDeletesRemovableItems)
{
    juce::WeakReference<ListItem> a (add ("a"));
    auto* locked = add ("locked");
    locked->removable = false;

    // With no history there is no trash to receive the items, so removable ones are deleted at
    // once.
    list.clear (nullptr);
    EXPECT_EQ (a.get(), nullptr);
    EXPECT_EQ (namesOf (list), "locked");
}

TEST_F (ListFixture, destroyingAListDeletesItsItemsWithoutTellingListeners)
{
    CountingListener listener;
    juce::WeakReference<ListItem> a, b;
    {
        TestList doomed;
        a = addTestItem (doomed, "a");
        b = addTestItem (doomed, "b");
        // Needs no unregistering, since the list dies before the listener and reports no removals
        // while doing so.
        doomed.addListListener (&listener);
    }

    EXPECT_EQ (a.get(), nullptr);
    EXPECT_EQ (b.get(), nullptr);
    EXPECT_EQ (listener.removed, 0);
}

TEST_F (ListFixture, aRemovedItemLeavesTheSelectionSoClearingTheTrashLeavesNoDanglingEntry)
{
    add ("a");
    auto* b = add ("b");
    list.getSelection().addToSelection (b);

    b->removeToTrash (&history);
    // The selection has to drop the item when it leaves the list; once the trash is cleared, an
    // entry left behind would point to a deleted item.
    EXPECT_FALSE (list.getSelection().isSelected (b));

    history.clearHistory();
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);
}

TEST_F (ListFixture, neighboursWrapAroundTheList)
{
    auto* a = add ("a");
    auto* b = add ("b");
    auto* c = add ("c");

    EXPECT_EQ (a->getPreviousWrapped(), c);
    EXPECT_EQ (c->getNextWrapped(), a);
    EXPECT_EQ (a->getNextItem(), b);
    EXPECT_EQ (c->getNextItem(), nullptr);

    juce::Array<ListItem*> items{c, a, b};
    // compareByIndex gives a signed result, while std::sort needs a less-than test, hence the
    // comparison with 0.
    std::sort (items.begin(), items.end(),
               [] (ListItem* x, ListItem* y) { return ListItem::compareByIndex (x, y) < 0; });
    EXPECT_EQ (items, (juce::Array<ListItem*>{a, b, c}));

    // An item in no list has index -1, no neighbours even with wrapping, and counts as not
    // selected.
    TestItem loose;
    EXPECT_EQ (loose.getIndex(), -1);
    EXPECT_EQ (loose.getNextWrapped(), nullptr);
    EXPECT_FALSE (loose.isSelected());
}

TEST_F (ListFixture, highlightingSendsAMessageOnlyWhenItChanges)
{
    auto* a = add ("a");
    ChangeCounter changes (*a);
    a->setHighlighted (true);
    EXPECT_EQ (changes.take(), 1);
    a->setHighlighted (true);
    // take starts counting anew, so 0 means that setting the same state again sent nothing.
    EXPECT_EQ (changes.take(), 0);
    EXPECT_TRUE (a->isHighlighted());
}

TEST_F (ListFixture, arrayWrapperUsesItsOwnersSelectionWhileTheOwnerLives)
{
    auto owner = std::make_unique<TestList>();
    ListReadInterfaceArrayWrapper wrapper (owner.get());
    EXPECT_EQ (&wrapper.getSelection(), &owner->getSelection());

    ChangeCounter changes (wrapper);
    // The item belongs to the fixture's list, not to owner: the wrapper takes only the selection
    // from its owner, and its items may come from elsewhere.
    wrapper.setItems ({add ("a")});
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (wrapper.getItem (1), nullptr);

    owner.reset();
    // getSelection returns a reference, so once the owner is gone the wrapper must still supply
    // some selection, here an empty one.
    EXPECT_EQ (wrapper.getSelection().getNumSelected(), 0);
    EXPECT_NE (&wrapper.getSelection(), nullptr);
}

TEST_F (ListFixture, addAndClearButtonsWorkInTheirOwnTransactions)
{
    HistoryHolder holder;
    holder.history = &history;
    juce::TextButton button;
    holder.addAndMakeVisible (button);

    list.getAddButtonListener().buttonClicked (&button);
    EXPECT_EQ (namesOf (list), "new");
    EXPECT_EQ (history.getUndoDescription(), "add item");

    list.getClearButtonListener().buttonClicked (&button);
    EXPECT_EQ (list.size(), 0);
    EXPECT_EQ (history.getUndoDescription(), "clear list");
    EXPECT_EQ (trashNames(), "new");

    juce::TextButton loose;
    list.getAddButtonListener().buttonClicked (&loose);
    EXPECT_EQ (list.size(), 1) << "without a history the item is added at once";
    // The direct add leaves the history as it was, so the latest undo step is still the clearing.
    EXPECT_EQ (history.getUndoDescription(), "clear list");
}

TEST_F (ListFixture, undoAndRedoTellTheItemWhereItGoes)
{
    TestList other;
    auto* item = add ("a");

    history.beginNewTransaction ("move");
    item->moveToList (&other, -1, &history);
    EXPECT_EQ (item->listWillChangeTargets, (juce::Array<List*>{&other}))
        << "told once before the first move";

    history.undoLast();
    history.redoLast();
    // The item is told its destination before each move: other at first, list on undo, other again
    // on redo.
    EXPECT_EQ (item->listWillChangeTargets, (juce::Array<List*>{&other, &list, &other}));

    List* trash = &history.getTrashList();
    history.beginNewTransaction ("remove a");
    item->removeToTrash (&history);
    history.undoLast();
    history.redoLast();
    // The item was in other when removed, so the last three entries are the trash, back to other
    // on undo, and the trash on redo.
    EXPECT_EQ (item->listWillChangeTargets,
               (juce::Array<List*>{&other, &list, &other, trash, &other, trash}));
    EXPECT_EQ (item->willBeTrashedCalls, 1) << "the undo manager redoes what willBeTrashed did itself";
    EXPECT_EQ (item->trashedCalls, 2);
}

TEST_F (ListFixture, undoIntoADeletedListKeepsTheItemInTheTrash)
{
    auto source = std::make_unique<TestList>();
    auto* item = addTestItem (*source, "a");

    history.beginNewTransaction ("move");
    item->moveToList (&list, -1, &history);
    // The item has already moved to list, so deleting its former list doesn't delete it, but
    // leaves the undo with no list to return it to.
    source.reset();

    EXPECT_TRUE (history.undoLast());
    EXPECT_EQ (list.size(), 0);
    EXPECT_EQ (history.getTrashList().indexOf (item), 0) << "the trash owns it instead of nobody";
}

TEST_F (ListFixture, selectionIsRestoredFromAFullStateOnly)
{
    add ("a");
    add ("b");
    add ("c");

    juce::XmlElement element ("list");
    auto* stored = element.createNewChildElement ("selecteditems");
    // The stored order is kept, so 2 then 0 selects c before a; 99 and -5 lie outside 0 to 2 and
    // are skipped.
    for (int index : {2, 0, 99, -5})
        stored->createNewChildElement ("item")->setAttribute ("value", index);

    struct Case
    {
        int flags;
        const char* selected;
    };

    for (auto c :
         {Case{XmlFlags::fullState, "c a"}, Case{XmlFlags::preset, ""}, Case{XmlFlags::duplicate, ""}})
    {
        // Selecting b first shows that restoring replaces the selection: b is gone in all three
        // cases, and the preset and duplicate flags end with nothing selected.
        list.getSelection().selectOnly (list.getItem (1));
        list.restoreSelection (&element, c.flags);

        juce::StringArray names;
        for (auto* item : list.getSelection())
            names.add (item->getName());
        EXPECT_EQ (names.joinIntoString (" "), c.selected) << "flags " << c.flags;
    }
}
