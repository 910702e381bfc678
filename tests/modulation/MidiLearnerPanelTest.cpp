/*
 * Walks through learning a MIDI controller, from the target's menu to the finished connection. The
 * menu opens a panel in the editor's modal slot, MIDI is dispatched to the hub from another
 * thread, and the panel shows what was heard once messages have been pumped. Accepting makes one
 * source and one connection as a single undoable step; cancelling leaves nothing behind. Closing
 * is delayed, so the tests follow the panel through a SafePointer that turns null when the slot
 * deletes it.
 */
#include "AllocationCounter.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/core/LayoutStore.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/LayoutSlots.h"
#include "Orbolib/gui/WidgetKit.h"
#include "Orbolib/modulation/MidiLearnerPanel.h"
#include "Orbolib/modulation/MidiRemoteHub.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
// The instrument's modulation list, noting whether the editor's lock was held at each change
// (audio walks the connections under it).
struct LockCheckingModulationList : ModulationList
{
    void addItem (ListItem* item, int index) override
    {
        ++changes;
        if (panel != nullptr && !panel->isLockHeldElsewhere())
            ++unlockedChanges;
        ModulationList::addItem (item, index);
    }

    // Set by the rig. While it is null, changes are still counted but the lock is not checked.
    EditorPanel* panel = nullptr;
    int changes = 0;
    int unlockedChanges = 0;
};

// An editor on the desktop with a modal slot over itself.
struct SlotEditor : EditorPanel, LayoutSlots
{
    explicit SlotEditor (LayoutStore& store)
        : EditorPanel ({80, 80, 500, 400})
        , LayoutSlots (&store, *this)
    {
        addAndMakeVisible (anchor);
        anchor.setBounds (10, 10, 100, 24);
    }

    // Learning starts from this component, and the modal slot is found through it. A component
    // outside any such editor gives the learner no place to open its panel.
    juce::Component anchor;
};

// Puts the messages at sample positions 0, 1, 2 and so on, so they are dispatched in the order
// they are listed.
juce::MidiBuffer events (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer b;
    int t = 0;
    for (auto& m : messages)
        b.addEvent (m, t++);
    return b;
}

juce::MidiMessage cc (int number)
{
    return juce::MidiMessage::controllerEvent (1, number, 64);
}

// Kept apart from the gtest fixture so that a test can also build a fresh rig inside a loop. Hub
// and target are held by pointer because some tests destroy one of them early.
struct LearnFixtureRig
{
    LearnFixtureRig()
    {
        WidgetKit::install();
        list.panel = &editor;
        list.setProcessingLock (&editor.lock);
        hub->setHistory (&editor.history);
        context.setModulationList (&list);
        context.addSourceList (hub.get());
        context.addFactory (hub.get());
        target->setFrom (context);
    }

    // The target may already have been destroyed by the test. Otherwise its connections go first,
    // while the hub and the list they refer to still exist.
    ~LearnFixtureRig()
    {
        if (target != nullptr)
            target->removeAllConnections (nullptr);
        context.detachFrom (context);
    }

    /** "controller" chosen in the target's modulation menu, opened from the editor's anchor. */
    MidiLearnerPanel* chooseController()
    {
        juce::PopupMenu menu;
        target->addModulationMenuItems (menu, 0);
        EXPECT_EQ (menuEntryWithId (menu, ModulationTarget::MenuIds::firstFactory).text, "controller");
        target->handleModulationMenuResult (ModulationTarget::MenuIds::firstFactory, &editor.anchor, 0);
        // Null if no learner panel occupies the modal slot. The slot owns the panel, so callers
        // keep the result in a SafePointer and not as a plain pointer.
        return dynamic_cast<MidiLearnerPanel*> (store.getModalComponent());
    }

    /** The block's MIDI, handed to the learner on another thread as the audio thread would. */
    void deliverElsewhere (juce::MidiBuffer block)
    {
        std::thread audio ([&] { hub->dispatchMidi (block); });
        // Joining at once means the hub has handled the whole block when this returns. What is
        // still open is the update on the message thread, for which the tests pump.
        audio.join();
    }

    // Waits for both ends of closing: the panel deleted and the slot empty. The SafePointer is
    // taken by reference so that the caller's own pointer is the one watched.
    bool closes (juce::Component::SafePointer<MidiLearnerPanel>& panel)
    {
        return pumpUntil ([&] { return panel == nullptr && store.getModalComponent() == nullptr; }, 3000);
    }

