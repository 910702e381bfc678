/*
 * Checks how a component finds its history, how actions are recorded there, and how the history
 * owns removed items. The search climbs from a component's parent to the first history source, and
 * performUndoable applies an action with or without a history at the end of that climb. Removed
 * items live in the history's trash until it is cleared or destroyed. Further tests measure how
 * many transactions are kept, and use a second thread to see that the given lock is held while
 * lists change or the trash is emptied.
 */
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/HistorySource.h"
#include "TestHelpers.h"
#include "TestListTypes.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
// A null history is a valid state: the component is then a source that has nothing to offer.
struct HistoryHolder : juce::Component, HistorySource
{
    explicit HistoryHolder (OrboHistory* h = nullptr)
        : history (h)
    {
    }
    OrboHistory* getHistory() override { return history; }
    OrboHistory* history;
};

// Counts how often it was applied; its size decides how much of the history it takes up.
struct CountingAction : juce::UndoableAction
{
    explicit CountingAction (int* counter, int unitsToTake = 10)
        : count (counter)
        , units (unitsToTake)
    {
    }
    // The comma expression changes the counter and then reports success. As undo counts down, the
    // counter holds applications minus undos.
    bool perform() override { return ++*count, true; }
    bool undo() override { return --*count, true; }
    int getSizeInUnits() override { return units; }
    int* count;
    int units;
};

// Asks from another thread whether the lock is free at the moment the list changes.
struct LockProbe : ListListener
{
    explicit LockProbe (juce::CriticalSection& l)
        : lock (l)
    {
    }

    void itemAdded (List*, ListItem*) override { freeWhenAdded.add (isFreeElsewhere()); }
    void itemRemoved (List*, ListItem*) override { freeWhenRemoved.add (isFreeElsewhere()); }

    // The lock can be entered again by the thread that holds it, so asking from the same thread
    // would succeed even while it is held. The join ends the other thread before its answer is
    // read.
    bool isFreeElsewhere()
    {
        bool free = false;
        std::thread other (
            [&]
            {
                free = lock.tryEnter();
                if (free)
                    lock.exit();
            });
        other.join();
        return free;
    }

    juce::CriticalSection& lock;
    juce::Array<bool> freeWhenAdded, freeWhenRemoved;
};
} // namespace

TEST (findHistory, startsAtTheParentAndStopsAtTheFirstSource)
{
    OrboHistory history;
    HistoryHolder outer (&history);
    juce::Component middle, leaf;
    outer.addAndMakeVisible (middle);
    middle.addAndMakeVisible (leaf);

    EXPECT_EQ (findHistory (&leaf), &history);
    EXPECT_EQ (findHistory (&middle), &history);
    EXPECT_EQ (findHistory (&outer), nullptr) << "the component itself is never asked";
    EXPECT_EQ (findHistory (nullptr), nullptr);
}

TEST (findHistory, aSourceWithoutHistoryStopsTheSearch)
{
    // The inner holder has no history. The search ends there and does not go on to the outer one.
    OrboHistory history;
    HistoryHolder outer (&history), inner;
    juce::Component leaf;
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (leaf);

    int applied = 0;
    // The result tells whether the action was recorded, not whether it ran: it is false here
    // although the counter rises to 1.
    EXPECT_FALSE (performUndoable (std::make_unique<CountingAction> (&applied), &leaf));
    EXPECT_EQ (applied, 1) << "applied at once";
    EXPECT_FALSE (history.canUndo()) << "not recorded in the higher history";
    EXPECT_EQ (beginTransaction ("x", &leaf), nullptr);
}

TEST (performUndoable, recordsTheActionInTheTransactionOfTheHistoryFound)
{
    OrboHistory history;
    HistoryHolder holder (&history);
    juce::Component leaf;
    holder.addAndMakeVisible (leaf);

    int applied = 0;
    EXPECT_EQ (beginTransaction ("toggle mute", &leaf), &history);
    EXPECT_TRUE (performUndoable (std::make_unique<CountingAction> (&applied), &leaf));
    EXPECT_EQ (history.getUndoDescription(), "toggle mute");

    EXPECT_TRUE (history.undoLast());
    EXPECT_EQ (applied, 0);
    EXPECT_TRUE (history.redoLast());
    EXPECT_EQ (applied, 1);
}

