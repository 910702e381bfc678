/*
 * Checks the popup that offers a slider for one parameter inside a window shared by the whole
 * program. Tests open it through the static show call with a parameter, an owning slider and a
 * flag for text editing, then fetch the current popup to inspect it. They cover its size, when it
 * is kept or replaced, and what happens when the owner or the parameter is deleted while it is up.
 * As the window outlives each test, the fixture hides it at the end.
 */
#include "SliderTestPanel.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/CompPopup.h"
#include "Orbolib/gui/ParameterPopup.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<SimpleParameter> makeParameter (const juce::String& name, double maximum, double value)
{
    auto p = std::make_unique<SimpleParameter> (name, 0.0, maximum, 0.0);
    p->setValue (value);
    return p;
}

CompPopup& window()
{
    return *CompPopup::getInstance();
}

/** Notes when the editor loses the keyboard focus while it lives. */
struct FocusLossSeen : public juce::TextEditor::Listener
{
    explicit FocusLossSeen (juce::TextEditor& e)
        : editor (&e)
    {
        // Added last, so told before the label closes the editor.
        e.addListener (this);
    }
    ~FocusLossSeen() override
    {
        // The safe pointer turns null once the label has deleted its editor, and then there is
        // nothing left to unregister from.
        if (auto* e = editor.getComponent())
            e->removeListener (this);
    }
    void textEditorFocusLost (juce::TextEditor&) override { lost = true; }

    juce::Component::SafePointer<juce::TextEditor> editor;
    bool lost = false;
};
} // namespace

class PopupForSliders : public ::testing::Test
{
protected:
    PopupForSliders()
    {
        panel.addAndMakeVisible (slider);
        slider.setBounds (20, 20, 100, 24);
    }

    // This body runs before the members are destroyed, so the window is hidden while the slider
    // and the parameter still exist.
    ~PopupForSliders() override { window().hide(); }

    EditorPanel panel;
    // Declared before the slider, whose initialiser takes this pointer. Members are destroyed in
    // reverse, so the slider goes first.
    std::unique_ptr<SimpleParameter> gain = makeParameter ("gain", 1.0, 0.5);
    ParameterSlider slider{1, gain.get(), "gain", false};
};

TEST_F (PopupForSliders, sizeFollowsTheWiderOfNameAndValueText)
{
    struct Case
    {
        const char* name;
        double maximum, value;
        bool valueIsWider;
    };

    // The first case has a one-letter name and a long number, so the value text sets the width.
    // The second has a long name and a short value, so the width must stop at the wrapping limit
    // plus 10 pixels.
    for (auto c : {Case{"g", 1e9, 123456789.25, true},
                   Case{"a name far too long for one line of the popup window", 1.0, 0.5, false}})
    {
        SCOPED_TRACE (c.name);
        auto p = makeParameter (c.name, c.maximum, c.value);
        ParameterPopup popup (p.get(), &slider);

        EXPECT_EQ (popup.getHeight(), 48);
        if (c.valueIsWider)
            EXPECT_NEAR (popup.getWidth(), juce::Font().getStringWidthFloat (p->getText()) + 10.0f, 1.5f);
        else
            EXPECT_LE (popup.getWidth(), (int)ParameterPopup::nameLineWidth + 10)
                << "the name wraps at 250 pixels";
        // Children may stick out of the popup only while the expand button is disabled.
        EXPECT_TRUE (childrenOutsideParent (popup).isEmpty() || !popup.getExpandButton().isEnabled());
    }
}

TEST_F (PopupForSliders, theSameParameterKeepsThePopupAndAnotherReplacesAndDeletesIt)
{
    ParameterPopup::show (gain.get(), &slider, false);
    // A safe pointer turns null when its component is deleted, so the last check can see the
    // deletion without touching freed memory.
    juce::Component::SafePointer<ParameterPopup> first (ParameterPopup::getShown());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getSlider().getMainParameter(), gain.get());

    ParameterPopup::show (gain.get(), &slider, false);
    EXPECT_EQ (ParameterPopup::getShown(), first.getComponent());

    auto other = makeParameter ("other", 1.0, 0.25);
    ParameterPopup::show (other.get(), &slider, false);
    ASSERT_NE (ParameterPopup::getShown(), nullptr);
    EXPECT_EQ (ParameterPopup::getShown()->getSlider().getMainParameter(), other.get());
    EXPECT_EQ (first.getComponent(), nullptr) << "the replaced popup is deleted";
}

