/*
 * Drags, clicks and paints single marker handles and region views on a DesktopPanel, which also
 * holds the undo history they record into. A gesture changes the Marker or Region at once, while
 * the view moves later when its change message is pumped, so positions of views after a drag are
 * awaited and positions of the model are read directly. The first fixture covers plain, start and
 * end handles, the second the region band with its title bar. Both end with views whose model has
 * been deleted.
 */
#include "TimeLineViewFixtures.h"

#include "Orbolib/audiodata/Loop.h"
#include "Orbolib/audiodata/Marker.h"
#include "Orbolib/audiodata/MarkerGUI.h"
#include "Orbolib/audiodata/Region.h"
#include "Orbolib/audiodata/RegionEndMarkerGUI.h"
#include "Orbolib/audiodata/RegionGUI.h"
#include "Orbolib/audiodata/RegionStartMarkerGUI.h"
#include "Orbolib/gui/BriskoLook.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace timeLineViews;

namespace
{
juce::Colour accent()
{
    return BriskoLook::getInstance()->accentColour;
}

// A handle at 0.2 of a panel 500 pixels wide: 0.2 * 499 = 99.8, rounded to pixel 100. The handle
// is declared last so that it dies before its marker and panel.
struct MarkerGUITest : ::testing::Test
{
    MarkerGUITest()
    {
        marker.setPosition (true, 0.2);
        panel.addAndMakeVisible (handle);
        // The position was set before the handle had a parent, so the bounds are worked out by
        // hand once it has one.
        handle.updateBounds();
    }

    DesktopPanel panel{500, 100};
    Beats beats{4.0};
    Marker marker{&beats, "cue"};
    MarkerGUI handle{&marker};
};
} // namespace

TEST_F (MarkerGUITest, aDragMovesByItsShareOfTheParentInOneUndoStep)
{
    ASSERT_EQ (handle.getX(), 100) << "0.2 of 499 pixels";
    DesktopGesture gesture (panel);
    gesture.press (handle, {5, 50});
    // A drag is measured against the full 500 pixels, so 50 pixels are exactly 0.1 and 0.2 becomes
    // 0.3. Placing uses 499 instead: 0.3 * 499 = 149.7, shown at 150. Mixing the two up would
    // break the tolerance of 1.0e-6 below.
    gesture.dragBy (50, 0);
    gesture.release();

    EXPECT_NEAR (marker.getPosition(), 0.3, 1.0e-6);
    EXPECT_TRUE (pumpUntil ([&] { return handle.getX() == 150; }, 2000)) << "it follows the marker";
    EXPECT_EQ (panel.history.getUndoDescription(), "marker change");
    ASSERT_TRUE (panel.history.undo());
    EXPECT_NEAR (marker.getPosition(), 0.2, 1.0e-6);
    EXPECT_FALSE (panel.history.canUndo()) << "the whole drag was one step";
    EXPECT_TRUE (pumpUntil ([&] { return handle.getX() == 100; }, 2000));
}

TEST_F (MarkerGUITest, theRightButtonLetsTheOwnerSnap)
{
    DesktopGesture gesture (panel);
    // The right button turns snapping on in the marker itself, and it is still on after the
    // release.
    gesture.press (handle, {5, 50}, juce::ModifierKeys::rightButtonModifier);
    gesture.dragBy (50, 0);
    gesture.release();

    // 0.3 of 4 beats is 1.2, the nearest quarter beat 1.25.
    EXPECT_DOUBLE_EQ (marker.getPosition(), 1.25 / 4.0);
    EXPECT_TRUE (marker.getSnap());
}

TEST_F (MarkerGUITest, aStillClickRecordsOneStepAndTellsTheLoopsListenersLastFirst)
{
    Loop loop;
    // Both logs write their number into the same vector, so it holds the order in which the loop
    // told them: the one added last comes first.
    std::vector<int> order;
    LoopLog first (&order, 1), second (&order, 2);
    loop.addLoopListener (&first);
    loop.addLoopListener (&second);
    loop.addMarker (&marker);

    struct Finished : ClassMessageListener
    {
        void handleClassMessage (ClassMessageBroadcaster*, int code) override { codes.add (code); }
        juce::Array<int> codes;
    } finished;
    marker.addClassListener (&finished);

    DesktopGesture gesture (panel);
    // A press and release without movement still counts as a finished drag: one undo step and one
    // message with code 1. No code 0 arrives, because the position did not change.
    gesture.click (handle, {5, 50});

    EXPECT_EQ (order, (std::vector<int>{2, 1}));
    EXPECT_EQ (finished.codes, juce::Array<int> (1));
    EXPECT_EQ (panel.history.getUndoDescription(), "marker change");
    EXPECT_DOUBLE_EQ (marker.getPosition(), 0.2);

    // The marker belongs to the fixture and outlives this test's locals, so the listener and the
    // loop must let go of it here.
    marker.removeClassListener (&finished);
    loop.removeMarker (&marker, false);
}

