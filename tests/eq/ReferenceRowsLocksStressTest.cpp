/*
 * Checks which locks are held at the moment a row changes a parameter, and that none is held while
 * a menu waits for its answer. A probe listens to a parameter and notes, at each change, the names
 * of the locks that are taken; the fixture supplies the frame's lock and those of three instances.
 * The own instance is expected to change under the frame's lock and its own, any other instance
 * under its own alone. Two tests then repeat their gestures while audio threads work on the
 * instances.
 */
#include "ReferenceRowsTestHelpers.h"

#include "Orbolib/analyser/ChannelSwitcherGUI.h"
#include "Orbolib/fx/Saturation.h"
#include "Orbolib/gui/ToolbarSlider.h"

#include <gtest/gtest.h>

#include <map>

using namespace eqrows;

namespace
{
/** Records, for every change of the parameter, which of the given locks another thread found taken. */
struct LockProbe : public ParameterListener
{
    // Keeps a reference to the parameter and plain pointers to the locks, so the instances must
    // outlive the probe. It listens from construction until destruction.
    LockProbe (Parameter& watched, std::map<juce::String, juce::CriticalSection*> locksToCheck)
        : parameter (watched)
        , locks (std::move (locksToCheck))
    {
        parameter.addParameterListener (this);
    }
    ~LockProbe() override { parameter.removeParameterListener (this); }

    void parameterChanged (Parameter&, juce::UndoManager*) override
    {
        // Runs inside the change, on the thread that makes it. A CriticalSection can be entered
        // again by the thread that holds it, so trying it from here would prove nothing; another
        // thread has to do the asking.
        juce::StringArray held;
        // A std::map goes through its keys in sorted order, so own and frame together read "own
        // panel" whichever was locked first. The expected texts rely on that, and with no lock
        // held the entry is empty.
        for (auto& [name, lock] : locks)
            if (isLockHeldElsewhere (*lock))
                held.add (name);
        seen.add (held.joinIntoString (" "));
    }

    Parameter& parameter;
    std::map<juce::String, juce::CriticalSection*> locks;
    juce::StringArray seen;
};

struct RowLocksFixture : public ::testing::Test, public RowsSetup
{
    RowLocksFixture() { showList(); }

    std::map<juce::String, juce::CriticalSection*> allLocks()
    {
        return {{"panel", &panel.lock},
                {"own", &own->getLock()},
                {"second", &second->getLock()},
                {"third", &third->getLock()}};
    }

