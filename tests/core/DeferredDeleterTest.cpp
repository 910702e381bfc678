/*
 * Checks when a list item that a reader still holds is really deleted. The tests mark items as
 * read with retainForAudio, then remove them through the trash, by clearing the list or by
 * destroying it. Items in use wait in one shared deleter until a sweep finds them released. Weak
 * references show the moment of deletion, since they turn null with the object.
 */
#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/OrboHistory.h"
#include "TestListTypes.h"

#include <gtest/gtest.h>

namespace
{
// Sweeps what earlier tests may have left waiting, so each test sees only its own objects.
struct DeferredDeletion : ::testing::Test
{
    void SetUp() override { DeferredDeleter::getInstance()->sweep(); }

    DeferredDeleter& deleter() { return *DeferredDeleter::getInstance(); }
};
} // namespace

TEST_F (DeferredDeletion, anObjectNoReaderHoldsIsDeletedAtOnce)
{
    TestList list;
    juce::WeakReference<ListItem> plain (addTestItem (list, "a"));

    list.clear (nullptr);
    EXPECT_EQ (plain.get(), nullptr);
    EXPECT_EQ (deleter().getNumPending(), 0);
}

TEST_F (DeferredDeletion, anObjectInUseSurvivesAHistoryClearUntilTheSweepAfterItsRelease)
{
    OrboHistory history;
    TestList list;
    auto* item = addTestItem (list, "a");
    juce::WeakReference<ListItem> alive (item);

    item->retainForAudio(); // a voice starts reading it
    item->removeToTrash (&history);
    history.clearHistory();

    ASSERT_NE (alive.get(), nullptr) << "a voice still reads it";
    EXPECT_EQ (history.getTrashList().size(), 0);
    EXPECT_EQ (deleter().getNumPending(), 1);
    EXPECT_TRUE (deleter().isSweepScheduled());

    // The voice has not let go yet, so this sweep must keep the item.
    deleter().sweep();
    ASSERT_NE (alive.get(), nullptr);

    item->releaseFromAudio();
    deleter().sweep();
    EXPECT_EQ (alive.get(), nullptr);
    EXPECT_EQ (deleter().getNumPending(), 0);
    EXPECT_FALSE (deleter().isSweepScheduled());
}

TEST_F (DeferredDeletion, deletionsWithoutAHistoryWaitForReadersToo)
{
    juce::WeakReference<ListItem> cleared, destroyed;
    // These raw pointers outlive the list and stay usable after it only because each item is
    // retained before its removal.
    TestItem* clearedItem = nullptr;
    TestItem* destroyedItem = nullptr;
    {
        TestList list;
        clearedItem = addTestItem (list, "cleared");
        clearedItem->retainForAudio();
        cleared = clearedItem;
        list.clear (nullptr);
        EXPECT_EQ (list.size(), 0);

        destroyedItem = addTestItem (list, "destroyed");
        destroyedItem->retainForAudio();
        destroyed = destroyedItem;
    }

    ASSERT_NE (cleared.get(), nullptr);
    ASSERT_NE (destroyed.get(), nullptr);
    EXPECT_EQ (deleter().getNumPending(), 2);

    {
        // A second use on top of the first: after one release a reader is left, so the sweep takes
        // the cleared item and keeps this one.
        ScopedAudioUse anotherReader (destroyedItem);
        destroyedItem->releaseFromAudio();
        clearedItem->releaseFromAudio();
        deleter().sweep();
        EXPECT_EQ (cleared.get(), nullptr);
        ASSERT_NE (destroyed.get(), nullptr) << "one reader still holds it";
    }

    deleter().sweep();
    EXPECT_EQ (destroyed.get(), nullptr);
}
