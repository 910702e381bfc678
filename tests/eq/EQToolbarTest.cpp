/*
 * Clicks real toolbar widgets and changes the reference selection, then reads back which rows are
 * visible, which instance's parameters the sliders hold and how many bands each instance keeps.
 * The selection decides which instance the bar shows and which one Clear empties; with nothing
 * selected that is the own instance. Button clicks and selection changes take effect through the
 * message loop, so the tests pump messages before reading most results. The last two tests cover
 * the band popup that sliders share and a bar whose shown instance has been deleted.
 */
#include "EQEditorTestHelpers.h"

#include "Orbolib/eq/EQMasterGUI.h"
#include "Orbolib/gui/CompPopup.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/UIControllButton.h"

#include <gtest/gtest.h>

using namespace eqeditor;

namespace
{
struct ToolbarFixture : public ::testing::Test, public ToolbarSetup
{
    // triggerClick() posts the click instead of running it at once, so the messages are pumped
    // here. Without that, a visibility check after click() would still read the old state.
    static void click (UIControllButton& toggle)
    {
        toggle.getButton().triggerClick();
        pumpMessages (30);
    }

    // Searches the editor's rows by the ID of the component each one holds. An unknown ID records
    // a non-fatal failure and returns the editor itself, so the reference stays valid and the test
    // can go on to its other checks.
    juce::Component& row (const juce::String& id)
    {
        for (int i = 0; i < editor->getNumRows(); ++i)
            if (editor->getRow (i)->component->getComponentID() == id)
                return *editor->getRow (i)->component;
        ADD_FAILURE() << id.toStdString();
        return *editor;
    }
};
} // namespace

TEST_F (ToolbarFixture, theReferencesToggleSwapsTheReferencesAndMasterRowsAndOffLeavesNothingSelected)
{
    auto& other = add ("other");
    ASSERT_FALSE (row ("ReferencesList").isVisible());
    ASSERT_TRUE (row ("EQMasterUI").isVisible());

    click (toolbar->getReferencesToggle());
    EXPECT_TRUE (row ("ReferencesList").isVisible());
    EXPECT_FALSE (row ("EQMasterUI").isVisible());

    // Something must be selected before the toggle goes off, or the zero count below would hold
    // without the toggle having cleared anything.
    references().getSelection().selectOnly (references().getOrCreateReference (other));
    click (toolbar->getReferencesToggle());
    EXPECT_FALSE (row ("ReferencesList").isVisible());
    EXPECT_TRUE (row ("EQMasterUI").isVisible());
    EXPECT_EQ (references().getSelection().getNumSelected(), 0);

    for (auto* toggle : {&toolbar->getBandListToggle(), &toolbar->getSelectedBandToggle()})
    {
        // The row is found through the ID the toggle itself controls, and its visibility is noted
        // first, so the check works whichever state the row starts in.
        auto& shown = row (toggle->getControlledID());
        const bool before = shown.isVisible();
        click (*toggle);
        EXPECT_NE (shown.isVisible(), before) << toggle->getControlledID();
    }

    auto& layers = *editor->getGraph();
    click (toolbar->getGraphToggle());
    EXPECT_FALSE (layers.getEditors()->isVisible());
    click (toolbar->getAnalyserToggle());
    EXPECT_FALSE (layers.getAnalysers()->isVisible());
}

TEST_F (ToolbarFixture, selectingAnotherInstanceMovesDryWetAndPresetsToItAndFramesTheBar)
{
    auto& other = add ("other");
    // Opaque pure blue: red 0 and blue 255 give the frame a strong blue-minus-red difference for
    // the pixel check below.
    other.setColour (juce::Colour (0xff0000ff));
    ASSERT_NE (toolbar->getDrySlider(), nullptr);
    EXPECT_EQ (toolbar->getDrySlider()->getMainParameter(), &own->getDry());
    // Taken while the own instance is shown, as the frameless picture that both later pixel checks
    // compare with.
    const auto plain = snapshot (*toolbar);

    references().getSelection().selectOnly (references().getOrCreateReference (other));
    pumpMessages (20);
    EXPECT_EQ (toolbar->getShownInstance(), &other);
    EXPECT_EQ (toolbar->getDrySlider()->getMainParameter(), &other.getDry());
    EXPECT_EQ (toolbar->getWetSlider()->getMainParameter(), &other.getWet());
    ASSERT_NE (toolbar->getPresetBar(), nullptr);
    EXPECT_EQ (toolbar->getPresetBar()->getList(), other.getPresetList());
    EXPECT_EQ (toolbar->getPowerSwitch().getMainParameter(), &own->getScene().getBypass())
        << "always the own";

    const auto framed = snapshot (*toolbar);
    // One pixel in from the left edge, where a frame would lie. Comparing blue minus red instead
    // of an exact colour tolerates blending: a grey pixel gives 0, and any share of the blue frame
    // raises the difference.
    const auto edge = framed.getPixelAt (1, 20), inside = plain.getPixelAt (1, 20);
    EXPECT_GT (edge.getBlue() - edge.getRed(), inside.getBlue() - inside.getRed()) << "a blue frame";

    references().getSelection().selectOnly (references().getOwnReference());
    pumpMessages (20);
    EXPECT_EQ (toolbar->getDrySlider()->getMainParameter(), &own->getDry());
    EXPECT_EQ (snapshot (*toolbar).getPixelAt (1, 20), inside) << "the own again: no frame";
}

