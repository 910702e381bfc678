/*
 * Sends made-up mouse, wheel and key input to recording components and compares the callbacks they
 * log with the expected ones. DesktopGesture acts on a window that is on the desktop, so JUCE does
 * the hit-testing, the enter and exit calls and the click counting. HandlerGesture acts on a
 * component without a window, where no enter is logged. The last test covers the helpers that read
 * menus, replace hooks and catch error alerts.
 */
#include "GestureHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Records what JUCE delivers to it.
class Recorder : public juce::Component
{
public:
    Recorder() { setWantsKeyboardFocus (true); }

    void mouseEnter (const juce::MouseEvent&) override { log.add ("enter"); }
    void mouseExit (const juce::MouseEvent&) override { log.add ("exit"); }
    void mouseDown (const juce::MouseEvent& e) override
    {
        // The click count goes into the log, so the second press of a double click ("down2")
        // differs from a fresh single click ("down1").
        log.add ("down" + juce::String (e.getNumberOfClicks()));
        // Read during the callback, because once the gesture releases the button nothing counts as
        // held any more.
        heldAtDown = HeldModifiers::now();
    }
    void mouseDrag (const juce::MouseEvent& e) override { lastDragDistance = e.getDistanceFromDragStart(); }
    void mouseUp (const juce::MouseEvent&) override { log.add ("up"); }
    void mouseDoubleClick (const juce::MouseEvent&) override { log.add ("double"); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
    {
        // Summed rather than stored, so a wheel move of 0.5 delivered twice would show as 1.0.
        wheelY += w.deltaY;
    }
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        return true;
    }

    juce::StringArray log;
    HeldModifiers::Keys heldAtDown;
    int lastDragDistance = 0;
    float wheelY = 0.0f;
    juce::Array<juce::KeyPress> keys;
};

// A window with two recorders side by side.
struct TwoRecorders
{
    TwoRecorders()
    {
        window.setBounds (50, 50, 300, 100);
        window.addAndMakeVisible (left);
        window.addAndMakeVisible (right);
        left.setBounds (0, 0, 150, 100);
        right.setBounds (150, 0, 150, 100);
        // JUCE routes input through a native window, so without this step no desktop gesture could
        // reach the recorders.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Declared before the recorders and so destroyed after them: each child detaches from a parent
    // that still exists.
    juce::Component window;
    Recorder left, right;
};
} // namespace

