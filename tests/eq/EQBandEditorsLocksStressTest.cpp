/*
 * Checks which locks are held at the moment a band changes, when the edit comes from a list row, a
 * band editor or a modulation menu. Each scenario covers a band of the editor's own instance and
 * one of another instance, as the expected locks differ. A witness watches the objects about to
 * change, the edit runs, watching stops, and the counts are compared with the expectation. The
 * first test then repeats its edits while an audio thread runs the instance's blocks.
 */
#include "EQEditorTestHelpers.h"
#include "modulation/ModulationTestTypes.h"

#include "Orbolib/eq/EQBandEditorGUI.h"
#include "Orbolib/eq/EQBandListGUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace eqeditor;

namespace
{
/** The row and the band editor sit in the own instance's editor, where its holders put them. */
struct BandLocksFixture : public ::testing::Test, public EditorSetup
{
    BandLocksFixture()
    {
        other = &add ("other");
        for (auto* i : {own, other})
            i->prepare (256, 48000.0);
        editor = std::make_unique<EQScenesGUI> (own);
        panel.addAndMakeVisible (*editor);
        editor->setBounds (panel.getLocalBounds());
        pumpMessages (10);
    }

    ~BandLocksFixture() override { editor.reset(); }

    // Takes ownership of the made component; the editor is only its parent. The cast gives null
    // for a wrong type and the next line dereferences it, so View must be the type that the
    // creating call returns.
    template <class View> std::unique_ptr<View> shown (juce::Component* made, juce::Rectangle<int> area)
    {
        std::unique_ptr<View> view (dynamic_cast<View*> (made));
        editor->addAndMakeVisible (*view);
        view->setBounds (area);
        return view;
    }

    /** Which locks a change of a band of the instance must find taken: its instance's always, the
        editor's lock (the panel's) only for the editor's own instance, the other instance's never. */
    struct Expected
    {
        const char* name;
        EQScenes* instance;
        EQScenes* stranger;
        bool editorLock;
    };

    // The order matters: the test with bands of two instances takes entry 0 as the own instance
    // and entry 1 as the other.
    std::vector<Expected> cases() const
    {
        return {{"own band: the editor's lock, then its instance's", own, other, true},
                {"another instance's band: only that instance's locks", other, own, false}};
    }

    HeldLocksWitness witnessFor (const Expected& c)
    {
        // This order fixes the indices that expectLocks reads: 0 is the band's instance, 1 the
        // panel, 2 the instance that must stay out of it.
        return HeldLocksWitness{&c.instance->getLock(), &panel.lock, &c.stranger->getLock()};
    }

    // heldAt counts the changes at which a lock was held, so equality with w.changes means at each
    // of them and 0 means at none. The lower bound matters because with no changes at all the
    // other three checks would pass as 0 == 0.
    static void expectLocks (const HeldLocksWitness& w, const Expected& c, int atLeast)
    {
        EXPECT_GE (w.changes, atLeast);
        EXPECT_EQ (w.heldAt (0), w.changes) << "the band's instance's lock";
        EXPECT_EQ (w.heldAt (1), c.editorLock ? w.changes : 0) << "the editor's lock";
        EXPECT_EQ (w.heldAt (2), 0) << "one instance's locks at a time";
    }

    EQScenes* other = nullptr;
    std::unique_ptr<EQScenesGUI> editor;
};
} // namespace

