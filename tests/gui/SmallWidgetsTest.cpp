/*
 * Paints small JUCE widgets into images, clicks buttons through the message loop and compares the
 * pixels and states that result. The light tests keep a fixed order: trigger sends a level and
 * waits for its delivery, tick advances the shared repaint timer, then isLit or litPixels paints
 * the light again. The button tests use an Editor, whose component tree is searched for a panel by
 * ID and whose XML element supplies the stored visibility. The last test checks that a bound value
 * takes the path set in a file chooser.
 */
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/core/ActivitySource.h"
#include "Orbolib/gui/ActivityLight.h"
#include "Orbolib/gui/BevelOverlayComp.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/FilePropertyComponent.h"
#include "Orbolib/gui/UIControllButton.h"
#include "Orbolib/gui/UIStateSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const BriskoLook& look()
{
    return *BriskoLook::getInstance();
}

/** Runs the shared repaint timer's ticks by hand, so no test waits for it. */
void tick (int n)
{
    for (int i = 0; i < n; ++i)
        getLimitedRepaintTimer().timerCallback();
}

// Any painted mark counts as lit, so a light that has faded out must paint nothing, not even a
// background.
bool isLit (ActivityLight& light)
{
    return !paintedBounds (paintComponent (light)).isEmpty();
}

// Compares with the accent colour at full alpha, whatever alpha the look gives it, over the
// light's whole area.
int litPixels (ActivityLight& light)
{
    return countPixelsNear (paintComponent (light), look().accentColour.withAlpha ((juce::uint8)255),
                            light.getLocalBounds(), 40);
}

struct Pad : ActivitySource
{
};

/** Delivers the activity as the message thread would after a trigger. */
void trigger (Pad& pad, float level)
{
    // The signal stays pending until the message loop delivers it, so a caller that ticked or
    // painted without this pumping could still see the old level. On a timeout ASSERT_TRUE leaves
    // this helper, not the calling test.
    pad.signalActivity (level);
    ASSERT_TRUE (pumpUntil ([&] { return !pad.isSignalPending(); }, 2000));
}
} // namespace

TEST (ActivityLight, flashesAtTheLevelAndFadesInFourTimerRepaints)
{
    struct Case
    {
        float level;
        int ticks;
        bool lit;
    };
    // Four ticks make one repaint, and the results fit a loss of a quarter per repaint: level 1 is
    // still lit after 12 ticks (three repaints) and dark after 16, while 0.5 is lit after 4 and
    // dark after 8. A level of 1e30 must also be dark after 16, so it may not count as more than
    // full. Zero and negative levels show nothing.
    const Case cases[] = {
        {0.0f, 0, false}, {-1.0f, 0, false}, {1.0f, 0, true}, {1.0f, 12, true}, {1.0f, 16, false},
        {0.5f, 4, true},  {0.5f, 8, false},  {1e30f, 16, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.level) + " after " + juce::String (c.ticks) + " ticks");
        Pad pad;
        ActivityLight light (&pad);
        light.setSize (20, 12);
        // The tick counts in the table hold only for this interval.
        EXPECT_EQ (light.getRepaintInterval(), 4);
        EXPECT_FALSE (isLit (light));

        trigger (pad, c.level);
        tick (c.ticks);
        EXPECT_EQ (isLit (light), c.lit);
    }
}