    LayoutStore store;
    SlotEditor editor{store};
    LockCheckingModulationList list;
    std::unique_ptr<MidiRemoteHub> hub = std::make_unique<MidiRemoteHub>();
    ModulationInfo context;
    std::unique_ptr<SimpleParameter> target = std::make_unique<SimpleParameter> ("cutoff", 0.0, 1.0, 0.5);
};

struct LearnFixture : ::testing::Test, LearnFixtureRig
{
};
} // namespace

TEST_F (LearnFixture, okLearnsTheLastControllerUnderTheLockAndClosesThePanel)
{
    juce::Component::SafePointer<MidiLearnerPanel> panel (chooseController());
    ASSERT_NE (panel, nullptr);
    // The editor is 500 by 400, so a 250 by 250 panel starts at (500 - 250) / 2 = 125 and (400 -
    // 250) / 2 = 75.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (125, 75, 250, 250)) << "centred in the slot";
    EXPECT_EQ (panel->getTextLabel().getText(), "waiting for input...");
    EXPECT_TRUE (panel->getLearner().isListening());
    EXPECT_TRUE (childrenOutsideParent (*panel).isEmpty());
    EXPECT_TRUE (overlappingChildren (*panel).isEmpty());
    EXPECT_EQ (panel->getCancelButton().getBounds(), juce::Rectangle<int> (125, 226, 101, 24));

    // "Ok" before any controller does nothing.
    panel->getOkButton().triggerClick();
    // triggerClick only posts the click, so messages have to run before its lack of effect means
    // anything.
    pumpMessages (50);
    ASSERT_NE (panel, nullptr);
    EXPECT_FALSE (editor.history.canUndo());

    // A note changes nothing; controllers 74 then 1 show the last one.
    deliverElsewhere (events ({juce::MidiMessage::noteOn (1, 60, (juce::uint8)100)}));
    pumpMessages (50);
    EXPECT_EQ (panel->getTextLabel().getText(), "waiting for input...");
    deliverElsewhere (events ({cc (74), cc (1)}));
    ASSERT_TRUE (
        pumpUntil ([&] { return panel->getTextLabel().getText() == "Modulation Wheel (coarse)"; }, 3000));

    // The click's own call returns before the slot deletes the panel and its learner.
    DesktopGesture gesture (editor);
    gesture.click (panel->getOkButton(), {10, 10});
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isClosing());
    EXPECT_TRUE (closes (panel));

    auto* source = hub->getMidiSourceSet().findController (1);
    ASSERT_NE (source, nullptr);
    // Controller 74 was heard as well, but a source is made on accepting and only for the last
    // controller, so none may exist for it.
    EXPECT_EQ (hub->getMidiSourceSet().findController (74), nullptr);
    EXPECT_NE (target->findConnection (source, 0), nullptr);
    EXPECT_EQ (editor.history.getUndoDescription(), "learn controller");
    EXPECT_EQ (list.changes, 1);
    EXPECT_EQ (list.unlockedChanges, 0);
    EXPECT_EQ (hub->getNumListening(), 0) << "the deleted learner no longer listens";
}

TEST_F (LearnFixture, autoAcceptClosesOnTheFirstControllerWithOneSourceAndOneConnection)
{
    juce::Component::SafePointer<MidiLearnerPanel> panel (chooseController());
    ASSERT_NE (panel, nullptr);
    {
        DesktopGesture gesture (editor);
        gesture.click (panel->getAutoAcceptSwitch(), {12, 12});
    }
    ASSERT_TRUE (panel->getLearner().getAutoAccept().isOn());

    // Three events in one block reach the learner before the panel has a chance to close.
    // Accepting each of them would leave more than one connection.
    deliverElsewhere (events ({cc (7), cc (7), cc (7)}));
    EXPECT_TRUE (closes (panel));
    deliverElsewhere (events ({cc (7)}));
    pumpMessages (50);

    // The hub starts with four sources, as the cancel test shows, and the learned controller adds
    // the fifth.
    EXPECT_EQ (hub->getNumSources(), 5);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (list.unlockedChanges, 0);

    // The switch went with the panel; undoing everything reaches only what lives.
    editor.undoAll();
    EXPECT_EQ (list.size(), 0);
}