    // Calls the slider's handlers directly, so it can be used on a menu entry from within the
    // menu's answer.
    static void clickSlider (ParameterSlider& s)
    {
        s.mouseDown (makeMouseEvent (s, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
        s.mouseUp (makeMouseEvent (s, {5.0f, 5.0f}, juce::ModifierKeys::leftButtonModifier));
    }
};
} // namespace

TEST_F (RowLocksFixture, aProcSwitchFlippedInsideTheBypassEqMenuHoldsItsInstancesLocksOnly)
{
    struct Case
    {
        EQScenes* instance;
        juce::String locks;
    };
    // The own instance as the frame locks it (frame lock, then its own); another only under its own.
    for (const auto& c : {Case{own, "own panel"}, Case{second, "second"}})
    {
        SCOPED_TRACE (c.instance->getName());
        auto& proc = c.instance->getScene().getProc();
        // Watches the left switch, the one that button 0 flips below. As a local of the loop body
        // it stops listening before the next instance's turn.
        LockProbe probe (proc.getLeft(), allLocks());
        // Starts as true so that the test also fails if the menu never opens and the answer never
        // runs.
        bool heldWhileOpen = true;
        answerMenus (0,
                     [&] (EQComponentMenu& m)
                     {
                         // Read before the switch is clicked: the menu is open here, but no change
                         // is under way that would need a lock.
                         heldWhileOpen =
                             isLockHeldElsewhere (c.instance->getLock()) || isLockHeldElsewhere (panel.lock);
                         if (auto* switcher =
                                 customContent<ChannelSwitcherGUI> (m, ReferenceGUI::procSwitchesId))
                             clickSlider (*switcher->getButton (0));
                     });

        const bool before = proc.getLeft().isOn();
        DesktopGesture (panel).click (*rowOf (*c.instance).getBypassEqSlider(), {10, 10},
                                      juce::ModifierKeys::rightButtonModifier);
        pumpMessages (5);
        EXPECT_NE (proc.getLeft().isOn(), before);
        EXPECT_FALSE (heldWhileOpen) << "no lock while the menu is open";
        // The loop below would pass on an empty record, so at least one change must have been seen
        // first.
        ASSERT_FALSE (probe.seen.isEmpty());
        for (auto& s : probe.seen)
            EXPECT_EQ (s, c.locks);
    }

    // The same while the other instance's blocks run on their own thread.
    AudioThread audio (*second);
    auto& proc = second->getScene().getProc();
    answerMenus (0,
                 [&] (EQComponentMenu& m)
                 {
                     if (auto* switcher = customContent<ChannelSwitcherGUI> (m, ReferenceGUI::procSwitchesId))
                         for (int channel = 0; channel < 4; ++channel)
                             clickSlider (*switcher->getButton (channel));
                 });
    // Six menus with four switches each make 24 flips while second's audio runs.
    for (int round = 0; round < 6; ++round)
    {
        DesktopGesture (panel).click (*rowOf (*second).getBypassEqSlider(), {10, 10},
                                      juce::ModifierKeys::rightButtonModifier);
        // Asked after each round while the audio thread is still at work, and not just once at the
        // end.
        EXPECT_TRUE (audio.runsOn (2));
    }
    EXPECT_TRUE (audio.finite.load());
    juce::ignoreUnused (proc);
}

TEST_F (RowLocksFixture, anAltSwitchAndAnAltTypeChangeEachInstanceUnderItsOwnLocksOneAtATime)
{
    // Held by pointer because each probe registers its own address as a listener. When the vector
    // grows it moves the pointers and the probes stay where they are.
    std::vector<std::unique_ptr<LockProbe>> probes;
    const std::map<EQScenes*, juce::String> expected = {
        {own, "own panel"}, {second, "second"}, {third, "third"}};
    for (auto* i : {own, second, third})
    {
        // Two probes per instance, the switch first and the type second. The index in the checking
        // loop depends on this order.
        probes.push_back (std::make_unique<LockProbe> (i->getScene().getBypassEq(), allLocks()));
        probes.push_back (std::make_unique<LockProbe> (i->getScene().getInputStage().getType(), allLocks()));
    }

    // Alt press on second's bypassEq, nothing selected: every instance's switch flips on the release.
    DesktopGesture (panel).click (*rowOf (*second).getBypassEqSlider(), {10, 10},
                                  juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    // "Soft" with Alt from the input saturation's menu.
    answerMenus (1002);
    // Still with nothing selected, so Alt carries "Soft" to all three instances, and each type
    // probe gets a change to record.
    DesktopGesture (panel).click (*rowOf (*second).getInputSaturationSlider(), {10, 10},
                                  juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier);
    pumpMessages (5);

    // Counts through the probes in the order they were added: own has 0 and 1, second 2 and 3,
    // third 4 and 5, so n = 3 is the type of second.
    int n = 0;
    for (auto* i : {own, second, third})
        for (int k = 0; k < 2; ++k, ++n)
        {
            SCOPED_TRACE (i->getName() + (k == 0 ? " bypassEq" : " type"));
            ASSERT_FALSE (probes[(size_t)n]->seen.isEmpty());
            for (auto& s : probes[(size_t)n]->seen)
                EXPECT_EQ (s, expected.at (i));
        }
    EXPECT_EQ (third->getScene().getInputStage().getType().getValue(), Saturation::soft);
    // The probes stop listening before the audio threads start, so the rounds below run without
    // their lock checks.
    probes.clear();

    // Again while the other instances' blocks run on their own threads.
    AudioThread secondAudio (*second), thirdAudio (*third);
    for (int round = 0; round < 6; ++round)
    {
        DesktopGesture gesture (panel);
        gesture.press (*rowOf (*third).getInputSaturationSlider(), {10, 10},
                       juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        // Up in even rounds and down in odd ones, so the amount keeps changing instead of staying
        // at one end of its range.
        gesture.dragBy (0, round % 2 == 0 ? -30 : 30);
        gesture.release();
        DesktopGesture (panel).click (*rowOf (*own).getBypassEqSlider(), {10, 10},
                                      juce::ModifierKeys::leftButtonModifier |
                                          juce::ModifierKeys::altModifier);
        EXPECT_TRUE (secondAudio.runsOn (2));
        EXPECT_TRUE (thirdAudio.runsOn (2));
    }
    EXPECT_TRUE (secondAudio.finite.load() && thirdAudio.finite.load());
}

TEST_F (RowLocksFixture, noMenuOfARowOrOfItsButtonsIsOpenWhileALockIsHeld)
{
    struct Menu
    {
        const char* name;
        std::function<juce::Component*(ReferenceGUI&)> child;
        juce::ModifierKeys mods;
    };
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // The type menu appears twice because it opens in two ways: with the left button and Ctrl, and
    // with the right button, here combined with Alt.
    const Menu menus[] = {
        {"graph button", [] (ReferenceGUI& r) -> juce::Component* { return r.getGraphButton(); }, right},
        {"curve button", [] (ReferenceGUI& r) -> juce::Component* { return r.getCurveButton(); }, right},
        {"saturation type, Ctrl",
         [] (ReferenceGUI& r) -> juce::Component* { return r.getOutputSaturationSlider(); },
         juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier},
        {"saturation type, Alt",
         [] (ReferenceGUI& r) -> juce::Component* { return r.getInputSaturationSlider(); },
         right.withFlags (juce::ModifierKeys::altModifier)},
        {"monitor", [] (ReferenceGUI& r) -> juce::Component* { return r.getMonitorSlider(); }, right},
        {"bypassEq", [] (ReferenceGUI& r) -> juce::Component* { return r.getBypassEqSlider(); }, right}};

    // The own instance is changed under two locks and second under one, so running every menu on
    // both rows covers both ways of locking.
    for (auto* instance : {own, second})
        for (const auto& m : menus)
        {
            SCOPED_TRACE (instance->getName() + ", " + m.name);
            int opened = 0;
            juce::StringArray held;
            answerMenusWith (
                [&] (EQComponentMenu&)
                {
                    ++opened;
                    // Tested from within the answer, while the menu counts as open. Returning 0
                    // afterwards chooses nothing, so no change follows.
                    for (auto& [name, lock] : allLocks())
                        if (isLockHeldElsewhere (*lock))
                            held.add (name);
                    return 0;
                });
            DesktopGesture (panel).click (*m.child (rowOf (*instance)), {10, 10}, m.mods);
            pumpMessages (5);
            // An empty list of held locks means something just if the menu opened and the locks
            // were really looked at.
            EXPECT_EQ (opened, 1);
            EXPECT_EQ (held.joinIntoString (" "), "");
        }
}
