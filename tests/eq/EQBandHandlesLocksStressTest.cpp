/*
 * Checks which locks are held while bands are copied or dragged in the editor. A witness first
 * counts changes made with no audio running, noting for each lock whether it was held. The same
 * gestures then run again beside an audio thread, where the checks are that blocks go on and stay
 * finite. The witness must stop before the audio starts, since from then on a held lock no longer
 * points to the editor.
 */
#include "EQBandHandlesTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace eqhandles;

namespace
{
struct HandleLocksFixture : public ::testing::Test, public PaneSetup
{
};
} // namespace

TEST_F (HandleLocksFixture, copyToHoldsTheTargetsLockOnlyAroundTheAdditionAndNoneWhileTheMenuIsOpen)
{
    auto& other = add ("other");
    other.prepare (256, 48000.0);
    auto& a = bandAt (0.3, 0.2);
    const int otherIndex = EQInstanceList::getInstance()->indexOf (&other);
    // The order of the pointers gives the indices for heldAt: 0 is the other instance's lock, 1
    // the panel's.
    HeldLocksWitness witness{&other.getLock(), &panel.lock};
    witness.watchList (other.getScene());

    int menus = 0, menusUnderLock = 0;
    bool audioRuns = false;
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> hook (
        EQBandGUIGraphic::menuHook,
        [&] (juce::PopupMenu&)
        {
            ++menus;
            // While the instance's blocks run its lock is theirs to hold.
            if ((!audioRuns && isLockHeldElsewhere (other.getLock())) || isLockHeldElsewhere (panel.lock))
                ++menusUnderLock;
            return 1000 + otherIndex;
        });
    int typeMenus = 0;
    // The comma expression counts the call and then answers 0, so an unwanted type menu shows up
    // as a number.
    other.getScene().showTypeMenu = [&] (juce::PopupMenu&) { return ++typeMenus, 0; };
    auto copyRounds = [&] (int rounds)
    {
        for (int round = 0; round < rounds; ++round)
        {
            DesktopGesture g (panel);
            // Ctrl held: addBand would ask for a type, but the copy has chosen it.
            g.click (*pane, centreOf (a),
                     juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);
        }
    };

    // Without blocks running, a taken lock can only be the editor's.
    copyRounds (4);
    witness.stopWatching();
    // One addition per round: 4 rounds give 4 changes, each under the target's lock.
    EXPECT_EQ (witness.changes, 4);
    EXPECT_EQ (witness.heldAt (0), 4);
    EXPECT_EQ (witness.heldAt (1), 0) << "one instance's locks at a time";
    EXPECT_FALSE (isLockHeldElsewhere (other.getLock()));

    {
        AudioThread audio (other);
        audioRuns = true;
        copyRounds (8);
        ASSERT_TRUE (audio.runsOn (2)) << "blocks go on";
        EXPECT_TRUE (audio.finite.load());
    }
    // The lambda refers to the local typeMenus and must not stay in the scene after this body
    // ends.
    other.getScene().showTypeMenu = nullptr;

    // 4 quiet rounds and 8 beside the audio thread make 12 menus and 12 copies.
    EXPECT_EQ (menus, 12);
    EXPECT_EQ (menusUnderLock, 0);
    EXPECT_EQ (typeMenus, 0);
    EXPECT_EQ (other.getScene().size(), 12);
}

TEST_F (HandleLocksFixture, dragsChangeEachBandUnderItsOwnInstancesLocksWhileItsBlocksRun)
{
    auto& other = add ("other");
    other.prepare (256, 48000.0);
    auto& mine = bandAt (0.3, 0.0);
    auto& theirs = bandAt (0.6, 0.0, &other);

    struct Case
    {
        EQScenes* instance;
        EQSceneBand* band;
        // Edits in the own instance expect the panel's lock as well; those in the other instance
        // expect it free.
        bool panelLockExpected;
    };
    const Case cases[] = {{own, &mine, true}, {&other, &theirs, false}};

    for (const auto& c : cases)
    {
        // The edited bands are those of the selected reference's instance.
        auto& selected = references().getSelection();
        selected.deselectAll();
        if (c.instance != own)
            selected.addToSelection (references().getOrCreateReference (*c.instance));
        pumpMessages (20);
        ASSERT_NE (handleOf (*c.band), nullptr);

        auto drags = [&] (int rounds)
        {
            for (int round = 0; round < rounds; ++round)
            {
                DesktopGesture g (panel);
                g.press (*pane, centreOf (*c.band));
                // Even rounds go up, odd ones down, so the gain swings by about 0.1 (20 of 400
                // pixels over a range of 2) and comes back.
                g.dragBy (0, round % 2 == 0 ? -20 : 20, 2);
                g.release();
                pumpMessages (5);
            }
        };

        HeldLocksWitness witness{&c.instance->getLock(), &panel.lock};
        witness.watch (c.band->getGain());
        drags (2);
        witness.stopWatching();
        // Without this, a drag that changed nothing would pass the next check as 0 equal to 0.
        EXPECT_GT (witness.changes, 0);
        EXPECT_EQ (witness.heldAt (0), witness.changes);
        EXPECT_EQ (witness.heldAt (1), c.panelLockExpected ? witness.changes : 0);

        AudioThread audio (*c.instance);
        drags (6);
        ASSERT_TRUE (audio.runsOn (2)) << "blocks go on";
        EXPECT_TRUE (audio.finite.load());
    }
}
