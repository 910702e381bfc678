/*
 * Exercises the one-row editor that a band creates for itself: its layout, the parameters its
 * sliders drive, its buttons and undo steps, its popup menus, and its painting once the band is
 * gone. The fixture owns the editor and places it in the shared panel. What the sliders and
 * buttons act on depends on the scene's selection, and the tests pump messages after changing it
 * so that the editor has caught up before it is checked.
 */
#include "EQEditorTestHelpers.h"

#include "Orbolib/eq/EQBandEditorGUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace eqeditor;

namespace
{
struct BandEditorFixture : public ::testing::Test, public EditorSetup
{
    // The menu hook is static and outlives a test. Left set, it would call a lambda whose captured
    // locals no longer exist.
    ~BandEditorFixture() override
    {
        editor.reset();
        ParameterSlider::menuHook = nullptr;
    }

    // The fixture takes ownership of the component the band makes. A second call deletes the
    // editor of the first, so references from earlier calls end there.
    EQBandEditorGUI& editorOf (EQSceneBand& b)
    {
        editor.reset (dynamic_cast<EQBandEditorGUI*> (b.createEditorComponent()));
        panel.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 900, 48);
        return *editor;
    }

    /** The parameters a slider of the editor drives, as the bands' parameters at its index. */
    static juce::Array<Parameter*> drivenBy (ParameterSlider& slider)
    {
        return slider.getControlledParameters();
    }

    std::unique_ptr<EQBandEditorGUI> editor;
};
} // namespace

TEST_F (BandEditorFixture, theRowPutsTwelveSlotsBetweenTheNameAndTheLastTwoButtonsEndingAtTheWidth)
{
    struct Case
    {
        // Size, slot width, name width and the x of the first slot. A slot is the whole part of (w
        // - 2h) / 16, and the name gets w - 4h - 12 slots, but not less than 0. For 1000 x 48, 904
        // / 16 gives 56, the name 1000 - 192 - 672 = 136, and the slots begin after two buttons
        // and the name at 96 + 136 = 232.
        int w, h, c, nameWidth, slotsFrom;
    };
    // W - 2H from 0 to 15 gives no slot width; the name's width then cannot go below 0.
    const Case cases[] = {
        {1000, 48, 56, 136, 232}, {96, 48, 0, 0, 96}, {111, 48, 0, 0, 96}, {120, 24, 4, 0, 48}};

    auto& e = editorOf (band (*own, 0.5, 0.5));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        e.setSize (c.w, c.h);
        EXPECT_EQ (e.getMuteButton().getBounds(), juce::Rectangle<int> (0, 0, c.h, c.h));
        EXPECT_EQ (e.getSoloButton().getBounds(), juce::Rectangle<int> (c.h, 0, c.h, c.h));
        EXPECT_EQ (e.getNameLabel().getWidth(), c.nameWidth);

        int x = c.slotsFrom;
        const auto sliders = e.getSliders();
        for (int k = 0; k < 11; ++k)
        {
            // The side chain chooser fills slot 9 but is not among getSliders(), so from there on
            // the slider index is one behind: slot 10 holds sliders[9].
            auto* slot = k == 9 ? static_cast<juce::Component*> (&e.getSideChainChooser())
                                : sliders[k < 9 ? k : k - 1];
            EXPECT_EQ (slot->getBounds(), juce::Rectangle<int> (x, 0, c.c, c.h)) << k;
            x += c.c;
        }
        x += c.c; // the range slot
        EXPECT_EQ (sliders.getLast()->getX(), x) << "linear phase";
        EXPECT_EQ (e.getDeleteButton().getBounds(), juce::Rectangle<int> (x + c.h, 0, c.h, c.h));
        EXPECT_EQ (e.getOverlay().getBounds(), e.getLocalBounds());
        // The right edge is checked for the wide row alone. At 120 x 24 the slots end at 48 + 48 =
        // 96 and two buttons of 24 follow, which reaches 144.
        if (c.w == 1000)
        {
            EXPECT_EQ (x, 904);
            EXPECT_EQ (e.getDeleteButton().getRight(), 1000);
        }
    }
}