TEST (ActivityLight, fullyLitCoversItsArea)
{
    Pad pad;
    ActivityLight light (&pad);
    light.setSize (30, 14);
    trigger (pad, 1.0f);
    // The rounded box leaves only the corners.
    EXPECT_GT (litPixels (light), 30 * 14 - 4 * 10);

    light.setSize (40, 14); // the cached image follows a resize
    EXPECT_EQ (paintedBounds (paintComponent (light)), juce::Rectangle<int> (0, 0, 40, 14));
    // Both flags start as true, so the expected false has to be written by the call.
    bool self = true, children = true;
    light.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

TEST (ActivityLight, lightWhoseObjectIsDeletedStaysDarkAndGoesCleanly)
{
    auto pad = std::make_unique<Pad>();
    auto light = std::make_unique<ActivityLight> (pad.get());
    light->setSize (20, 12);
    trigger (*pad, 1.0f);
    // The light must be lit first, or the darkness after the deletion would prove nothing.
    ASSERT_GT (litPixels (*light), 0);

    paintAndClickAfter (*light, [&] { pad.reset(); });
    EXPECT_FALSE (isLit (*light));
    tick (8);
    EXPECT_FALSE (isLit (*light));
    light.reset(); // must not reach the deleted broadcaster

    // A null source is allowed and gives a light that is dark from the start.
    ActivityLight withoutObject (nullptr);
    withoutObject.setSize (10, 10);
    EXPECT_FALSE (isLit (withoutObject));
}

//==============================================================================
TEST (BevelOverlayComp, drawsTheRaisedBevelAndLetsClicksThrough)
{
    BevelOverlayComp overlay;
    overlay.setSize (60, 40);
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    juce::Component parent;
    parent.setSize (60, 40);
    parent.setVisible (true);
    parent.addAndMakeVisible (overlay);
    // The overlay is the topmost child and covers the whole parent, so the parent is found here
    // only if the hit test passes through the overlay.
    EXPECT_EQ (parent.getComponentAt (30, 20), &parent);

    // Painted alone, the image keeps the overlay's own alpha. The edge comparison below multiplies
    // brightness by that alpha, so a nearly transparent white pixel does not count as a light one.
    const auto image = paintComponent (overlay);
    const auto painted = paintedBounds (image);
    EXPECT_GE (painted.getWidth(), 56);
    EXPECT_GE (painted.getHeight(), 36);
    EXPECT_LT (image.getPixelAt (30, 20).getAlpha(), 40) << "the middle shows the widget below";

    // Raised: the top edge is lighter than the bottom edge.
    EXPECT_GT (image.getPixelAt (30, 1).getBrightness() * image.getPixelAt (30, 1).getFloatAlpha(),
               image.getPixelAt (30, 38).getBrightness() * image.getPixelAt (30, 38).getFloatAlpha());
}

//==============================================================================
namespace
{
/** An editor holding UI state, with panels found by component ID. */
struct Editor : juce::Component, UIStateSource
{
    Editor()
    {
        setSize (300, 200);
        for (auto* p : {&panel, &nested, &twin})
            p->setSize (50, 50);
        panel.setComponentID ("mixer");
        twin.setComponentID ("mixer");
        nested.setComponentID ("inner");
        // The order of adding matters. A search from last to first enters the group before it
        // reaches the twin, passes nested, whose ID differs, and stops at panel.
        addAndMakeVisible (twin);
        addAndMakeVisible (group);
        group.addAndMakeVisible (panel);
        group.addAndMakeVisible (nested);
    }
    juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }

    // Declared before the components, so it is destroyed after them and outlives any child that
    // still refers to it.
    juce::XmlElement uiState{"uistate"};
    juce::Component group, panel, nested, twin;
};

// triggerClick posts the click instead of performing it at once, so messages must be pumped before
// a test looks at the outcome.
void clickButton (UIControllButton& b)
{
    b.getButton().triggerClick();
    pumpMessages (10);
}
} // namespace

TEST (UIControllButton, showsTheLastFoundPanelAndFollowsItsToggle)
{
    struct Case
    {
        bool inverted;
        bool initiallyOn;
        bool visibleAfterClick;
    };
    // The click flips the toggle first, and the panel then shows the new state, reversed if
    // inverted. Inverted and initially on, for example: the click turns the toggle off, so the
    // panel is visible.
    for (const auto& c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false},
                          Case{true, true, true}})
    {
        SCOPED_TRACE (juce::String (c.inverted ? "inverted " : "") + (c.initiallyOn ? "on" : "off"));
        Editor editor;
        UIControllerButtonListener listener ("mixer", c.inverted);
        juce::ToggleButton toggle;
        toggle.setClickingTogglesState (true);
        toggle.setToggleState (c.initiallyOn, juce::dontSendNotification);
        toggle.addListener (&listener);
        editor.addAndMakeVisible (toggle);

        toggle.triggerClick();
        pumpMessages (10);
        // Children are searched last to first: the panel inside the group, added after the twin.
        EXPECT_EQ (listener.findControlled (toggle), &editor.panel);
        EXPECT_EQ (editor.panel.isVisible(), c.visibleAfterClick);
        // The twin has the same ID but must stay as it was, since one click controls a single
        // panel.
        EXPECT_TRUE (editor.twin.isVisible());
        toggle.removeListener (&listener);
    }
}