TEST_F (LearnFixture, cancelLeavesTheHistoryAsItWas)
{
    // A named transaction without any action gives a description to compare with later, while
    // canUndo stays false.
    editor.history.beginNewTransaction ("before");
    const auto before = editor.history.getUndoDescription();
    juce::Component::SafePointer<MidiLearnerPanel> panel (chooseController());
    ASSERT_NE (panel, nullptr);
    deliverElsewhere (events ({cc (74)}));
    pumpMessages (50);

    // Neither the switch nor "Cancel" leaves a step behind.
    DesktopGesture gesture (editor);
    gesture.click (panel->getAutoAcceptSwitch(), {12, 12});
    gesture.click (panel->getAutoAcceptSwitch(), {12, 12});
    ASSERT_FALSE (panel->getLearner().getAutoAccept().isOn());
    gesture.click (panel->getCancelButton(), {10, 10});
    EXPECT_TRUE (closes (panel));
    EXPECT_EQ (editor.history.getUndoDescription(), before);
    EXPECT_FALSE (editor.history.canUndo());
    EXPECT_EQ (hub->getNumSources(), 4);
    EXPECT_EQ (list.size(), 0);
}

// The learner holds hub and target weakly: with either gone, "Ok" only closes.
TEST (MidiLearnDeadModels, withTheHubOrTheTargetGoneOkOnlyCloses)
{
    for (const bool hubGoes : {true, false})
    {
        SCOPED_TRACE (hubGoes ? "hub" : "target");
        LearnFixtureRig rig;
        juce::Component::SafePointer<MidiLearnerPanel> panel (rig.chooseController());
        ASSERT_NE (panel, nullptr);
        rig.deliverElsewhere (events ({cc (1)}));
        ASSERT_TRUE (
            pumpUntil ([&] { return panel->getTextLabel().getText() != "waiting for input..."; }, 3000));

        paintAndClickAfter (*panel,
                            [&]
                            {
                                if (hubGoes)
                                {
                                    // The context refers to the hub as both source list and
                                    // factory, so it is detached before the hub is destroyed. The
                                    // rig's destructor detaches it once more.
                                    rig.context.detachFrom (rig.context);
                                    rig.hub.reset();
                                }
                                else
                                {
                                    rig.target.reset();
                                }
                            });
        // The controller was learned while both models were alive, so "Ok" has something to accept
        // and must notice by itself that one end is gone.
        panel->getOkButton().triggerClick();
        EXPECT_TRUE (rig.closes (panel));
        EXPECT_EQ (rig.list.size(), 0);
        EXPECT_FALSE (rig.editor.history.canUndo());
    }
}

TEST_F (LearnFixture, aPanelTheSlotClosedFirstIsDeletedOnce)
{
    juce::Component::SafePointer<MidiLearnerPanel> panel (chooseController());
    ASSERT_NE (panel, nullptr);
    DesktopGesture gesture (editor);
    gesture.click (panel->getCancelButton(), {10, 10});
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isClosing());

    // The slot is emptied before the panel's own close runs.
    editor.hideSlot();
    EXPECT_EQ (panel, nullptr);
    // The close that "Cancel" had scheduled is still pending and runs now, after the panel's
    // deletion. It must neither touch the panel nor delete it again.
    pumpMessages (50);
    EXPECT_EQ (store.getModalComponent(), nullptr);

    // A second learn opens a fresh panel in the same slot.
    EXPECT_NE (chooseController(), nullptr);
}

TEST_F (LearnFixture, withoutAModalSlotTheLearnerGoes)
{
    juce::Component loose;
    // With no slot to show a panel, nobody could ever accept or cancel, so the learner must not
    // stay registered with the hub.
    hub->createSource (0, target.get(), &loose);
    EXPECT_EQ (store.getModalComponent(), nullptr);
    EXPECT_EQ (hub->getNumListening(), 0);
}

// The learner hears every event of a block on the audio thread, system-exclusive dumps included:
// it looks at controllers only and copies nothing to the heap there.
TEST (MidiLearnAudioSide, aLongSystemExclusiveEventIsPassedOverWithoutAllocating)
{
    MidiRemoteHub hub;
    // Declared after the hub, so it is destroyed while the sender it listens to still exists.
    MidiLearner learner (&hub.getSender());
    juce::uint8 dump[40] = {};
    for (int i = 0; i < 40; ++i)
        dump[i] = (juce::uint8)(i % 100);
    // Built before counting starts, so its own allocations don't show. The dumps are too long for
    // the space inside a MidiMessage, so turning one into such an object during dispatch would
    // allocate and be counted.
    auto block = events ({juce::MidiMessage::createSysExMessage (dump, 40), cc (20),
                          juce::MidiMessage::createSysExMessage (dump, 40)});

    {
        AllocationCounter counter;
        hub.dispatchMidi (block);
        EXPECT_EQ (counter.getCount(), 0);
    }
    EXPECT_EQ (learner.getLastController(), 20);
    // Only the controller counts as received; the dumps before and after it leave both the count
    // and the last controller alone.
    EXPECT_EQ (learner.getReceivedCount(), 1);
}