TEST_F (BandEditorFixture, theSlidersDriveThisBandAloneUntilOthersAreSelectedThenAllOfThem)
{
    auto& a = band (*own, 0.3, 0.5);
    auto& b = band (*own, 0.5, 0.5);
    auto& c = band (*own, 0.7, 0.5);
    auto& e = editorOf (b);
    auto& scene = own->getScene();
    const int gainIndex = b.getParameterList().indexOf (&b.getGain());
    ASSERT_GE (gainIndex, 0);

    for (auto* slider : e.getSliders())
    {
        const auto driven = drivenBy (*slider);
        ASSERT_EQ (driven.size(), 1) << slider->getComponentID();
        // A count of one does not tell whose parameter it is, so the lookup in b's list confirms
        // that it belongs to the edited band.
        EXPECT_GE (b.getParameterList().indexOf (driven[0]), 0) << slider->getComponentID();
    }

    scene.getSelection().selectOnly (&a);
    scene.getSelection().addToSelection (&c);
    scene.getSelection().addToSelection (&b);
    pumpMessages (10);
    for (auto* slider : e.getSliders())
    {
        const auto driven = drivenBy (*slider);
        ASSERT_EQ (driven.size(), 3) << slider->getComponentID();
        // The bands keep their parameters in the same order, so an index found in b's list also
        // finds the counterpart in a and c.
        const int index = b.getParameterList().indexOf (slider->getMainParameter());
        for (auto* band : {&a, &b, &c})
            EXPECT_TRUE (driven.contains (band->getParameterList().getParameter (index)))
                << slider->getComponentID();
    }

    // One drag of the gain slider moves all three in one undo step.
    auto& gainSlider = *e.getSliders()[1];
    // The start values have to be remembered before the change, as the step added afterwards needs
    // them to go back to.
    gainSlider.rememberStartAll();
    gainSlider.setAllValues (0.25);
    gainSlider.addUndoStepAll();
    for (auto* band : {&a, &b, &c})
        EXPECT_DOUBLE_EQ (band->getGain().getValue(), 0.25);
    panel.history.undo();
    for (auto* band : {&a, &b, &c})
        EXPECT_NE (band->getGain().getValue(), 0.25);
}

TEST_F (BandEditorFixture, deleteRemovesEverySelectedBandInOneStepAndPowerCopiesToTheSelection)
{
    auto& a = band (*own, 0.3, 0.5);
    auto& b = band (*own, 0.5, 0.5);
    auto& c = band (*own, 0.7, 0.5);
    auto& d = band (*own, 0.9, 0.5);
    auto& scene = own->getScene();
    auto& e = editorOf (d);

    // d itself is not selected: its power click still copies its new state to the selection.
    scene.getSelection().selectOnly (&a);
    scene.getSelection().addToSelection (&b);
    pumpMessages (10);
    DesktopGesture gesture (panel);
    gesture.click (e.getMuteButton(), e.getMuteButton().getLocalBounds().getCentre());
    pumpMessages (10);
    EXPECT_TRUE (d.isMuted());
    EXPECT_TRUE (a.isMuted());
    EXPECT_TRUE (b.isMuted());
    EXPECT_FALSE (c.isMuted());
    // The click on d and the copies to a and b form one step, so the single undo below has to
    // clear all three.
    EXPECT_EQ (panel.history.getUndoDescription(), "toggle mute");
    panel.history.undo();
    for (auto* band : {&a, &b, &d})
        EXPECT_FALSE (band->isMuted());

    // Now a, b and c are selected and d is not. Delete acts on the selection and not on the band
    // whose editor holds the button, so d is the one left.
    scene.getSelection().addToSelection (&c);
    pumpMessages (10);
    // juce::Button::triggerClick posts a message instead of calling the handler, so the bands go
    // during the pump that follows.
    e.getDeleteButton().triggerClick();
    pumpMessages (10);
    ASSERT_EQ (scene.size(), 1);
    EXPECT_EQ (scene.getItem (0), &d);
    EXPECT_EQ (panel.history.getUndoDescription(), "delete bands");
    panel.history.undo();
    EXPECT_EQ (scene.size(), 4);
}

