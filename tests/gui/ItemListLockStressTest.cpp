#include "ItemTestPanel.h"

#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/TallmarkTreeItemDragAndDropComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Rows and list views change an item list on the message thread while an audio thread walks its
// active items under the processing lock, as the render does. Every change must land between two
// walks: a walk never meets an active item that is not (or no longer) in the list, and the race
// checker sees no unguarded access.
TEST (ItemListLock, rowAndListEditsLandBetweenTheAudioThreadsWalks)
{
    ItemPanel panel;
    TestAudioItemList list;
    juce::Array<TestAudioItem*> items;
    for (auto* n : {"a", "b", "c"})
        items.add (addAudioItem (list, n));

    AudioItemListComp comp (&list, false, true, false);
    panel.addAndMakeVisible (comp);
    comp.setBounds (0, 0, 300, comp.getHeight());
    AudioItemComp row (*items[0]);
    panel.addAndMakeVisible (row);
    row.setBounds (0, 300, 300, 24);

    std::atomic<bool> running{true}, walking{false};
    std::atomic<int> walks{0}, strays{0};

    std::thread audio (
        [&]
        {
            while (running.load())
            {
                const juce::ScopedLock sl (panel.lock);
                for (auto* item : list.getActiveItems())
                    if (!list.getTypedItems().contains (item) || item->getCurrentList() != &list)
                        strays.fetch_add (1);
                walks.fetch_add (1);
                walking.store (true);
            }
        });

    ASSERT_TRUE (pumpUntil ([&] { return walking.load(); }, 5000));

    const auto end = juce::Time::getMillisecondCounter() + 600;
    int rounds = 0;
    while (juce::Time::getMillisecondCounter() < end || rounds <= 5) // a loaded machine still moves a few times
    {
        comp.buttonClicked (&comp.getAddButton());          // "+ add": one new item, selected
        row.contextMenuResult (AudioItemComp::duplicateId); // "a copy" at the end
        list.getSelection().addToSelection (list.getLastItem());

        juce::ApplicationCommandTarget::InvocationInfo remove (OrboCommandTarget::removeCommand);
        comp.perform (remove); // both into the trash

        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->addDraggable (items[rounds % 3]);
        comp.payloadDropped (0, 0, *payload); // moved to the end

        {
            // As the mute button does it: the active array changes too.
            const juce::ScopedLock sl (panel.lock);
            items[rounds % 3]->setMuted (rounds % 2 == 0);
        }
        ++rounds;
        pumpMessages (1);
    }

    running.store (false);
    audio.join();

    EXPECT_GT (rounds, 5);
    EXPECT_GT (walks.load(), rounds);
    EXPECT_EQ (strays.load(), 0);
    EXPECT_EQ (list.size(), 3);
    for (auto* item : items)
        EXPECT_EQ (item->getCurrentList(), &list);
    EXPECT_EQ (panel.history.getUndoDescription(), "move");
}

// Rows dragged between the editors of two instances: each instance's audio thread walks its own
// list under its own lock, and a move changes both lists.
TEST (ItemListLock, aMoveBetweenTwoEditorsLandsBetweenTheWalksOfBothAudioThreads)
{
    ItemPanel panel;
    EditorPanel second ({0, 200, 300, 150});
    panel.addAndMakeVisible (second);

    TestAudioItemList mine, theirs;
    juce::Array<TestAudioItem*> items;
    for (auto* n : {"a", "b"})
        addAudioItem (mine, n);
    for (auto* n : {"x", "y"})
        items.add (addAudioItem (theirs, n));

    AudioItemListComp mineComp (&mine, false, false, false);
    panel.addAndMakeVisible (mineComp);
    mineComp.setBounds (0, 0, 300, mineComp.getHeight());
    AudioItemListComp theirsComp (&theirs, false, false, false);
    second.addAndMakeVisible (theirsComp);
    theirsComp.setBounds (0, 0, 300, theirsComp.getHeight());

    std::atomic<bool> running{true};
    std::atomic<int> walks[2]{{0}, {0}};
    std::atomic<int> strays{0};

    auto walk = [&] (juce::CriticalSection& lock, TestAudioItemList& list, std::atomic<int>& count)
    {
        while (running.load())
        {
            const juce::ScopedLock sl (lock);
            for (auto* item : list.getActiveItems())
                if (!list.getTypedItems().contains (item) || item->getCurrentList() != &list)
                    strays.fetch_add (1);
            count.fetch_add (1);
        }
    };
    std::thread audioMine ([&] { walk (panel.lock, mine, walks[0]); });
    std::thread audioTheirs ([&] { walk (second.lock, theirs, walks[1]); });

    ASSERT_TRUE (pumpUntil ([&] { return walks[0].load() > 0 && walks[1].load() > 0; }, 5000));

    auto moveInto = [] (AudioItemListComp& target, AudioItemListComp& from, TestAudioItem* item)
    {
        auto* payload = TallmarkTreeItemDragAndDropComponent::beginNewDrag();
        payload->addDraggable (item);
        payload->startDrag (&from); // no mouse is pressed: only the drag's source is set
        target.payloadDropped (0, 0, *payload);
    };

    const auto end = juce::Time::getMillisecondCounter() + 600;
    int rounds = 0;
    while (juce::Time::getMillisecondCounter() < end || rounds <= 5) // a loaded machine still moves a few times
    {
        auto* item = items[rounds % 2];
        moveInto (mineComp, theirsComp, item);
        EXPECT_EQ (item->getCurrentList(), &mine);
        moveInto (theirsComp, mineComp, item);
        ++rounds;
        pumpMessages (1);
    }

    running.store (false);
    audioMine.join();
    audioTheirs.join();

    EXPECT_GT (rounds, 5);
    EXPECT_GT (walks[0].load(), rounds);
    EXPECT_GT (walks[1].load(), rounds);
    EXPECT_EQ (strays.load(), 0);
    EXPECT_EQ (mine.size(), 2);
    EXPECT_EQ (theirs.size(), 2);
}
