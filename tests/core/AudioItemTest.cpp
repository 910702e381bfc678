/*
 * Follows single audio items through saving, copying, selecting, removal with undo, drops and
 * deferred deletion. Most tests put items into the fixture's list without undo and then open a
 * named transaction, so one undo reverses just the step under test. A removed item moves to the
 * history's trash but remembers its owning list, and several tests check what it may still do to
 * that list from there. The last test covers deletion without a history, where an item held for
 * audio has to outlive its list.
 */
#include "AudioItemTestTypes.h"
#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/core/Preset.h"
#include "TestHelpers.h"
#include "TestListTypes.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
struct AudioItemFixture : ::testing::Test
{
    TestAudioItem* add (const juce::String& name) { return addAudioItem (list, name); }

    OrboHistory history;
    TestAudioItemList list;
};
} // namespace

TEST_F (AudioItemFixture, addToXmlWritesTypeIdMutedSoloedAndNameInThatOrder)
{
    auto* item = add ("kick");
    // Only one of the two flags is set, so writing them under each other's names would fail the
    // checks below.
    item->setMuted (true);

    juce::XmlElement parent ("parent");
    item->addToXml (&parent, XmlFlags::fullState);

    auto* element = parent.getChildByName ("audioitem");
    ASSERT_NE (element, nullptr);
    // Joining the names makes the order part of the check, not just the presence of each
    // attribute.
    EXPECT_EQ (attributeNames (*element).joinIntoString (" "), "type id muted soloed name");
    EXPECT_EQ (element->getStringAttribute ("type"), "audioitem");
    EXPECT_EQ (element->getStringAttribute ("id"), item->getId().toString());
    EXPECT_EQ (element->getStringAttribute ("muted"), "1");
    EXPECT_EQ (element->getStringAttribute ("soloed"), "0");
    EXPECT_EQ (element->getStringAttribute ("name"), "kick");
}

TEST_F (AudioItemFixture, readingKeepsTheIdAndAMissingAttributeKeepsTheCurrentValue)
{
    auto* source = add ("kick");
    source->setSoloed (true);
    juce::XmlElement parent ("parent");
    source->addToXml (&parent, XmlFlags::fullState);

    TestAudioItem restored ("other");
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getId(), source->getId());
    EXPECT_EQ (restored.getName(), "kick");
    EXPECT_TRUE (restored.isSoloed());
    EXPECT_EQ (restored.getFlags(), XmlFlags::idle);

    const auto id = restored.getId();
    // An element without attributes leaves name and id as they were, but solo, true until now,
    // falls back to false.
    juce::XmlElement bare ("audioitem");
    restored.readXml (&bare, XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getName(), "kick");
    EXPECT_EQ (restored.getId(), id);
    EXPECT_FALSE (restored.isSoloed()) << "the flags default to false";
}

TEST_F (AudioItemFixture, duplicateAppendsACopyWithANewIdTheSameFlagsAndTheSuffix)
{
    auto* a = add ("kick");
    add ("snare");
    a->setMuted (true);

    history.beginNewTransaction ("duplicate kick");
    // A null target means the item's own list. The copy goes to the end, after "snare", not next
    // to its original.
    auto* copy = a->duplicate (nullptr, &history);

    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (namesOf (list), "kick snare kick copy");
    EXPECT_NE (copy->getId(), a->getId());
    EXPECT_TRUE (copy->isMuted());
    EXPECT_FALSE (copy->isSoloed());

    history.undoLast();
    EXPECT_EQ (namesOf (list), "kick snare");

    TestAudioItemList refusing;
    refusing.makesItems = false;
    // The refusing list returns null from createNewItem, so duplicate has nothing to copy into and
    // returns null as well.
    EXPECT_EQ (a->duplicate (&refusing, nullptr), nullptr);
}

