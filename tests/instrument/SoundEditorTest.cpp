/*
 * Puts a sound's editor, its loop view and its list row into a test panel and checks their bounds,
 * their painted colours and what they do to the sounds behind them. The editor tests add a sound
 * to the pool, let show() build the editor through the sound itself, then click or change the
 * model. Clicks and change messages go through the message queue, so pumpUntil has to run before
 * their effects are read. Several tests free a sound while its view still stands, to check that
 * the view lets go of it.
 */
#include "PadViewFixtures.h"
#include "fx/ChainTestTypes.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include "Orbolib/gui/AudioItemListComp.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "instrument/BriskoLoopGUI.h"
#include "instrument/BriskoSoundGUI.h"
#include "instrument/ClassicParametersEditor.h"
#include "instrument/SoundListGUI.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ZoomerViewPort.h"

#include <gtest/gtest.h>

using namespace padViewFixtures;

namespace
{
class SoundEditorTest : public PanelEditorTest<BriskoSoundGUI>
{
protected:
    SoundList& sounds() { return resources().getSoundList(); }

    /** A sound without a sample at the end of the sound list. */
    BriskoSound* emptySound()
    {
        auto* s = new BriskoSound();
        s->moveToList (&sounds(), -1, nullptr);
        return s;
    }

    /** The editor the sound makes, shown 420 × 300 in the panel. */
    BriskoSoundGUI& show (BriskoSound& sound)
    {
        // The new editor is built before reset deletes the old one, so a test that must not have
        // both alive resets the editor first.
        editor.reset (dynamic_cast<BriskoSoundGUI*> (sound.createEditorComponent()));
        EXPECT_NE (editor, nullptr);
        panel->addAndMakeVisible (*editor);
        editor->setBounds (10, 10, 420, 300);
        return *editor;
    }

    // Takes the sound through the whole deletion path: the trash holds it as long as undo could
    // bring it back, clearing the history gives it up, and the sweep carries out the deferred
    // deletion at once. Pointers to the sound dangle afterwards.
    void freeThroughHistory (BriskoSound& sound)
    {
        sound.removeToTrash (&panel->history);
        panel->history.clearHistory();
        DeferredDeleter::getInstance()->sweep();
    }
};
} // namespace

TEST_F (SoundEditorTest, ThreeSelectedSoundsShowTheLastVeiledAndKeytrackSetsEveryLiveOne)
{
    BriskoSound* three[] = {addSound (4800), addSound (4800), addSound (4800)};
    three[0]->setKeytrack (true); // the first decides: all go off

    // An editor for one sound gives the unveiled reference colour. With the bottom row 24 high the
    // waveform ends at y = 276, so the probe is at (6, 270).
    auto& e = show (*three[2]);
    pumpUntil ([&] { return three[2]->getSample().hasAudioDataPart(); }, 3000);
    const juce::Point<int> probe (6, e.getWaveformArea().getBottom() - 6);
    const auto single = colourAt (snapshot (e), probe);

    // The selection has to be complete before the second editor is built, since that editor takes
    // its sounds from it.
    for (auto* s : three)
        sounds().getSelection().addToSelection (s);
    editor.reset();
    auto& multiple = show (*three[2]);
    EXPECT_EQ (multiple.getCurrentSound(), three[2]);
    ASSERT_EQ (multiple.getSounds().size(), 3);

    // The veil is an even mix with the dark colour: for opaque colours, a channel of 200 over a
    // dark 40 would give 120.
    const auto veiled = colourAt (snapshot (multiple), probe);
    EXPECT_TRUE (isNear (veiled, single.interpolatedWith (BriskoLook::getInstance()->darkColour, 0.5f), 8))
        << single.toString() << " veiled " << veiled.toString();

    multiple.getKeytrackButton().triggerClick();
    // The condition is never true, so this runs the queue for the full 50 ms and the posted click
    // gets handled.
    pumpUntil ([] { return false; }, 50);
    for (auto* s : three)
        EXPECT_FALSE (s->getKeytrack());

    // One of them freed while the editor lives: the other two still follow the first live one.
    freeThroughHistory (*three[0]);
    // The editor must have dropped the freed sound by itself. The first live sound is now
    // three[1], which the first click turned off, so the next click turns both on.
    ASSERT_EQ (multiple.getSounds().size(), 2);
    multiple.getKeytrackButton().triggerClick();
    pumpUntil ([] { return false; }, 50);
    EXPECT_TRUE (three[1]->getKeytrack());
    EXPECT_TRUE (three[2]->getKeytrack());
    EXPECT_TRUE (multiple.getKeytrackButton().getToggleState());
}

TEST_F (SoundEditorTest, ASoundWithoutASampleSaysSoAndTheBottomRowSharesItsWidth)
{
    auto& e = show (*emptySound());
    const auto image = snapshot (e);
    // The text is found by its white pixels, not read: the box spans x 110 to 310 and y 140 to 160
    // of the 420 × 300 editor.
    const auto centre = e.getLocalBounds().withSizeKeepingCentre (200, 20);
    EXPECT_GT (countPixelsNear (image, juce::Colours::white, centre, 30), 0) << "no sample loaded";

    // Seven columns of 60: the parameters take three (0 to 180), then mode, crossfade and reverse
    // take one each up to 360. Keytrack is a 24 square at the right edge, which leaves phase flip
    // 36 instead of 60.
    const int c = 420 / 7;
    const int y = 300 - 24;
    EXPECT_EQ (e.getWaveformArea().getBottom(), y);
    EXPECT_EQ (e.getClassicParameters().getBounds(), juce::Rectangle<int> (0, y, 3 * c, 24));
    EXPECT_EQ (e.getModeSlider()->getBounds(), juce::Rectangle<int> (3 * c, y, c, 24));
    EXPECT_EQ (e.getCrossfadeSlider().getBounds(), juce::Rectangle<int> (4 * c, y, c, 24));
    EXPECT_EQ (e.getReversedSlider()->getBounds(), juce::Rectangle<int> (5 * c, y, c, 24));
    EXPECT_EQ (e.getPhaseFlipSlider()->getBounds(), juce::Rectangle<int> (6 * c, y, 420 - 24 - 6 * c, 24));
    EXPECT_EQ (e.getKeytrackButton().getBounds(), juce::Rectangle<int> (420 - 24, y, 24, 24));
}