TEST_F (PopupForSliders, editTextLeavesThePopupEditingAndOpen)
{
    // The first click of the double click has asked the window to close.
    ParameterPopup::show (gain.get(), &slider, false);
    CompPopup::closeAfter (CompPopup::closeDelayMs);

    // Asking for text editing must also call off the pending close.
    ParameterPopup::show (gain.get(), &slider, true);
    juce::Component::SafePointer<ParameterPopup> popup (ParameterPopup::getShown());
    ASSERT_NE (popup.getComponent(), nullptr);
    auto* editor = popup->getSlider().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    FocusLossSeen focus (*editor);

    // Longer than the window's close delay: it stays.
    pumpMessages (CompPopup::closeDelayMs + 200);
    ASSERT_EQ (ParameterPopup::getShown(), popup.getComponent());
    EXPECT_TRUE (window().isVisible());
    // A window that is fading out can still be visible, so the alpha it is heading for is checked
    // too.
    EXPECT_EQ (window().getTargetAlpha(), CompPopup::shownAlpha);
    // Another program on the shared display can take the keyboard focus, and a label commits
    // its text when its editor loses it: nothing else may end the edit.
    EXPECT_TRUE (popup->getSlider().isBeingEdited() || focus.lost);
}

TEST_F (PopupForSliders, reopenedFromASecondSliderAfterTheFirstWentItEditsInTheSecondsHistory)
{
    // A second editor with a lock and a history of its own, so the checks can tell which of the
    // two an edit used.
    EditorPanel second ({80, 400, 400, 100});
    ParameterSlider secondSlider (1, gain.get(), "gain", false);
    second.addAndMakeVisible (secondSlider);
    secondSlider.setBounds (20, 20, 100, 24);

    {
        // The inner block ends the slider's life while the popup is still showing for it.
        auto first = std::make_unique<ParameterSlider> (1, gain.get(), "gain", false);
        panel.addAndMakeVisible (*first);
        first->setBounds (20, 50, 100, 24);
        ParameterPopup::show (gain.get(), first.get(), false);
        ASSERT_TRUE (window().isVisible());
    }
    // The popup need not vanish at once, so messages are pumped for up to two seconds.
    EXPECT_TRUE (pumpUntil ([] { return !window().isVisible(); }, 2000))
        << "a deleted anchor hides the popup";

    // Hiding the window does not delete the popup. This pointer serves only to compare identity
    // after the next show.
    auto* kept = ParameterPopup::getShown();
    ParameterPopup::show (gain.get(), &secondSlider, false);
    auto* popup = ParameterPopup::getShown();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup, kept) << "the same parameter keeps its popup";
    EXPECT_EQ (popup->getOwner(), &secondSlider);

    LockWitness witness (second, *gain);
    HandlerGesture (popup->getSlider()).wheel ({50.0f, 12.0f}, 1.0f);

    // One wheel unit moves the value by 0.01, from 0.5 to 0.51 in a range of 0 to 1.
    EXPECT_NEAR (gain->getValue(), 0.51, 1e-9);
    EXPECT_EQ (witness.unlockedChanges, 0) << "under the second editor's lock";
    EXPECT_EQ (second.history.getUndoDescription(), "change \"gain\"");
    // The first editor's history must stay empty although the popup was first opened from there.
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (PopupForSliders, aDragInThePopupWhenItsEditorGoesChangesNothing)
{
    auto first = std::make_unique<ParameterSlider> (1, gain.get(), "gain", false);
    panel.addAndMakeVisible (*first);
    first->setBounds (20, 50, 100, 24);
    ParameterPopup::show (gain.get(), first.get(), false);
    auto* popup = ParameterPopup::getShown();
    ASSERT_NE (popup, nullptr);
    // Faded in, as the user sees it before pressing.
    pumpMessages (CompPopup::fadeMs + 100);

    DesktopGesture gesture (window());
    ASSERT_TRUE (gesture.hasPeer());
    LockWitness witness (panel, *gain);
    gesture.press (popup->getSlider(), popup->getSlider().getLocalBounds().getCentre());
    // Must happen between the press and the drag: the popup's slider is then in mid-gesture when
    // its owner disappears.
    first.reset();
    gesture.dragBy (0, -10);
    gesture.release();

    // Its edits would find neither the gone editor's lock nor its history.
    EXPECT_EQ (witness.changes, 0);
    // An exact comparison is fine here, as the value must be the very 0.5 it started with.
    EXPECT_EQ (gain->getValue(), 0.5);
    EXPECT_FALSE (window().isVisible());
}

TEST_F (PopupForSliders, deletedParameterThenPaintedAndClicked)
{
    ParameterPopup::show (gain.get(), &slider, false);
    auto* popup = ParameterPopup::getShown();
    ASSERT_NE (popup, nullptr);
    // The fixture's slider was built on the same parameter and outlives it here too.
    paintAndClickAfter (*popup, [&] { gain.reset(); });
    // Mouse events go to the given component itself and not to its children, so the slider inside
    // the popup needs its own round.
    paintAndClickAfter (popup->getSlider(), [] {});
    EXPECT_FALSE (panel.history.canUndo());
}