TEST_F (AudioItemFixture, copyFromBetweenTwoItemsLeavesTheTargetsId)
{
    auto* source = add ("kick");
    auto* target = add ("snare");
    source->setMuted (true);
    const auto targetId = target->getId();

    target->copyFrom (*source);
    EXPECT_EQ (target->getId(), targetId);
    // The name is taken over as it is; the " copy" suffix comes from duplicate, not from copyFrom.
    EXPECT_EQ (target->getName(), "kick");
    EXPECT_TRUE (target->isMuted());
}

TEST_F (AudioItemFixture, aLockedItemIsNotRemovableAndSurvivesClearing)
{
    add ("a");
    auto* locked = add ("locked");
    locked->getLockedParameter().setOn (true);
    EXPECT_FALSE (locked->isRemovable());
    EXPECT_EQ (locked->getLockedParameter().getIconName(), "lock");

    history.beginNewTransaction ("clear list");
    list.clear (&history);
    EXPECT_EQ (namesOf (list), "locked");
}

TEST_F (AudioItemFixture, selectAddsOnceOrSelectsAlone)
{
    auto* a = add ("a");
    auto* b = add ("b");
    ChangeCounter selectionChanges (list.getSelection());

    a->select (false);
    b->select (false);
    EXPECT_EQ (list.getSelection().getNumSelected(), 2);
    // Discards the changes counted so far, so the next take sees only the repeated select.
    selectionChanges.take();

    b->select (false);
    EXPECT_EQ (selectionChanges.take(), 0) << "an item already selected is not selected again";

    a->select (true);
    EXPECT_EQ (list.getSelection().getNumSelected(), 1);
    EXPECT_TRUE (a->isSelected());

    TestAudioItem outside;
    outside.select (true); // no list: nothing happens
    EXPECT_EQ (list.getSelection().getNumSelected(), 1);
}

TEST_F (AudioItemFixture, anItemInTheTrashTouchesNeitherTheSelectionNorTheActiveItemsOfItsFormerList)
{
    auto* a = add ("a");
    add ("b");
    // Made inactive first so that setActive (true) further down is a real change; with an
    // unchanged value the list would not be called at all and the check would prove nothing.
    a->setActive (false);

    history.beginNewTransaction ("remove a");
    a->removeToTrash (&history);
    ASSERT_EQ (a->getOwningList(), &list) << "kept for undo";

    a->select (true);
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);

    a->setActive (true);
    EXPECT_EQ (namesIn (list.getActiveItems()), "b") << "audio would walk an item outside the list";

    history.undoLast();
    // The flag set while the item was in the trash takes effect once it is back. The item goes in
    // front of b, which was active first, because the active items follow list order.
    EXPECT_EQ (namesIn (list.getActiveItems()), "a b") << "back at its place, in list order";
}

TEST_F (AudioItemFixture, setActiveWithTheCurrentValueDoesNotCallTheList)
{
    auto* a = add ("a");
    // Read after add, so calls made while inserting the item are not counted.
    const int before = list.updateActiveCalls;

    a->setActive (true);
    EXPECT_EQ (list.updateActiveCalls, before);

    a->setActive (false);
    EXPECT_EQ (list.updateActiveCalls, before + 1);
    EXPECT_TRUE (list.getActiveItems().isEmpty());
}

TEST_F (AudioItemFixture, addingPreparesTheItemUnderTheListsLockWithTheStoredValues)
{
    list.prepare (256, 48000.0);

    auto* item = new TestAudioItem ("a");
    bool lockHeldElsewhere = false;
    // Set before the item joins the list, because prepare runs inside moveToList; the add helper
    // would be too late.
    item->onPrepare = [&]
    {
        // Another thread cannot take the lock while prepare runs.
        std::thread other (
            [&]
            {
                lockHeldElsewhere = !list.getLock().tryEnter();
                // A lock that was taken must be given back by the same thread, before it ends.
                if (!lockHeldElsewhere)
                    list.getLock().exit();
            });
        // Joining inside the callback keeps prepare from returning until the lock has been tested,
        // and makes the flag readable afterwards without a race.
        other.join();
    };

    item->moveToList (&list, -1, nullptr);
    EXPECT_EQ (item->prepareCalls, 1);
    EXPECT_EQ (item->preparedBlockSize, 256);
    EXPECT_EQ (item->preparedRate, 48000.0);
    EXPECT_TRUE (lockHeldElsewhere);
}