TEST_F (SoundEditorTest, TheFirstEffectSwitchesTheChainRowToItsTallerStateAndTellsTheOwner)
{
    auto* sound = addSound (4800);
    auto& e = show (*sound);
    EXPECT_EQ (e.getChainRowHeight(), BriskoSoundGUI::emptyChainHeight);

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++heard; }
        int heard = 0;
    } owner;
    // Registered after the editor has been built and laid out, so that the count is about the
    // effect added below.
    e.addChangeListener (&owner);

    auto* element = makeElement ("TestCurve");
    ASSERT_NE (element, nullptr);
    {
        // The lock keeps the audio callback out while the chain changes. The braces release it
        // before the pump, which may wait up to two seconds.
        const juce::ScopedLock sl (frame->getCallbackLock());
        element->moveToList (&sound->getChain(), -1, nullptr);
    }
    pumpUntil ([&] { return owner.heard > 0; }, 2000);

    EXPECT_GT (e.getChainRowHeight(), 100);
    EXPECT_EQ (e.getChainRow().getHeight(), e.getChainRowHeight());
    EXPECT_EQ (owner.heard, 1);
    // The editor belongs to the fixture and outlives this local listener, so it must not keep a
    // pointer to it.
    e.removeChangeListener (&owner);
}

TEST_F (SoundEditorTest, AnEditorWhoseSoundIsGoneDrawsAndClicksNothing)
{
    auto* sound = addSound (4800);
    auto& e = show (*sound);
    // The lambda frees the sound under the live editor, which must then report a null current
    // sound instead of a dangling one.
    paintAndClickAfter (e, [&] { freeThroughHistory (*sound); });
    e.getKeytrackButton().triggerClick();
    EXPECT_EQ (e.getCurrentSound(), nullptr);
}

TEST_F (SoundEditorTest, TheLoopViewsExtentIsOneWithoutAFrameToMeasure)
{
    auto* sound = addSound (4800);
    pumpUntil ([&] { return sound->getSample().hasAudioDataPart(); }, 3000);
    ASSERT_EQ (sound->getSample().getNumSamples(), 4800.0);

    struct Case
    {
        const char* frame;
        int parentWidth; // -1: no parent
        float extent;
    };
    // A missing parent and a parent of zero width both fall back to 1, and only a parent with a
    // real width gives a larger extent. The 60 belongs to 4800 samples and a parent 400 wide.
    const Case cases[] = {{"none", -1, 1.0f}, {"0 wide", 0, 1.0f}, {"400 wide", 400, 60.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frame);
        juce::Component parent;
        parent.setSize (juce::jmax (0, c.parentWidth), 100);
        BriskoLoopGUI loop (&sound->getSample(), &sound->getLoopView());
        EXPECT_EQ (loop.getZoomed().getMaxXZoom(), 1.0f) << "made without a parent";

        // The parent has to be in place before setBounds, because the layout measures it and sets
        // the zoom limit from the result.
        if (c.parentWidth >= 0)
            parent.addAndMakeVisible (loop);
        loop.setBounds (0, 0, 300, 100);
        EXPECT_FLOAT_EQ (loop.horizontalExtent(), c.extent);
        EXPECT_FLOAT_EQ (loop.getZoomed().getMaxXZoom(), c.extent);
        EXPECT_EQ (loop.getWaveform().getBounds(), loop.getLocalBounds());
        EXPECT_EQ (loop.getLoopView().getBounds(), loop.getLocalBounds());
    }

    // Without a sample and a view there is nothing to compare: the test passes if layout and
    // painting get through the null pointers.
    BriskoLoopGUI orphan (nullptr, nullptr);
    orphan.setBounds (0, 0, 100, 50);
    snapshot (orphan);
}

TEST_F (SoundEditorTest, ASoundsRowLaysOutItsButtonsAndItsShowButtonSelectsTheSound)
{
    auto* first = addSound (4800);
    auto* second = addSound (4800);
    // Starting with the other sound selected shows that the click replaces the selection and
    // doesn't just add to it.
    sounds().getSelection().selectOnly (first);

    std::unique_ptr<juce::Component> made (second->createComponent());
    auto* row = dynamic_cast<SoundListGUI*> (made.get());
    ASSERT_NE (row, nullptr);
    panel->addAndMakeVisible (*row);
    row->setBounds (10, 10, 200, 24);

    // Three square buttons of the row's height take 72 of the 200 pixels, and the name gets the
    // remaining 128.
    EXPECT_EQ (row->getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 128, 24));
    EXPECT_EQ (row->getShowButton().getBounds(), juce::Rectangle<int> (128, 0, 24, 24));
    EXPECT_EQ (row->getMuteButton().getBounds(), juce::Rectangle<int> (152, 0, 24, 24));
    EXPECT_EQ (row->getSoloButton().getBounds(), juce::Rectangle<int> (176, 0, 24, 24));

    DesktopGesture gesture (*panel);
    gesture.click (row->getShowButton(), {12, 12});
    EXPECT_TRUE (sounds().getSelection().isSelected (second));
    EXPECT_FALSE (sounds().getSelection().isSelected (first));

    paintAndClickAfter (*row, [&] { freeThroughHistory (*second); });
}