TEST_F (BandEditorFixture, deleteWithNothingSelectedRemovesThisBand)
{
    band (*own, 0.3, 0.5);
    auto& b = band (*own, 0.5, 0.5);
    auto& e = editorOf (b);
    e.getDeleteButton().triggerClick();
    pumpMessages (10);
    EXPECT_EQ (own->getScene().size(), 1);
    // The size alone would also fit if the other band had been removed; the identity tells the two
    // apart.
    EXPECT_NE (own->getScene().getItem (0), &b);
}

TEST_F (BandEditorFixture,
        aPopupClickOnThresholdOrRatioBuildsTheirOwnMenuAndTheDetectorItemSwitchesTheDetector)
{
    auto& b = band (*own, 0.5, 0.5, 0, true);
    auto& e = editorOf (b);
    std::vector<std::vector<MenuEntry>> shown;
    // Takes the place of a visible menu: it records the entries and returns 0, which in JUCE means
    // that nothing was chosen.
    ParameterSlider::menuHook = [&] (juce::PopupMenu& menu)
    {
        shown.push_back (menuEntries (menu));
        return 0;
    };

    DesktopGesture gesture (panel);
    for (ParameterSlider* slider : {static_cast<ParameterSlider*> (&e.getThresholdSlider()),
                                    static_cast<ParameterSlider*> (&e.getRatioSlider())})
    {
        shown.clear();
        const auto centre = slider->getLocalBounds().getCentre();
        gesture.click (*slider, centre);
        EXPECT_TRUE (shown.empty()) << "a plain click opens no menu";
        gesture.click (*slider, centre, juce::ModifierKeys::rightButtonModifier);
        // Must stop the test on failure, because shown[0] is read below.
        ASSERT_EQ (shown.size(), 1u) << slider->getComponentID();

        bool detector = false, optionsOrHeader = false;
        for (auto& entry : shown[0])
        {
            detector = detector || entry.text == "bandpass detector";
            optionsOrHeader = optionsOrHeader || entry.text == slider->getMainParameter()->getName();
        }
        EXPECT_EQ (detector, slider == &e.getThresholdSlider());
        EXPECT_FALSE (optionsOrHeader) << "no name header";
    }

    auto& threshold = e.getThresholdSlider();
    b.setBandPassDetector (false); // a new band comes with its detector
    ASSERT_FALSE (b.hasBandPassDetector());
    for (const bool expected : {true, false})
    {
        juce::PopupMenu menu;
        threshold.buildMenu (menu);
        const auto item = menuEntryWithId (menu, DynamicBandThresholdSlider::bandPassDetectorId);
        EXPECT_EQ (item.text, "bandpass detector");
        // The menu is built before its item is applied, so the tick shows the state before the
        // switch. The first pass finds it unticked and turns the detector on, the second finds it
        // ticked and turns it off.
        EXPECT_EQ (item.ticked, !expected);
        threshold.applyMenu (DynamicBandThresholdSlider::bandPassDetectorId);
        EXPECT_EQ (b.hasBandPassDetector(), expected);
    }
}

TEST_F (BandEditorFixture, theEditorPaintsAndTakesClicksAfterItsBandIsGone)
{
    // The band lives in a second instance, so removing that instance takes the band away while the
    // panel and the own instance stay.
    auto& other = add ("other");
    auto& e = editorOf (band (other, 0.5, 0.5));
    snapshot (e);
    paintAndClickAfter (e, [&] { instances.remove (other); });
    e.getDeleteButton().triggerClick();
    e.getMuteButton().triggerClick();
}
