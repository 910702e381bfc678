#include "EQEditorTestHelpers.h"

#include "Orbolib/core/ListListener.h"
#include "Orbolib/eq/EQBandEditorGUI.h"
#include "Orbolib/eq/EQBandListGUI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace eqeditor;

namespace
{
/** Counts, at each change of the instance's bands and of one band parameter, whether another
    thread found the instance's element lock taken. */
struct ElementLockWitness : public ListListener, public ParameterListener
{
    ElementLockWitness (EQScenes& i, Parameter& p)
        : instance (i)
        , parameter (&p)
    {
        instance.getScene().addListListener (this);
        p.addParameterListener (this);
    }

    ~ElementLockWitness() override
    {
        instance.getScene().removeListListener (this);
        if (auto* p = parameter.get())
            p->removeParameterListener (this);
    }

    void check() { (isLockHeldElsewhere (instance.getLock()) ? locked : unlocked) += 1; }

    void itemAdded (List*, ListItem*) override {}
    void itemRemoved (List*, ListItem*) override { check(); }
    void parameterChanged (Parameter&, juce::UndoManager*) override { check(); }

    EQScenes& instance;
    juce::WeakReference<Parameter> parameter;
    int locked = 0, unlocked = 0;
};

struct BandLocksFixture : public ::testing::Test, public EditorSetup
{
};
} // namespace

TEST_F (BandLocksFixture, rowsAndTheBandEditorChangeAnotherInstancesBandsUnderItsLockWhileItsBlocksRun)
{
    auto& other = add ("other");
    other.prepare (256, 48000.0);

    auto oneRound = [&] (int round, bool witnessed)
    {
        auto& first = band (other, 0.3, 0.5, 0, true);
        auto& second = band (other, 0.6, 0.5, 0, true);
        other.getScene().getSelection().selectOnly (&first);
        other.getScene().getSelection().addToSelection (&second);

        std::unique_ptr<EQBandListGUI> row (dynamic_cast<EQBandListGUI*> (second.createComponent()));
        std::unique_ptr<EQBandEditorGUI> bandEditor (
            dynamic_cast<EQBandEditorGUI*> (first.createEditorComponent()));
        panel.addAndMakeVisible (*row);
        panel.addAndMakeVisible (*bandEditor);
        bandEditor->setBounds (0, 200, 900, 48);
        pumpMessages (2);

        // Only while no blocks run is a taken lock the edit's.
        std::unique_ptr<ElementLockWitness> local;
        if (witnessed)
            local = std::make_unique<ElementLockWitness> (other, second.getGain());

        const double value = round % 2 == 0 ? 0.2 : -0.2;
        bandEditor->getSliders()[1]->setAllValues (value); // drives both selected bands
        EXPECT_DOUBLE_EQ (second.getGain().getValue(), value);
        EXPECT_DOUBLE_EQ (first.getGain().getValue(), value);
        row->getSliders()[1]->setAllValues (-value);
        EXPECT_DOUBLE_EQ (second.getGain().getValue(), -value);

        const bool detector = first.hasBandPassDetector();
        bandEditor->getThresholdSlider().applyMenu (DynamicBandThresholdSlider::bandPassDetectorId);
        EXPECT_NE (first.hasBandPassDetector(), detector);
        row->getSideChainChooser().applyMenu (SideChainSourceChooser::externalId);
        EXPECT_TRUE (second.usesExternalSideChain());

        row->getNextButton().triggerClick();
        pumpMessages (2);
        // The move took the band out and back, leaving the selection.
        other.getScene().getSelection().selectOnly (&first);
        other.getScene().getSelection().addToSelection (&second);
        bandEditor->getDeleteButton().triggerClick();
        pumpMessages (2);
        EXPECT_EQ (other.getScene().size(), 0) << round;
        if (local != nullptr)
        {
            EXPECT_EQ (local->unlocked, 0);
            EXPECT_GE (local->locked, 2 + 2); // two gain changes, the move's removal, two removals
        }
    };

    oneRound (0, true);
    oneRound (1, true);
    EXPECT_FALSE (panel.isLockHeldElsewhere());

    std::atomic<bool> stop{false}, finite{true};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            SSE2Buffer block;
            for (int k = 0; !stop.load(); ++k)
            {
                block = eqtest::sineBlock (256, 0.03, 0.4, 256 * k);
                other.processDoubleBlock (block);
                finite.store (finite.load() && eqtest::allFinite (block));
                blocks.fetch_add (1);
            }
        });

    for (int round = 0; round < 10; ++round)
    {
        oneRound (round, false);
        const int target = blocks.load() + 2;
        ASSERT_TRUE (pumpUntil ([&] { return blocks.load() >= target; }, 20000)) << round;
    }
    stop.store (true);
    audio.join();
    EXPECT_TRUE (finite.load());
}

TEST_F (BandLocksFixture, oneSliderDrivingBandsOfTwoInstancesChangesEachUnderItsOwnInstancesLock)
{
    auto& other = add ("other");
    auto& ownBand = band (*own, 0.3, 0.5);
    auto& otherBand = band (other, 0.6, 0.5);

    // Edited bands of two instances, both selected.
    struct TwoBands : ListReadInterface
    {
        juce::CriticalSection& getLock() override { return lock; }
        ListItem* getItem (int index) const override
        {
            return juce::isPositiveAndBelow (index, 2) ? bands[index] : nullptr;
        }
        int size() const override { return 2; }
        juce::CriticalSection lock;
        ListItem* bands[2] = {};
    } reader;
    reader.bands[0] = &ownBand;
    reader.bands[1] = &otherBand;
    reader.getSelection().selectOnly (&ownBand);
    reader.getSelection().addToSelection (&otherBand);

    std::unique_ptr<EQBandEditorGUI> bandEditor (
        dynamic_cast<EQBandEditorGUI*> (ownBand.createEditorComponent()));
    bandEditor->setReader (&reader);
    panel.addAndMakeVisible (*bandEditor);
    bandEditor->setBounds (0, 0, 900, 48);
    pumpMessages (10);
    auto& gainSlider = *bandEditor->getSliders()[1];
    ASSERT_EQ (gainSlider.getControlledParameters().size(), 2);

    struct OnlyOwnLock : ParameterListener
    {
        OnlyOwnLock (EQScenes& owner, EQScenes& stranger, Parameter& p)
            : mine (owner)
            , theirs (stranger)
            , parameter (p)
        {
            parameter.addParameterListener (this);
        }
        ~OnlyOwnLock() override { parameter.removeParameterListener (this); }

        void parameterChanged (Parameter&, juce::UndoManager*) override
        {
            ++changes;
            if (isLockHeldElsewhere (mine.getLock()) && !isLockHeldElsewhere (theirs.getLock()))
                ++underOwnLockOnly;
        }

        EQScenes &mine, &theirs;
        Parameter& parameter;
        int changes = 0, underOwnLockOnly = 0;
    };

    OnlyOwnLock ownWitness (*own, other, ownBand.getGain()), otherWitness (other, *own, otherBand.getGain());
    gainSlider.setAllValues (0.2);
    EXPECT_DOUBLE_EQ (ownBand.getGain().getValue(), 0.2);
    EXPECT_DOUBLE_EQ (otherBand.getGain().getValue(), 0.2);
    EXPECT_GE (ownWitness.changes, 1);
    EXPECT_GE (otherWitness.changes, 1);
    EXPECT_EQ (ownWitness.underOwnLockOnly, ownWitness.changes);
    EXPECT_EQ (otherWitness.underOwnLockOnly, otherWitness.changes);
}