TEST (UIControllButton, takesTheStoredVisibilityWhenItJoinsTheEditor)
{
    struct Case
    {
        const char* stored; // null: no attribute
        bool initiallyOn;
        bool expectedOn;
    };
    // A stored value wins over the initial state. Without one the initial state stands and is
    // applied to the panel too, so the last case hides a panel that was visible.
    for (const auto& c : {Case{"0", true, false}, Case{"1", false, true}, Case{nullptr, true, true},
                          Case{nullptr, false, false}})
    {
        SCOPED_TRACE (juce::String (c.stored != nullptr ? c.stored : "none") + (c.initiallyOn ? " on" : " off"));
        Editor editor;
        // Must be written before the button is added to the editor, because the stored value is
        // taken at that moment.
        if (c.stored != nullptr)
            getUIStateElement (editor, "mixer", 0)->setAttribute ("visible", c.stored);

        UIControllButton button ("mixer", c.initiallyOn, "gear");
        EXPECT_EQ (button.getButton().getIcon(), "gear");
        EXPECT_TRUE (button.getButton().getName().isEmpty());
        editor.addAndMakeVisible (button);
        EXPECT_EQ (button.getButton().getToggleState(), c.expectedOn);
        EXPECT_EQ (editor.panel.isVisible(), c.expectedOn);
    }
}

TEST (UIControllButton, anIdFoundNowhereChangesOnlyTheButton)
{
    Editor editor;
    UIControllButton button ("nowhere", false, "gear");
    button.setSize (24, 24);
    editor.addAndMakeVisible (button);
    const auto before = editor.uiState.toString();

    clickButton (button);
    EXPECT_TRUE (button.getButton().getToggleState());
    for (auto* p : {&editor.panel, &editor.nested, &editor.twin, &editor.group})
        EXPECT_TRUE (p->isVisible());
    EXPECT_EQ (button.findControlled (button), nullptr);

    // The panel arriving later is found then.
    juce::Component late;
    late.setComponentID ("nowhere");
    editor.addAndMakeVisible (late);
    // The first click left the button on, so this one turns it off and hides the late panel. The
    // earlier failed search must not be remembered.
    clickButton (button);
    EXPECT_FALSE (late.isVisible());
}

TEST (UIControllButton, deletedPanelIsForgottenAndTheButtonStaysUsable)
{
    Editor editor;
    auto panel = std::make_unique<juce::Component>();
    panel->setComponentID ("extra");
    editor.addAndMakeVisible (*panel);
    UIControllButton button ("extra", true, "gear");
    button.setSize (24, 24);
    editor.addAndMakeVisible (button);
    // Found once before the deletion, so the null result afterwards shows that the panel was
    // forgotten.
    ASSERT_EQ (button.findControlled (button), panel.get());

    paintAndClickAfter (button, [&] { panel.reset(); });
    EXPECT_EQ (button.findControlled (button), nullptr);
    // Nothing is compared after this click; it has to complete with no panel left to control.
    clickButton (button);
}

//==============================================================================
TEST (FilePropertyComponent, theValueFollowsTheChosenFile)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto start = dir.getChildFile ("start.wav");
    const auto chosen = dir.getChildFile ("chosen.wav");

    struct Case
    {
        juce::String text;
        juce::String expectedStart; // a relative text names no file
    };
    for (const auto& c : {Case{start.getFullPathName(), start.getFullPathName()}, Case{"", ""},
                          Case{"relative/../x", ""}})
    {
        SCOPED_TRACE (c.text.substring (0, 40));
        juce::Value value (c.text);
        FilePropertyComponent row ("sample", value, true, false, false, "*.wav", ".wav", "none");
        EXPECT_EQ (row.getPreferredHeight(), 25);
        EXPECT_EQ (row.getChooser().getCurrentFileText(), c.expectedStart);

        // The synchronous notification runs the listeners before the call returns, so the value
        // can be checked without pumping messages.
        row.getChooser().setCurrentFile (chosen, false, juce::sendNotificationSync);
        EXPECT_EQ (value.toString(), chosen.getFullPathName());
        row.refresh(); // a refresh request changes nothing
        EXPECT_EQ (value.toString(), chosen.getFullPathName());
    }
}