TEST_F (AudioItemFixture, anItemLandingInTheTrashReleasesItsResources)
{
    auto* a = add ("a");
    history.beginNewTransaction ("remove a");
    a->removeToTrash (&history);
    EXPECT_GE (a->releaseCalls, 1);
    // The current list is now the trash, while getOwningList still names the list the item came
    // from.
    EXPECT_EQ (a->getCurrentList(), &history.getTrashList());
}

TEST_F (AudioItemFixture, aRemovedItemIsSelectedAloneAgainAfterUndoAndRedoTakesItAway)
{
    auto* a = add ("a");
    auto* b = add ("b");
    a->select (false);
    b->select (false);

    history.beginNewTransaction ("remove a");
    a->removeToTrash (&history);
    EXPECT_FALSE (list.getSelection().isSelected (a));

    // Makes sure b is selected before the undo, so the count of 1 afterwards shows that restoring
    // a also deselected b.
    b->select (false);
    history.undoLast();
    EXPECT_EQ (namesOf (list), "a b");
    EXPECT_EQ (list.getSelection().getNumSelected(), 1);
    EXPECT_TRUE (a->isSelected());

    history.redoLast();
    EXPECT_EQ (namesOf (list), "b");
    // Redo removes a together with its selection; b is not selected in its place.
    EXPECT_EQ (list.getSelection().getNumSelected(), 0);
}

TEST_F (AudioItemFixture, replacingByADropAppendsTheNewItemAndOneUndoLeavesOnlyTheOld)
{
    add ("a");
    auto* old = add ("b");
    add ("c");

    TempXmlFile preset (
        R"(<audioitem type="audioitem" id="{11111111-2222-3333-4444-555555555555}" name="dropped" muted="1"/>)");
    TestPayload payload;
    payload.history = &history;
    payload.addTagged (preset.getFile(), "AudioItem");

    ASSERT_TRUE (old->isInterestedInDrag (payload.fill()));
    old->itemDropped (0, 0, payload.fill());

    // The new item is appended, not put where b was: a b c becomes a c dropped.
    EXPECT_EQ (namesOf (list), "a c dropped");
    auto* dropped = dynamic_cast<AudioItem*> (list.getLastItem());
    ASSERT_NE (dropped, nullptr);
    EXPECT_TRUE (dropped->isMuted());
    EXPECT_NE (dropped->getId().toString(), "11111111-2222-3333-4444-555555555555")
        << "a second drop of the file would give a second item with that id";
    EXPECT_EQ (history.getUndoDescription(), "replace b");

    // Removal and insertion share one transaction, so a single undo takes the new item out and
    // puts b back between a and c.
    history.undoLast();
    EXPECT_EQ (namesOf (list), "a b c") << "the new item is made in the transaction";

    history.redoLast();
    EXPECT_EQ (namesOf (list), "a c dropped");
}

TEST_F (AudioItemFixture, aDropWhoseDocumentIsRefusedReplacesNothingAndShowsTheError)
{
    juce::StringArray alerts;
    // setHandler returns the handler it replaces. The lambda refers to the local alerts, so the
    // previous handler must be back before this test ends.
    const auto previous = ErrorAlert::setHandler ([&] (const juce::String& m) { alerts.add (m); });

    auto* old = add ("a");
    TempXmlFile tooDeep (deeplyNestedXml());
    TempXmlFile broken ("<audioitem name=\"x\"");
    for (auto* file : {&tooDeep, &broken})
    {
        TestPayload payload;
        payload.history = &history;
        payload.addTagged (file->getFile(), "audioitem");

        old->replaceFromDrop (0, 0, payload.fill());
        EXPECT_EQ (namesOf (list), "a");
        // A refused document must leave no undo step behind, not even an empty one.
        EXPECT_FALSE (history.canUndo());
    }

    // Restored before the assertion, which would leave the function on failure and keep a handler
    // with a dangling reference.
    ErrorAlert::setHandler (previous);
    ASSERT_EQ (alerts.size(), 2);
    EXPECT_TRUE (alerts[0].contains (tooDeep.getFile().getFileName()));
}