TEST (OrboHistory, clearingTheHistoryDeletesTheTrash)
{
    OrboHistory history;
    TestList list;
    auto* item = addTestItem (list, "a");
    juce::WeakReference<ListItem> alive (item);

    history.beginNewTransaction ("remove a");
    // The item has left the list but lives on in the trash, so that an undo could bring it back.
    // The weak reference shows when it is really deleted.
    item->removeToTrash (&history);
    ASSERT_NE (alive.get(), nullptr);
    EXPECT_EQ (item->trashedCalls, 1);

    history.clearHistory();
    EXPECT_EQ (alive.get(), nullptr);
    EXPECT_EQ (history.getTrashList().size(), 0);
    EXPECT_FALSE (history.undoLast()) << "nothing is left to restore";
    EXPECT_EQ (list.size(), 0);
}

TEST (OrboHistory, destroyingTheHistoryDeletesTheTrash)
{
    TestList list;
    juce::WeakReference<ListItem> alive;
    {
        // The inner scope destroys the history first, while the list it took the item from still
        // exists.
        OrboHistory history;
        alive = addTestItem (list, "a");
        alive->removeToTrash (&history);
        ASSERT_NE (alive.get(), nullptr);
    }
    EXPECT_EQ (alive.get(), nullptr);
}

TEST (OrboHistory, keeps30000UnitsButAtLeast30Transactions)
{
    struct Case
    {
        int unitsPerTransaction, transactions, expectedUndos;
    };

    // 100 transactions of 10 units take 1000 and all stay. At 500 units, 30000 / 500 = 60 stay. At
    // 2000 units 15 would fill the limit, but the minimum of 30 wins.
    for (auto c : {Case{10, 100, 100}, Case{500, 100, 60}, Case{2000, 40, 30}})
    {
        OrboHistory history;
        int applied = 0;

        for (int i = 0; i < c.transactions; ++i)
        {
            // Each action gets its own transaction, since undoLast goes back by a whole one and
            // the loop below counts them.
            history.beginNewTransaction ("step");
            history.perform (new CountingAction (&applied, c.unitsPerTransaction));
        }

        int undos = 0;
        while (history.undoLast())
            ++undos;

        EXPECT_EQ (undos, c.expectedUndos) << c.unitsPerTransaction << " units each";
    }
}

TEST (OrboHistory, undoAndRedoHoldTheGivenLockWhileTheyChangeLists)
{
    juce::CriticalSection callbackLock;
    OrboHistory history (&callbackLock);
    EXPECT_EQ (&history.getLock(), &callbackLock);

    TestList list;
    auto* item = addTestItem (list, "a");
    history.beginNewTransaction ("remove a");
    item->removeToTrash (&history);

    LockProbe probe (callbackLock);
    // Added after the first removal, so the arrays hold one entry each, from the undo and the
    // redo.
    list.addListListener (&probe);

    history.undoLast();
    history.redoLast();
    EXPECT_EQ (probe.freeWhenAdded, juce::Array<bool>{false})
        << "the undo moved the item back under the lock";
    EXPECT_EQ (probe.freeWhenRemoved, juce::Array<bool>{false}) << "the redo removed it under the lock";

    // The probe is declared after the list and so destroyed before it, hence it must be taken off
    // first.
    list.removeListListener (&probe);
}

TEST (OrboHistory, clearHistoryHoldsTheGivenLockWhileItDeletesTheTrash)
{
    // Tells from its destructor whether another thread could take the lock.
    struct ProbingItem : TestItem
    {
        // The references are used in the destructor, so the probe and the flag must outlive the
        // item.
        ProbingItem (LockProbe& p, bool& answer)
            : probe (p)
            , freeWhenDeleted (answer)
        {
        }
        ~ProbingItem() override { freeWhenDeleted = probe.isFreeElsewhere(); }
        LockProbe& probe;
        bool& freeWhenDeleted;
    };

    juce::CriticalSection callbackLock;
    OrboHistory history (&callbackLock);
    LockProbe probe (callbackLock);
    // Starts as true, so the test also fails if the item is never deleted.
    bool freeWhenDeleted = true;

    TestList list;
    auto* item = new ProbingItem (probe, freeWhenDeleted);
    // The item needs a list to be removed from before it can go to the trash.
    item->moveToList (&list, -1, nullptr);
    item->removeToTrash (&history);

    history.clearHistory();
    EXPECT_EQ (history.getTrashList().size(), 0);
    EXPECT_FALSE (freeWhenDeleted);
}