TEST (GestureHelpers, onTheDesktopJuceCountsDoubleClicksFromTheGesturesTimes)
{
    struct Case
    {
        const char* name;
        bool asDoubleClick;
        const char* expected;
    };
    const Case cases[] = {
        {"double click", true, "enter down1 up down2 up double"},
        {"two clicks", false, "enter down1 up down1 up"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case starts with an empty log and the mouse outside, hence the
        // "enter" at the head of both expected strings.
        TwoRecorders rig;
        DesktopGesture gesture (rig.window);
        if (c.asDoubleClick)
        {
            gesture.doubleClick (rig.left, {20, 20});
        }
        else
        {
            gesture.click (rig.left, {20, 20});
            // Both clicks hit the same spot, so only their times can keep the second one at
            // "down1".
            gesture.click (rig.left, {20, 20});
        }
        EXPECT_EQ (rig.left.log.joinIntoString (" "), c.expected);
    }
}

TEST (GestureHelpers, onTheDesktopEventsAreHitTestedWithEnterExitAndHeldModifiers)
{
    TwoRecorders rig;
    DesktopGesture gesture (rig.window);

    gesture.moveTo (rig.left, {10, 10});
    gesture.press (rig.left, {10, 10},
                   juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_TRUE (rig.left.heldAtDown.popup);
    EXPECT_TRUE (rig.left.heldAtDown.alt);
    gesture.dragBy (30, 0);
    // The distance is measured from the press: 30 across and 0 down give 30.
    EXPECT_EQ (rig.left.lastDragDistance, 30);
    gesture.release();
    EXPECT_FALSE (HeldModifiers::now().popup) << "released, nothing is held";

    // The recorders touch at x = 150, so this one move leaves the left one and enters the right
    // one.
    gesture.moveTo (rig.right, {10, 10});
    EXPECT_EQ (rig.left.log.joinIntoString (" "), "enter down1 up exit");
    EXPECT_EQ (rig.right.log.joinIntoString (" "), "enter");

    gesture.wheel (rig.right, {20, 20}, 0.5f);
    EXPECT_FLOAT_EQ (rig.right.wheelY, 0.5f);
    EXPECT_FLOAT_EQ (rig.left.wheelY, 0.0f);

    const juce::KeyPress ctrlA ('a', juce::ModifierKeys::ctrlModifier, 'a');
    EXPECT_TRUE (gesture.key (rig.right, ctrlA));
    ASSERT_EQ (rig.right.keys.size(), 1);
    EXPECT_EQ (rig.right.keys[0], ctrlA);
}

TEST (GestureHelpers, offTheDesktopHandlersGetEventsOfTheMainMouseSource)
{
    Recorder alone;
    alone.setSize (100, 100);
    HandlerGesture gesture (alone);

    gesture.doubleClick ({5, 5});
    EXPECT_EQ (alone.log.joinIntoString (" "), "down1 up down2 up double");

    gesture.press ({10, 10});
    gesture.dragBy (0, 25);
    EXPECT_EQ (alone.lastDragDistance, 25);
    gesture.release();

    gesture.wheel ({10, 10}, -0.25f);
    EXPECT_FLOAT_EQ (alone.wheelY, -0.25f);
    EXPECT_TRUE (gesture.key (juce::KeyPress (juce::KeyPress::deleteKey)));
}

TEST (GestureHelpers, menusAreReadItemByItemAndHooksGiveTheirAnswerBack)
{
    juce::PopupMenu sub;
    sub.addItem (21, "inner");

    juce::PopupMenu menu;
    menu.addItem (1, "plain");
    menu.addItem (2, "off", false);
    menu.addItem (3, "ticked", true, true);
    juce::PopupMenu::Item withIcon ("icon");
    withIcon.itemID = 4;
    withIcon.image = std::make_unique<juce::DrawablePath>();
    menu.addItem (std::move (withIcon));
    menu.addSeparator();
    menu.addSubMenu ("more", sub);

    const auto entries = menuEntries (menu);
    // Four items, the separator and the submenu make six; the item inside the submenu is not
    // counted.
    ASSERT_EQ (entries.size(), 6u);
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_EQ (entries[0].text, "plain");
    EXPECT_FALSE (entries[1].enabled);
    EXPECT_TRUE (entries[2].ticked);
    EXPECT_TRUE (entries[3].hasIcon);
    EXPECT_FALSE (entries[0].hasIcon);
    EXPECT_TRUE (entries[4].isSeparator);
    EXPECT_TRUE (entries[5].hasSubMenu);
    // Id 21 exists only inside the submenu, so the lookup has to descend into it.
    EXPECT_EQ (menuEntryWithId (menu, 21).text, "inner");
    // An id that is not found gives an entry with id 0, which JUCE also uses for "nothing chosen".
    EXPECT_EQ (menuEntryWithId (menu, 99).id, 0);

    std::function<int()> chooser = [] { return 1; };
    {
        // The replacement lasts as long as this object: the hook gives 7 inside the block and 1
        // again after it.
        ScopedHookAnswer<std::function<int()>> answer (chooser, [] { return 7; });
        EXPECT_EQ (chooser(), 7);
    }
    EXPECT_EQ (chooser(), 1);

    ErrorAlertCatcher alerts;
    ErrorAlert::show ("could not write: x");
    EXPECT_EQ (alerts.messages, juce::StringArray ("could not write: x"));
}