TEST_F (MarkerGUITest, aMarkerThatIsNotUndoableRecordsNothing)
{
    // Turning undo off affects the recording only; the drag moves the marker as before.
    marker.setUndoable (false);
    DesktopGesture gesture (panel);
    gesture.press (handle, {5, 50});
    gesture.dragBy (50, 0);
    gesture.release();

    EXPECT_NEAR (marker.getPosition(), 0.3, 1.0e-6);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (MarkerGUITest, linesSitAtTheHandleOffset)
{
    Region region;
    region.setRange (true, 0.2f, 0.3f);

    // lineX is the column inside the handle where the line is expected: the first for a start
    // handle, the tenth for an end handle, so that the two handles point into their region.
    struct Case
    {
        MarkerGUI* view;
        int expectedX, lineX;
    };

    RegionStartMarkerGUI startHandle (&region.getStartMarker());
    RegionEndMarkerGUI endHandle (&region.getEndMarker());

    // The end at 0.5 is pixel 250 of 499; its handle starts 9 to the left so its line is at 250.
    for (const auto& c : {Case{&startHandle, 100, 0}, Case{&endHandle, 241, 9}})
    {
        panel.addAndMakeVisible (c.view);
        c.view->updateBounds();
        EXPECT_EQ (c.view->getX(), c.expectedX);
        EXPECT_EQ (c.view->getWidth(), MarkerGUI::handleWidth);
        EXPECT_EQ (c.view->getHeight(), 100);

        // Row 30 is well above the square, which begins at row 91, so the line alone is seen
        // there. Checking each column also proves that the line is one pixel wide.
        const auto image = snapshot (*c.view);
        for (int x = 0; x < MarkerGUI::handleWidth; ++x)
            EXPECT_EQ (isNear (image.getPixelAt (x, 30), accent()), x == c.lineX) << "column " << x;

        EXPECT_GT (countPixelsNear (image, accent(), {0, 91, 10, 9}), 0) << "the square at the bottom";
        panel.removeChildComponent (c.view);
    }
}

TEST_F (MarkerGUITest, restoredPositionsFarOutsideTheRangeGiveFiniteBounds)
{
    Region region;
    RegionGUI band (&region, &panel);
    panel.addAndMakeVisible (band);

    // Unclamped positions keep such values, and 1.0e300 times a width does not fit an int, so the
    // pixel must be limited before it is converted. With p = -3 the start lies at 3 and the end at
    // -3, which would give a negative width if the band did not prevent it.
    for (const auto p : {5.0, -3.0, 1.0e300, -1.0e300, 1.0e-300})
    {
        SCOPED_TRACE (p);
        marker.setPosition (false, p);
        handle.updateBounds();
        EXPECT_EQ (handle.getWidth(), MarkerGUI::handleWidth);
        EXPECT_LE (std::abs (handle.getX()), 1000000);

        region.getStartMarker().setPosition (false, -p);
        region.getEndMarker().setPosition (false, p);
        band.layout();
        EXPECT_LE (std::abs (band.getX()), 1000000);
        EXPECT_GE (band.getWidth(), 0);
        snapshot (panel);
    }
}

TEST_F (MarkerGUITest, aParentWithoutAreaMakesTheHandleIgnoreGestures)
{
    // The handle moves into a parent of width 0, where the share of a 50 pixel drag would be 50 /
    // 0. The gesture must leave neither a new position nor an undo step.
    juce::Component flat;
    panel.addAndMakeVisible (flat);
    flat.setBounds (0, 0, 0, 100);
    flat.addAndMakeVisible (handle);

    HandlerGesture gesture (handle);
    gesture.press ({5.0f, 50.0f});
    gesture.dragBy (50.0f, 0.0f);
    gesture.release();

    EXPECT_DOUBLE_EQ (marker.getPosition(), 0.2);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (MarkerGUITest, aDeletedMarkerLeavesAHandleThatDrawsAndDoesNothing)
{
    auto owned = std::make_unique<Marker> (&beats, "gone");
    MarkerGUI orphan (owned.get());
    panel.addAndMakeVisible (orphan);
    // Stands at 300, clear of the fixture's handle at 100, whose live marker would record a step
    // if it took the click.
    orphan.setBounds (300, 0, 10, 100);

    paintAndClickAfter (orphan, [&] { owned.reset(); });
    orphan.updateBounds();
    // A null source is passed after the marker is gone, so the callback may rely on neither.
    orphan.changeListenerCallback (nullptr);

    EXPECT_EQ (paintedBounds (snapshot (orphan)), juce::Rectangle<int>());
    EXPECT_FALSE (panel.history.canUndo());
}

//==============================================================================
namespace
{
// A region from 0.2 to 0.4, shown as a band from pixel 100 to 200 with its title bar at the top.
// The panel is also handed to the view's constructor because the two handles become children of
// the panel, not of the view.
struct RegionGUITest : ::testing::Test
{
    RegionGUITest()
    {
        region.setRange (true, 0.2f, 0.2f);
        region.setName ("verse");
        panel.addAndMakeVisible (view);
        view.setFirstRow (true);
        view.layout();
    }

    DesktopPanel panel{500, 100};
    Region region;
    RegionGUI view{&region, &panel};
};
} // namespace

TEST_F (RegionGUITest, spansTheRegionWithItsHandlesInTheParent)
{
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (100, 0, 100, 100));
    EXPECT_EQ (view.getStartHandle().getParentComponent(), &panel);
    EXPECT_EQ (view.getEndHandle().getParentComponent(), &panel);
    // The end handle starts 9 pixels left of its line, at 191, so its x plus its offset is
    // compared with the band's right edge at 200.
    EXPECT_EQ (view.getStartHandle().getX(), 100);
    EXPECT_EQ (view.getEndHandle().getX() + view.getEndHandle().getHandleOffset(), 200)
        << "the end's line is the end pixel";
    EXPECT_TRUE (view.getEndHandle().isAlwaysOnTop());
}

TEST_F (RegionGUITest, aTitleBarDragAndUndoRestoreStartAndName)
{
    struct Finished : ClassMessageListener
    {
        void handleClassMessage (ClassMessageBroadcaster*, int code) override { codes.add (code); }
        juce::Array<int> codes;
    } finished;
    region.addClassListener (&finished);

    DesktopGesture gesture (panel);
    gesture.click (view, {50, 5});
    EXPECT_EQ (panel.history.getUndoDescription(), "region change") << "a still click is a step too";
    EXPECT_TRUE (finished.codes.isEmpty()) << "but no finished move";
    // Drops the step of the still click, so that the drag is the only one left and canUndo can
    // prove that it took a single step.
    panel.history.clearHistory();
    gesture.click (panel, {590, 190}); // far away, so the next press is no second click

    gesture.press (view, {50, 5});
    gesture.dragBy (50, 0);
    gesture.release();

    EXPECT_NEAR (region.getStart(), 0.3f, 1.0e-6f);
    EXPECT_NEAR (region.getLength(), 0.2f, 1.0e-6f);
    EXPECT_EQ (panel.history.getUndoDescription(), "region change");

    // The rename records no step of its own. The drag's step stores the whole region, so undoing
    // it brings back the old name along with the old start.
    region.setName ("chorus");
    ASSERT_TRUE (panel.history.undo());
    EXPECT_NEAR (region.getStart(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (region.getLength(), 0.2f, 1.0e-6f);
    EXPECT_EQ (region.getName(), "verse");
    EXPECT_FALSE (panel.history.canUndo());
    EXPECT_TRUE (finished.codes.contains (1)) << "the move told the region's listeners";
    region.removeClassListener (&finished);
}

TEST_F (RegionGUITest, onlyTheTitleBarTakesTheMouse)
{
    struct Case
    {
        bool first;
        int y;
        bool taken;
    };

    for (const auto& c : {Case{true, 2, true}, Case{true, 50, false}, Case{true, 95, false},
                          Case{false, 2, false}, Case{false, 50, false}, Case{false, 95, true}})
    {
        SCOPED_TRACE (juce::String (c.first ? "first " : "other ") + juce::String (c.y));
        view.setFirstRow (c.first);
        // The panel counts the presses that reach it. One outside the title bar must fall through
        // the view to the panel, which is what lets the area below a region be clicked.
        panel.pressesReceived = 0;
        const auto startBefore = region.getStart();

        DesktopGesture gesture (panel);
        gesture.press (view, {50, c.y});
        gesture.dragBy (50, 0);
        gesture.release();

        EXPECT_EQ (panel.pressesReceived, c.taken ? 0 : 1) << "a press outside the bar passes through";
        EXPECT_EQ (region.getStart() != startBefore, c.taken);
        // A drag that was taken has moved the region to 0.3, so start and length are put back for
        // the next case.
        region.setStart (true, 0.2f);
        region.setLength (true, 0.2f);
    }
}

TEST_F (RegionGUITest, aRightDragOrADisabledViewMovesNothing)
{
    DesktopGesture gesture (panel);
    // In a LoopGUI a right drag selects a range, so the title bar must leave the region where it
    // is.
    gesture.press (view, {50, 5}, juce::ModifierKeys::rightButtonModifier);
    gesture.dragBy (50, 0);
    gesture.release();
    EXPECT_FLOAT_EQ (region.getStart(), 0.2f);

    view.setEnabled (false);
    EXPECT_FALSE (view.getStartHandle().isVisible()) << "handles show only while the view is enabled";
    // Compared with a count taken here instead of zero, so the check doesn't depend on what the
    // right drag above recorded.
    const auto undoSteps = panel.history.getUndoDescriptions().size();
    HandlerGesture direct (view);
    direct.press ({50.0f, 5.0f});
    direct.dragBy (50.0f, 0.0f);
    direct.release();
    EXPECT_FLOAT_EQ (region.getStart(), 0.2f);
    EXPECT_EQ (panel.history.getUndoDescriptions().size(), undoSteps);
}

TEST_F (RegionGUITest, theNameShowsOnlyWithRoomBetweenTheHandles)
{
    struct Case
    {
        juce::String name;
        float length;
        bool text;
    };

    // 0.04 of 500 is 20 pixels: exactly the two handles.
    for (const auto& c : {Case{"verse", 0.4f, true}, Case{"", 0.4f, false}, Case{"verse", 0.04f, false}})
    {
        SCOPED_TRACE (c.name + " " + juce::String (c.length));
        region.setName (c.name);
        region.setLength (true, c.length);
        view.layout();

        const auto image = snapshot (view);
        EXPECT_TRUE (isNear (colourAt (image, {5, 5}), accent())) << "the bar is drawn";
        // Only the name is white in the bar, so any white pixel there means that text was drawn.
        // The handles are not children of the view and so don't appear in its snapshot.
        EXPECT_EQ (countWhite (image, {0, 0, view.getWidth(), RegionGUI::titleBarHeight}) > 0, c.text);
    }
}

TEST_F (RegionGUITest, aParentWithoutAreaMakesTheViewIgnoreGestures)
{
    juce::Component flat;
    panel.addAndMakeVisible (flat);
    flat.setBounds (0, 0, 0, 100);
    RegionGUI squeezed (&region, &flat);
    flat.addAndMakeVisible (squeezed);
    // The view has an area of its own, so it is the parent's zero width that must stop the drag.
    // setFirstRow was not called, so the title bar is at the bottom, which is why the press is at
    // y 95.
    squeezed.setSize (100, 100);

    HandlerGesture gesture (squeezed);
    gesture.press ({50.0f, 95.0f});
    gesture.dragBy (50.0f, 0.0f);
    gesture.release();

    EXPECT_FLOAT_EQ (region.getStart(), 0.2f);
    EXPECT_FALSE (panel.history.canUndo());
}

TEST_F (RegionGUITest, aDeletedRegionLeavesAViewThatDrawsAndDoesNothing)
{
    // Counted before the view exists: the view and its two handles all join the panel, and all
    // three must be gone when the view is deleted.
    const auto childrenBefore = panel.getNumChildComponents();
    auto owned = std::make_unique<Region>();
    auto orphan = std::make_unique<RegionGUI> (owned.get(), &panel);
    panel.addAndMakeVisible (*orphan);
    orphan->setBounds (300, 0, 100, 100);

    paintAndClickAfter (*orphan, [&] { owned.reset(); });
    orphan->layout();
    orphan->changeListenerCallback (nullptr);
    EXPECT_EQ (paintedBounds (snapshot (*orphan)), juce::Rectangle<int>());
    // The end handle is a component of its own in the panel, so it must also survive being painted
    // without its region.
    paintComponent (orphan->getEndHandle());
    EXPECT_FALSE (panel.history.canUndo());

    orphan.reset();
    EXPECT_EQ (panel.getNumChildComponents(), childrenBefore) << "the handles leave the parent with the view";
}