TEST_F (ToolbarFixture, clearRemovesTheEditedInstancesBandsInOneUndoableStep)
{
    auto& other = add ("other");
    // Three bands here and one in the other instance keep the counts apart: the first Clear must
    // turn 3 and 1 into 3 and 0, the second into 0 and 0.
    for (double f : {100.0, 1000.0, 5000.0})
        band (*own, f, 0.3);
    band (other, 400.0, 0.2);

    references().getSelection().selectOnly (references().getOrCreateReference (other));
    pumpMessages (20);
    toolbar->getClearButton().triggerClick();
    pumpMessages (20);
    EXPECT_EQ (other.getScene().size(), 0);
    EXPECT_EQ (own->getScene().size(), 3) << "only the edited instance";

    // With the selection empty the bar falls back to the own instance, so the same button now
    // clears a different list.
    references().getSelection().deselectAll();
    pumpMessages (20);
    toolbar->getClearButton().triggerClick();
    pumpMessages (20);
    EXPECT_EQ (own->getScene().size(), 0);
    EXPECT_EQ (panel.history.getUndoDescription(), "clear list");

    // A single undo has to bring back all three bands, so removing them must not be split into one
    // step per band.
    panel.history.undo();
    EXPECT_EQ (own->getScene().size(), 3);
}

TEST_F (ToolbarFixture, theControlsLieInsideTheBarSideBySideAndApart)
{
    // Listed in left-to-right order. The loop below compares each control with the one before it,
    // so a control that moves in the bar has to move here too.
    juce::Array<juce::Component*> controls{
        &toolbar->getPowerSwitch(),    &toolbar->getSettingsButton(),     toolbar->getDrySlider(),
        toolbar->getWetSlider(),       &toolbar->getClearButton(),        toolbar->getPresetBar(),
        &toolbar->getBandListToggle(), &toolbar->getSelectedBandToggle(), &toolbar->getGraphToggle(),
        &toolbar->getAnalyserToggle(), &toolbar->getReferencesToggle(),   &toolbar->getLinearPhaseSwitch(),
        &toolbar->getHistoryBar(),     &toolbar->getMaximizeButton(),     &toolbar->getAboutButton()};
    EXPECT_EQ (toolbar->getPowerSwitch().getComponentID(), "EQPower");
    EXPECT_EQ (toolbar->getPowerSwitch().getX(), 0) << "the first square";
    EXPECT_EQ (toolbar->getAboutButton().getRight(), 900);
    EXPECT_EQ (toolbar->getHistoryBar().getRight(), 900 - 80) << "history ends before maximize and About";

    for (int i = 0; i < controls.size(); ++i)
    {
        auto* c = controls[i];
        ASSERT_NE (c, nullptr) << i;
        EXPECT_TRUE (toolbar->getLocalBounds().contains (c->getBounds())) << i;
        // Touching is allowed: after a control that ends at x = 40 the next may start at 40, but
        // not at 39.
        if (i > 0)
            EXPECT_GE (c->getX(), controls[i - 1]->getRight()) << i << " after " << i - 1;
    }
    EXPECT_EQ (toolbar->getPresetBar()->getWidth(), 360);
}

TEST_F (ToolbarFixture, thePopupOpenedTwiceOnOneBandStaysOneAndFollowsTheSlider)
{
    auto& b = band (*own, 1000, 0.3);
    auto& c = band (*own, 3000, -0.3);
    // Both sliders hold the same gain parameter and differ in place alone, so they serve as two
    // possible anchors for one band's popup.
    ParameterSlider first (0, &b.getGain(), {}, false), second (0, &b.getGain(), {}, false);
    panel.addAndMakeVisible (first);
    panel.addAndMakeVisible (second);
    first.setBounds (10, 100, 60, 24);
    second.setBounds (300, 300, 60, 24);

    auto* popup = EQPopup::showFor (&b, &first);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getBounds().getWidth(), 100);
    EXPECT_EQ (popup->getHeight(), 72);
    EXPECT_EQ (popup->getSlider (1).getMainParameter(), &b.getFrequency());
    EXPECT_EQ (popup->getSlider (2).getY(), 48);

    // Asking again for the same band from another slider must return the same popup and just move
    // its anchor.
    EXPECT_EQ (EQPopup::showFor (&b, &second), popup);
    EXPECT_EQ (CompPopup::getInstance()->getAnchor(), &second);
    EXPECT_EQ (EQPopup::showFor (nullptr, nullptr), popup) << "no band: only the answer";

    auto* another = EQPopup::showFor (&c, &second);
    EXPECT_NE (another, popup);
    EXPECT_EQ (another->getBand(), &c);

    // The popup is anchored to a slider that is local to this test, so it is hidden before the
    // sliders leave the panel and go out of scope.
    EQPopup::hide (0);
    panel.removeChildComponent (&first);
    panel.removeChildComponent (&second);
}

TEST_F (ToolbarFixture, aToolbarWhoseEditedInstanceIsDeletedPaintsAndTakesClicks)
{
    auto& other = add ("other");
    references().getSelection().selectOnly (references().getOrCreateReference (other));
    pumpMessages (20);
    // The instance is deleted while the bar shows it. Painting, Clear and the dry slider then go
    // through the paths that could still reach it; no values are compared, as the point is that
    // they run through.
    instances.remove (other);
    pumpMessages (20);

    EXPECT_NO_FATAL_FAILURE (snapshot (*toolbar));
    toolbar->getClearButton().triggerClick();
    // The bar may have no dry slider once its instance is gone, so the pointer is tested before
    // use.
    if (auto* dry = toolbar->getDrySlider())
        dry->setAllValues (0.3);
    pumpMessages (20);
}