TEST_F (BandLocksFixture, rowsAndTheBandEditorEditEachBandUnderItsOwnInstancesLocksWhileItsBlocksRun)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        auto& instance = *c.instance;

        // One round adds two bands, edits them through both views and deletes them, so a round
        // starts and ends with an empty scene and can be repeated.
        auto oneRound = [&] (int round, bool witnessed)
        {
            auto& first = band (instance, 0.3, 0.5, 0, true);
            auto& second = band (instance, 0.6, 0.5, 0, true);
            instance.getScene().getSelection().selectOnly (&first);
            instance.getScene().getSelection().addToSelection (&second);

            // The row shows the second band and the editor the first. With both selected, the
            // editor's slider reaches the band that the row shows.
            auto row = shown<EQBandListGUI> (second.createComponent(), {0, 0, 144, 144});
            auto bandEditor = shown<EQBandEditorGUI> (first.createEditorComponent(), {0, 200, 900, 48});
            pumpMessages (2);

            // Only while no blocks run is a taken lock the edit's.
            auto w = witnessFor (c);
            if (witnessed)
            {
                w.watchList (instance.getScene());
                w.watch (second.getGain());
            }

            const double value = round % 2 == 0 ? 0.2 : -0.2;
            bandEditor->getSliders()[1]->setAllValues (value); // drives both selected bands
            EXPECT_DOUBLE_EQ (second.getGain().getValue(), value);
            EXPECT_DOUBLE_EQ (first.getGain().getValue(), value);
            // The opposite sign makes this a visible change of its own, distinct from the value
            // the editor has just written.
            row->getSliders()[1]->setAllValues (-value);
            EXPECT_DOUBLE_EQ (second.getGain().getValue(), -value);

            const bool detector = first.hasBandPassDetector();
            bandEditor->getThresholdSlider().applyMenu (DynamicBandThresholdSlider::bandPassDetectorId);
            EXPECT_NE (first.hasBandPassDetector(), detector);
            // The row belongs to the second band, so this switches its side chain and leaves the
            // first band's alone.
            row->getSideChainChooser().applyMenu (SideChainSourceChooser::externalId);
            EXPECT_TRUE (second.usesExternalSideChain());

            row->getNextButton().triggerClick();
            pumpMessages (2);
            // The move took the band out and back, leaving the selection.
            instance.getScene().getSelection().selectOnly (&first);
            instance.getScene().getSelection().addToSelection (&second);
            bandEditor->getDeleteButton().triggerClick();
            pumpMessages (2);
            EXPECT_EQ (instance.getScene().size(), 0) << round;

            w.stopWatching();
            // In the other rounds the witness watches nothing, so its counts say nothing and are
            // not read.
            if (witnessed)
                expectLocks (w, c, 2 + 2 + 2); // two gain changes, the move out and in, two removals
        };

        // Both witnessed rounds come before the audio thread exists, because blocks take locks too
        // and would blur whose lock was seen. Rounds 0 and 1 cover both signs of the value.
        oneRound (0, true);
        oneRound (1, true);
        EXPECT_FALSE (panel.isLockHeldElsewhere());

        // Declared inside the loop body, so this object is gone before the next case begins its
        // witnessed rounds.
        AudioThread audio (instance);
        for (int round = 0; round < 10; ++round)
        {
            oneRound (round, false);
            ASSERT_TRUE (audio.runsOn (2)) << round;
        }
        EXPECT_TRUE (audio.finite.load());
    }
}

TEST_F (BandLocksFixture, oneEditorDrivingBandsOfTwoInstancesChangesEachUnderItsOwnInstancesLocksOnly)
{
    auto& ownBand = band (*own, 0.3, 0.5);
    auto& otherBand = band (*other, 0.6, 0.5);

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

    auto bandEditor = shown<EQBandEditorGUI> (ownBand.createEditorComponent(), {0, 0, 900, 48});
    // From here the selection of this reader, not that of the own scene, decides which bands the
    // editor drives. The reader is declared before the editor and is therefore destroyed after it.
    bandEditor->setReader (&reader);
    pumpMessages (10);
    auto& gainSlider = *bandEditor->getSliders()[1];
    ASSERT_EQ (gainSlider.getControlledParameters().size(), 2);

    struct Edit
    {
        const char* name;
        std::function<void()> run;
        // Attaches a witness to the object that the edit changes, which is the gain for the slider
        // and the mute and solo set for the button.
        std::function<void (HeldLocksWitness&, EQSceneBand&)> watch;
    };
    const Edit edits[] = {
        {"one slider drives both gains", [&] { gainSlider.setAllValues (0.2); },
         [] (HeldLocksWitness& w, EQSceneBand& b) { w.watch (b.getGain()); }},
        // The click toggles this band, then its state is copied to the other selected band.
        {"the power button copies to the selection",
         [&]
         {
             DesktopGesture gesture (panel);
             gesture.click (bandEditor->getMuteButton(),
                            bandEditor->getMuteButton().getLocalBounds().getCentre());
         },
         [] (HeldLocksWitness& w, EQSceneBand& b)
         {
             // Without a set nothing is watched, and the demand for at least one change then fails
             // the case instead of a null pointer being dereferenced.
             if (auto* set = b.getMuteSoloSet())
                 w.watch (*set);
         }},
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        const auto expectations = cases();
        // Two witnesses observe the same edit, each with the other's instance as its stranger. If
        // one instance's lock were still held while the other's band changed, heldAt (2) would no
        // longer be 0.
        auto ownWitness = witnessFor (expectations[0]);
        auto otherWitness = witnessFor (expectations[1]);
        edit.watch (ownWitness, ownBand);
        edit.watch (otherWitness, otherBand);
        edit.run();
        pumpMessages (5);
        ownWitness.stopWatching();
        otherWitness.stopWatching();
        expectLocks (ownWitness, expectations[0], 1);
        expectLocks (otherWitness, expectations[1], 1);
    }

    EXPECT_DOUBLE_EQ (otherBand.getGain().getValue(), 0.2);
    EXPECT_TRUE (ownBand.isMuted());
    EXPECT_TRUE (otherBand.isMuted());
    EXPECT_EQ (panel.history.getUndoDescription(), "toggle mute");
    panel.history.undo();
    EXPECT_FALSE (otherBand.isMuted()) << "the copy joined the click's step";
}

