#include "EQBandHandlesTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace eqhandles;

namespace
{
/** At each change of a band list or a parameter: which of the two locks were held. */
struct Witness : public ListListener, public ParameterListener
{
    Witness (juce::CriticalSection& instanceLock, juce::CriticalSection& panelLock)
        : instance (instanceLock)
        , panel (panelLock)
    {
    }

    void check()
    {
        ++changes;
        instanceHeld += isLockHeldElsewhere (instance) ? 1 : 0;
        panelHeld += isLockHeldElsewhere (panel) ? 1 : 0;
    }
    void itemAdded (List*, ListItem*) override { check(); }
    void itemRemoved (List*, ListItem*) override {}
    void parameterChanged (Parameter&, juce::UndoManager*) override { check(); }

    juce::CriticalSection &instance, &panel;
    int changes = 0, instanceHeld = 0, panelHeld = 0;
};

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
    Witness witness (other.getLock(), panel.lock);
    other.getScene().addListListener (&witness);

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
    other.getScene().removeListListener (&witness);
    EXPECT_EQ (witness.changes, 4);
    EXPECT_EQ (witness.instanceHeld, 4);
    EXPECT_EQ (witness.panelHeld, 0) << "one instance's locks at a time";
    EXPECT_FALSE (isLockHeldElsewhere (other.getLock()));

    {
        AudioThread audio (other);
        audioRuns = true;
        copyRounds (8);
        ASSERT_TRUE (audio.runsOn (2)) << "blocks go on";
        EXPECT_TRUE (audio.finite.load());
    }
    other.getScene().showTypeMenu = nullptr;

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
                g.dragBy (0, round % 2 == 0 ? -20 : 20, 2);
                g.release();
                pumpMessages (5);
            }
        };

        Witness witness (c.instance->getLock(), panel.lock);
        c.band->getGain().addParameterListener (&witness);
        drags (2);
        c.band->getGain().removeParameterListener (&witness);
        EXPECT_GT (witness.changes, 0);
        EXPECT_EQ (witness.instanceHeld, witness.changes);
        EXPECT_EQ (witness.panelHeld, c.panelLockExpected ? witness.changes : 0);

        AudioThread audio (*c.instance);
        drags (6);
        ASSERT_TRUE (audio.runsOn (2)) << "blocks go on";
        EXPECT_TRUE (audio.finite.load());
    }
}
