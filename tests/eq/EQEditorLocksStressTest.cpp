#include "EQEditorTestHelpers.h"

#include "Orbolib/gui/ParameterSlider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace eqeditor;

namespace
{
/** Whether another thread finds the instance's element lock taken now. */
bool heldElsewhere (EQScenes& instance)
{
    bool entered = false;
    std::thread probe (
        [&]
        {
            entered = instance.getLock().tryEnter();
            if (entered)
                instance.getLock().exit();
        });
    probe.join();
    return !entered;
}

/** Records at each change of the instance's bands and dry value whether its lock was held. */
struct InstanceLockWitness : public ListListener, public ParameterListener
{
    explicit InstanceLockWitness (EQScenes& i)
        : instance (i)
    {
        instance.getScene().addListListener (this);
        instance.getDry().addParameterListener (this);
    }

    ~InstanceLockWitness() override
    {
        instance.getScene().removeListListener (this);
        instance.getDry().removeParameterListener (this);
        watch (nullptr);
    }

    /** Also the parameter of a band in the list (bands in the trash are reused by additions). */
    void watch (Parameter* parameter)
    {
        if (auto* old = bandParameter.get())
            old->removeParameterListener (this);
        bandParameter = parameter;
        if (parameter != nullptr)
            parameter->addParameterListener (this);
    }

    void check() { (heldElsewhere (instance) ? locked : unlocked) += 1; }
    void itemAdded (List*, ListItem*) override { check(); }
    void itemRemoved (List*, ListItem*) override { check(); }
    void parameterChanged (Parameter&, juce::UndoManager*) override { check(); }

    EQScenes& instance;
    juce::WeakReference<Parameter> bandParameter;
    int locked = 0, unlocked = 0;
};

struct LocksFixture : public ::testing::Test, public ToolbarSetup
{
};
} // namespace

TEST_F (LocksFixture, clearMixTheDrySliderAndThePopupChangeAnotherInstanceUnderItsOwnLockWhileItsBlocksRun)
{
    auto& other = add ("other");
    other.prepare (256, 48000.0);
    ParameterSlider opener (0, &other.getDry(), {}, false);
    panel.addAndMakeVisible (opener);
    InstanceLockWitness* witnessNow = nullptr;

    auto& pane = *editor->getReferencesPane();
    pane.setVisible (true);
    references().getSelection().selectOnly (references().getOrCreateReference (other));
    pumpMessages (20);
    auto* dry = toolbar->getDrySlider();
    ASSERT_EQ (dry->getMainParameter(), &other.getDry());

    auto oneRound = [&] (int round)
    {
        auto& first = band (other, 200.0, 0.4);
        band (other, 2000.0, 0.4);

        // The popup of one of the instance's bands, as its handle opens it.
        auto* popup = EQPopup::showFor (&first, &opener);
        if (witnessNow != nullptr)
            witnessNow->watch (&first.getGain());
        popup->getSlider (0).setAllValues (round % 2 == 0 ? 0.2 : -0.2);
        EXPECT_DOUBLE_EQ (first.getGain().getValue(), round % 2 == 0 ? 0.2 : -0.2);
        if (witnessNow != nullptr)
            witnessNow->watch (nullptr);
        pane.getClearButton().triggerClick();
        pumpMessages (5);
        EXPECT_EQ (other.getScene().size(), 0) << round;

        dry->setAllValues (round % 2 == 0 ? 0.25 : 0.75);
        EXPECT_DOUBLE_EQ (other.getDry().getValue(), round % 2 == 0 ? 0.25 : 0.75);
    };

    {
        // Without blocks running, a taken lock can only be the editor's.
        InstanceLockWitness witness (other);
        witnessNow = &witness;
        for (int round = 0; round < 3; ++round)
        {
            oneRound (round);
            EXPECT_FALSE (heldElsewhere (other)) << "freed after the edit, round " << round;
            EXPECT_FALSE (panel.isLockHeldElsewhere());
        }
        // Additions (addBand's move), removals and dry changes: every one under the instance's lock.
        EXPECT_EQ (witness.unlocked, 0);
        EXPECT_GE (witness.locked, 3 * (2 + 2 + 1 + 1));
        witnessNow = nullptr;
    }

    AudioThread audio (other);
    for (int round = 0; round < 12; ++round)
    {
        oneRound (round);
        ASSERT_TRUE (audio.runsOn (2)) << "blocks go on between the edits, round " << round;
    }
    EXPECT_TRUE (audio.finite.load());
    EQPopup::hide (0);
    panel.removeChildComponent (&opener);
}