TEST_F (BandLocksFixture, theDynamicsMenusConnectModulationUnderTheBandsInstancesLocks)
{
    // Each instance's modulation list is walked under its own frame's lock (the panel is the own
    // instance's frame), which its blocks take outside the element's locks.
    juce::CriticalSection otherFrameLock;
    // The lists are given pointers to their locks, so otherFrameLock is declared before the rigs
    // and outlives them.
    ModulationRig ownRig, otherRig;
    ownRig.list.setProcessingLock (&panel.lock);
    otherRig.list.setProcessingLock (&otherFrameLock);
    const int lfoId = 2 * ModulationTarget::MenuIds::listStep; // the second source list's first source

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        auto& rig = c.instance == own ? ownRig : otherRig;
        auto& frameLock = c.instance == own ? panel.lock : otherFrameLock;
        auto* lfo = rig.lfos.addLfo();
        auto& b = band (*c.instance, 0.5, 0.5, 0, true);
        b.getDetector().getThreshold().setFrom (rig.context);
        b.getRatio().setFrom (rig.context);
        auto bandEditor = shown<EQBandEditorGUI> (b.createEditorComponent(), {0, 0, 900, 48});
        auto row = shown<EQBandListGUI> (b.createComponent(), {0, 100, 144, 144});
        pumpMessages (5);
        auto& rowThreshold = *row->getSliders()[8];
        // Slider 8 is picked by position. The third menu passes it together with the threshold, so
        // the test stops here if that position holds another parameter.
        ASSERT_EQ (rowThreshold.getMainParameter(), &b.getDetector().getThreshold());

        struct Menu
        {
            const char* name;
            std::function<void (int)> apply;
            Parameter& parameter;
        };
        // The threshold appears twice because its menu is reached in two ways: through the
        // editor's slider, and through the parameter's own handler with the row's slider.
        const Menu menus[] = {
            {"threshold", [&] (int id) { bandEditor->getThresholdSlider().applyMenu (id); },
             b.getDetector().getThreshold()},
            {"ratio", [&] (int id) { bandEditor->getRatioSlider().applyMenu (id); }, b.getRatio()},
            {"a row slider's own menu",
             [&] (int id) { b.getDetector().getThreshold().handlePopupMenuResult (rowThreshold, id); },
             b.getDetector().getThreshold()},
        };

        for (const auto& menu : menus)
        {
            SCOPED_TRACE (menu.name);
            // The first three locks keep the order of witnessFor so that expectLocks can be used;
            // the frame's lock is added as index 3. For the own instance that is the panel's lock
            // again, so indices 1 and 3 then name the same lock.
            HeldLocksWitness w{&c.instance->getLock(), &panel.lock, &c.stranger->getLock(), &frameLock};
            w.watchList (rig.list);
            // The same id works as a toggle: this call connects and the next one disconnects. That
            // gives the two changes expected below and leaves the parameter unconnected for the
            // next menu.
            menu.apply (lfoId);
            EXPECT_NE (menu.parameter.findConnection (lfo, -1), nullptr) << "connected";
            menu.apply (lfoId);
            EXPECT_EQ (menu.parameter.findConnection (lfo, -1), nullptr) << "disconnected again";
            w.stopWatching();
            expectLocks (w, c, 2);
            EXPECT_EQ (w.heldAt (3), w.changes) << "the lock its modulation list is walked under";
            EXPECT_EQ (panel.history.getUndoDescription(), "remove modulation");
        }
    }

    // The trashed connections go while their lists and sources still live.
    panel.history.clearUndoHistory();
}
