/*
 * Drives a strip of send columns and their sliders with simulated pointer gestures, then checks
 * the sends, the bus highlight and the painted pixels. StripFixture adds the strip of the first
 * bus to the panel of a SendingMixer, and a DesktopGesture made on that panel delivers the moves,
 * clicks and drags. After a change of selection the tests pump messages before they count columns.
 * The last test takes the bus or the send away while its view still exists.
 */
#include "BusViewTypes.h"

#include "Orbolib/fx/Receives.h"
#include "Orbolib/fx/SendGUI.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;
const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

/** The strip of the mixer's first bus on the panel, the pad selected. */
struct StripFixture : SendingMixer
{
    // The strip is made only after the selection and its messages are through, so its columns are
    // there at once and a test can read them without pumping again. Its height of 150 becomes the
    // height of the columns.
    StripFixture()
    {
        selectPad (true);
        pumpMessages();
        strip = std::make_unique<Receives> (*first);
        panel.addAndMakeVisible (*strip);
        strip->setBounds (10, 10, 200, 150);
    }

    // A member of the derived struct goes before the base, so the strip is deleted while the panel
    // it sits on still exists.
    std::unique_ptr<Receives> strip;
};

// Puts icon, undo name and bounds of each column into one text, so a single comparison covers
// order, naming and layout. The second column reads "layer:low@24 0 24 150": x is 24 because the
// first column is 24 wide.
juce::StringArray labels (Receives& strip)
{
    juce::StringArray result;
    for (int k = 0; k < strip.getNumViews(); ++k)
    {
        auto& v = *strip.getView (k);
        result.add (v.getMuteButton().getIcon() + ":" + v.getSlider().getUndoName() + "@" +
                    v.getBounds().toString());
    }
    return result;
}
} // namespace

TEST (Receives, showsOneColumnPerSelectedSenderInTheOrderTheyTookTheBus)
{
    StripFixture f;
    EXPECT_EQ (labels (*f.strip).joinIntoString (" | "),
               "pad:kick@0 0 24 150 | layer:low@24 0 24 150 | layer:high@48 0 24 150");
    EXPECT_TRUE (childrenOutsideParent (*f.strip).isEmpty());

    f.selectPad (false);
    pumpMessages();
    EXPECT_EQ (f.strip->getNumViews(), 0);
    // Without columns one overlay must still cover the strip. Only an overlay with exactly the
    // strip's local bounds counts, so a missing, misplaced or doubled one fails.
    int overlays = 0;
    for (auto* c : f.strip->getChildren())
        if (auto* o = dynamic_cast<BevelOverlayComp*> (c))
            overlays += o->getBounds() == f.strip->getLocalBounds() ? 1 : 0;
    EXPECT_EQ (overlays, 1);
}

TEST (Receives, hoveringAColumnLightsItsTargetUntilTheColumnIsLeftOrGone)
{
    StripFixture f;
    DesktopGesture gesture (f.panel);

    gesture.moveTo (*f.strip->getView (1), {12, 60});
    EXPECT_TRUE (f.first->isHighlighted());
    gesture.moveTo (*f.strip->getView (1), {12, 8}); // onto its mute button: still over the column
    EXPECT_TRUE (f.first->isHighlighted());
    gesture.moveTo (f.panel, {400, 400});
    EXPECT_FALSE (f.first->isHighlighted());

    gesture.moveTo (*f.strip->getView (0), {12, 60});
    EXPECT_TRUE (f.first->isHighlighted());
    f.selectPad (false); // the strip drops the column under the pointer
    pumpMessages();
    EXPECT_EQ (f.strip->getNumViews(), 0);
    // The pointer has not moved since the column went, so the highlight has to be cleared by the
    // column's removal and not by a mouse exit.
    EXPECT_FALSE (f.first->isHighlighted());
}

TEST (SendGUI2, shiftClickTogglesTheMuteUnderTheLockAndVeilsTheSlider)
{
    StripFixture f;
    auto& slider = f.strip->getView (0)->getSlider();
    auto* send = slider.getSend();
    ASSERT_NE (send, nullptr);
    const auto at = slider.getLocalBounds().getCentre();
    // Sampled before the click, because the expected colour is computed from it: the shadow
    // colour, about 0.75 opaque, laid over what was painted here.
    const auto before = colourAt (snapshot (slider), {3, 3});

    DesktopGesture gesture (f.panel);
    gesture.click (slider, at, shiftLeft);
    EXPECT_TRUE (send->isMuted());
    EXPECT_FALSE (f.senders[0]->getSends().getActiveItems().contains (send));
    const auto veiled = colourAt (snapshot (slider), {3, 3});
    EXPECT_TRUE (isNear (veiled, before.overlaidWith (look().shadowColour), 3))
        << veiled.toDisplayString (true) << " " << before.toDisplayString (true);
    EXPECT_NEAR (look().shadowColour.getFloatAlpha(), 0.75f, 0.01f);

    gesture.click (slider, at, shiftLeft);
    EXPECT_FALSE (send->isMuted());
    EXPECT_TRUE (f.senders[0]->getSends().getActiveItems().contains (send));
    // Muting and unmuting leave no step behind, and a click without a drag records no gain change
    // either.
    EXPECT_FALSE (f.panel.history.canUndo());
}