TEST_F (AudioItemFixture, dragInterestNeedsATaggedItemOfTheItemsTag)
{
    auto* item = add ("a");
    TestPayload payload;
    EXPECT_FALSE (item->isInterestedInDrag (payload.fill()));
    EXPECT_FALSE (item->isInterestedInDrag (nullptr));

    payload.addTagged (juce::File ("/x.xml"), "sample");
    EXPECT_FALSE (item->isInterestedInDrag (payload.fill()));

    // The "sample" entry is still in the payload, so one matching item is enough, and the tag is
    // compared without regard to case.
    payload.addTagged (juce::File ("/y.xml"), "AUDIOITEM");
    EXPECT_TRUE (item->isInterestedInDrag (payload.fill()));

    SimpleTaggedItem ofType (juce::File ("/z.xml"), "AudioItem", "z");
    SimpleTaggedItem other (juce::File ("/z.xml"), "bus", "z");
    EXPECT_TRUE (item->canHandleTaggedItem (ofType));
    EXPECT_FALSE (item->canHandleTaggedItem (other));
    EXPECT_EQ (item->createTaggedItem(), nullptr);
}

TEST_F (AudioItemFixture, aPresetOfAnItemIsItsOwnElementWrittenWithTheFlags)
{
    auto* item = add ("kick");
    item->setSoloed (true);

    auto preset = item->createPreset (nullptr, XmlFlags::preset);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "audioitem");
    EXPECT_EQ (preset->getStringAttribute ("type"), "audioitem");
    EXPECT_EQ (preset->getStringAttribute ("soloed"), "1");
    EXPECT_EQ (preset->getName(), "kick");
    EXPECT_EQ (item->getSourceName(), "kick");

    // Changed in the preset only, so the new name can reach the other item from nowhere but the
    // element.
    preset->setAttribute ("name", "renamed");
    TestAudioItem other;
    other.applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
    EXPECT_EQ (other.getName(), "renamed") << "applying a preset reads its element";
    EXPECT_TRUE (other.isSoloed());
}

// Voices read items without a lock; every deletion of an item waits until none holds it.
TEST_F (AudioItemFixture, itemsDeletedWithoutAHistoryWaitForTheirAudioReaders)
{
    // Clears out deletions still pending from earlier tests, so the final sweep deals with the two
    // items made here.
    DeferredDeleter::getInstance()->sweep();
    // A weak reference turns null when its item is deleted, so the test can ask whether an item is
    // alive without touching freed memory.
    juce::WeakReference<AudioItem> cleared, destroyed;
    {
        TestAudioItemList doomed;
        auto* a = addAudioItem (doomed, "a");
        cleared = a;
        a->retainForAudio();

        // The item leaves the list at once, but the object stays because it is still retained for
        // audio.
        doomed.clear (nullptr);
        ASSERT_NE (cleared.get(), nullptr);
        EXPECT_EQ (doomed.size(), 0);

        // The second item takes the other way out: it is still in the list when the list itself is
        // destroyed at the end of the block.
        auto* b = addAudioItem (doomed, "b");
        destroyed = b;
        b->retainForAudio();
    }
    ASSERT_NE (destroyed.get(), nullptr);

    cleared->releaseFromAudio();
    destroyed->releaseFromAudio();
    // Each retain has now been matched by a release, so the sweep is free to delete both items.
    DeferredDeleter::getInstance()->sweep();
    EXPECT_EQ (cleared.get(), nullptr);
    EXPECT_EQ (destroyed.get(), nullptr);
}