TEST (SendGUI2, aShiftDragMutesAndLeavesTheGainItMovedUndoable)
{
    StripFixture f;
    auto& slider = f.strip->getView (0)->getSlider();
    auto* send = slider.getSend();
    ASSERT_NE (send, nullptr);

    DesktopGesture gesture (f.panel);
    gesture.press (slider, slider.getLocalBounds().getCentre(), shiftLeft);
    gesture.dragBy (0, -60);
    gesture.release();
    pumpMessages();
    // Undoing to 0 proves something only if the drag really moved the gain away from 0, hence the
    // assertion.
    ASSERT_GT (send->getGain().getValue(), 0.0);
    EXPECT_TRUE (send->isMuted());

    ASSERT_TRUE (f.panel.history.canUndo());
    f.panel.history.undo();
    EXPECT_EQ (send->getGain().getValue(), 0.0);
    EXPECT_TRUE (send->isMuted()); // the mute is no step of the history
}

TEST (SendGUI2, shiftClickChangesTheActiveSendsOnlyUnderThePanelsLock)
{
    /** A send list that records, at each change of its active sends, whether the lock was held. */
    struct WitnessSends : Sends
    {
        void setActiveItems (const juce::Array<MuteSoloItem*>& audible) override
        {
            if (panel != nullptr)
                held.push_back (panel->isLockHeldElsewhere());
            Sends::setActiveItems (audible);
        }
        EditorPanel* panel = nullptr;
        std::vector<bool> held;
    };

    SendingMixer m;
    WitnessSends sends;
    // Attached while the panel pointer is still null, so changes of the active sends made by
    // attaching are not recorded and only the two clicks below count.
    sends.setBusList (&m.list, nullptr);
    ASSERT_EQ (sends.size(), 2);
    sends.panel = &m.panel;

    auto* send = sends.getTypedItems().getFirst();
    SendGUI2 slider (*send, "kick");
    m.panel.addAndMakeVisible (slider);
    slider.setBounds (10, 10, 24, 100);

    DesktopGesture gesture (m.panel);
    gesture.click (slider, {12, 50}, shiftLeft);
    gesture.click (slider, {12, 50}, shiftLeft);
    EXPECT_FALSE (send->isMuted());
    // One entry per click, the first from muting and the second from unmuting. A further change,
    // or one made without the lock, would break the equality.
    EXPECT_EQ (sends.held, std::vector<bool> ({true, true}));
    sends.panel = nullptr;
}

TEST (SendGUI2, showsTheGainOnlyUnderThePointerAndTheSendersNameElsewhere)
{
    StripFixture f;
    auto& slider = f.strip->getView (1)->getSlider();
    slider.getSend()->getGain().setValue (0.5);
    EXPECT_TRUE (slider.hasIconOutline());

    DesktopGesture gesture (f.panel);
    gesture.moveTo (f.panel, {500, 400});
    // A change shows the value for a moment of its own first.
    EXPECT_TRUE (pumpUntil ([&] { return slider.getShownText() == "low"; }, 3000));
    gesture.moveTo (slider, {12, 40});
    pumpMessages (ParameterSlider::recentMs + 100); // longer than the kit shows a value after an entry
    // Read any sooner, the text could be the brief showing after the entry and not the effect of
    // the pointer.
    EXPECT_EQ (slider.getShownText(), "50%");
    gesture.moveTo (f.panel, {500, 400});
    EXPECT_TRUE (pumpUntil ([&] { return slider.getShownText() == "low"; }, 3000));
}

TEST (SendGUI2, aRightClickChangesNothingAndAGainDragKeepsTheColumns)
{
    StripFixture f;
    auto* column = f.strip->getView (2);
    auto& slider = column->getSlider();
    auto* send = slider.getSend();
    MenuCounter menus;

    DesktopGesture gesture (f.panel);
    gesture.click (slider, slider.getLocalBounds().getCentre(), right);
    pumpMessages();
    EXPECT_EQ (send->getGain().getValue(), 0.0);
    EXPECT_FALSE (send->isMuted());
    EXPECT_EQ (menus.sliderMenus, 0);
    EXPECT_TRUE (menus.tileMenus.empty());

    gesture.press (slider, slider.getLocalBounds().getCentre());
    gesture.dragBy (0, -30);
    pumpMessages();
    gesture.release();
    pumpMessages();
    EXPECT_GT (send->getGain().getValue(), 0.0);
    // Comparing the pointer shows that the column was not replaced: a rebuild on a gain change
    // would take the slider away in the middle of its drag.
    EXPECT_EQ (f.strip->getView (2), column);
    EXPECT_EQ (f.strip->getNumViews(), 3);
}

TEST (SendViews, paintAndIgnoreInputOnceTheirModelIsGone)
{
    {
        SCOPED_TRACE ("strip without bus");
        StripFixture f;
        auto* bus = f.first;
        // Removing the bus from the list does not delete it, so the callback does both, in this
        // order.
        paintAndClickAfter (*f.strip, [&] { f.list.removeItem (bus); delete bus; });
        f.strip->rebuild();
        EXPECT_EQ (f.strip->getNumViews(), 0);
    }
    {
        SCOPED_TRACE ("column without send");
        StripFixture f;
        auto* send = f.sendOf (0, f.first);
        // Built by hand beside the strip, so the test owns the column and can delete it after its
        // send. The bus stays alive here.
        auto column = std::make_unique<SendGUI> (*send, "kick");
        f.panel.addAndMakeVisible (*column);
        column->setBounds (300, 10, 24, 150);
        DesktopGesture gesture (f.panel);
        gesture.moveTo (*column, {12, 60});
        EXPECT_TRUE (f.first->isHighlighted());

        paintAndClickAfter (*column, [&] { f.senders[0]->getSends().removeItem (send); delete send; });
        gesture.click (column->getSlider(), {12, 20}, shiftLeft);
        gesture.moveTo (f.panel, {500, 400});
        // The column goes after its send, so it can no longer ask the send for the bus, and the
        // bus must still not stay lit.
        column.reset();
        EXPECT_FALSE (f.first->isHighlighted());
    }
}
