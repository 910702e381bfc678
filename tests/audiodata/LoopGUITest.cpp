/*
 * Puts a LoopGUI on a desktop panel, plays mouse gestures on it and checks what reaches the loop's
 * listeners and what is painted. Edits go into the Loop, Region or Marker; the view catches up
 * when the change message is pumped or when rebuild is called, so tests do one or the other before
 * they read the child lists. Gestures run the other way, from a child or the view itself to the
 * LoopLog as shares of the view's width. The last tests delete the model first and use the views
 * afterwards.
 */
#include "TimeLineViewFixtures.h"

#include "Orbolib/audiodata/Loop.h"
#include "Orbolib/audiodata/LoopGUI.h"
#include "Orbolib/audiodata/Marker.h"
#include "Orbolib/audiodata/Region.h"
#include "Orbolib/gui/BriskoLook.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

using namespace timeLineViews;

namespace
{
// A loop of 4 beats with one region over its whole length and a marker whose handle sits at 300
// of 400 pixels.
struct LoopGUITest : ::testing::Test
{
    // Region and marker join the loop before the view is made, so the first test finds their views
    // without pumping. A handle is placed by the width less one: 300 / 399 on a view 400 pixels
    // wide gives pixel 300.
    LoopGUITest()
    {
        loop.addLoopListener (&log);
        region.setRange (true, 0.0f, 1.0f);
        loop.addRegion (&region);
        marker = loop.addMarkerAt (300.0 / 399.0);
        view = std::make_unique<LoopGUI> (&loop);
        panel.addAndMakeVisible (*view);
        view->setBounds (100, 50, 400, 100);
    }

    // Members die in reverse order, so log and region would go before loop. The view is dropped
    // first, then both are taken out of the loop while all of them still live.
    ~LoopGUITest() override
    {
        view.reset();
        loop.removeRegion (&region, false);
        loop.removeLoopListener (&log);
    }

    // Looked up again on each call because a rebuild can change the lists; don't hold the
    // reference across one.
    juce::Component& regionBar() { return *view->getRegionViews().getFirst(); }
    juce::Component& markerHandle() { return *view->getMarkerHandles().getFirst(); }

    DesktopPanel panel{600, 200};
    Beats beats{4.0};
    Loop loop{&beats};
    Region region;
    Marker* marker = nullptr;
    LoopLog log;
    std::unique_ptr<LoopGUI> view;
};
} // namespace

TEST_F (LoopGUITest, rebuildsOneViewPerMarkerAndRegion)
{
    ASSERT_EQ (view->getMarkerHandles().size(), 1);
    ASSERT_EQ (view->getRegionViews().size(), 1);
    EXPECT_EQ (markerHandle().getX(), 300);
    EXPECT_EQ (regionBar().getBounds(), juce::Rectangle<int> (0, 0, 400, 100));

    // The new region covers 0.5 to 0.75 of 400 pixels, hence x 200 and width 100. It is a local,
    // so it must leave the loop before the test ends.
    Region second;
    second.setRange (true, 0.5f, 0.25f);
    loop.addRegion (&second);
    ASSERT_TRUE (pumpUntil ([&] { return view->getRegionViews().size() == 2; }, 2000));
    EXPECT_EQ (view->getRegionViews()[1]->getBounds(), juce::Rectangle<int> (200, 0, 100, 100));

    loop.removeRegion (&second, false);
    ASSERT_TRUE (pumpUntil ([&] { return view->getRegionViews().size() == 1; }, 2000));
}

TEST_F (LoopGUITest, theFirstRegionViewHasItsTitleBarAtTheTopTheOthersAtTheBottom)
{
    Region second;
    second.setRange (true, 0.5f, 0.4f);
    region.setRange (true, 0.0f, 0.4f);
    loop.addRegion (&second);
    ASSERT_TRUE (pumpUntil ([&] { return view->getRegionViews().size() == 2; }, 2000));
    marker->setVisible (false);
    view->rebuild();

    // The regions cover pixels 0 to 160 and 200 to 360, so x 80 and 280 are their middles, while y
    // 4 and 95 fall in the top and bottom bars of a view 100 pixels high.
    const auto image = snapshot (*view);
    const auto accent = BriskoLook::getInstance()->accentColour;
    EXPECT_TRUE (isNear (colourAt (image, {80, 4}), accent));
    EXPECT_FALSE (isNear (colourAt (image, {80, 95}), accent));
    EXPECT_TRUE (isNear (colourAt (image, {280, 95}), accent));
    EXPECT_FALSE (isNear (colourAt (image, {280, 4}), accent));

    loop.removeRegion (&second, false);
}

TEST_F (LoopGUITest, onlyTheFirstListenerPaintsOverARegion)
{
    // The fixture's log joined the loop first, so it alone is asked to paint. Both must be
    // registered while the snapshot is taken.
    LoopLog later;
    loop.addLoopListener (&later);
    snapshot (*view);
    loop.removeLoopListener (&later);

    ASSERT_FALSE (log.paintedRegions.empty());
    EXPECT_EQ (log.paintedRegions.back(), &region);
    EXPECT_EQ (log.paintedBounds.back(), regionBar().getBounds());
    EXPECT_TRUE (later.paintedRegions.empty());
}

TEST_F (LoopGUITest, aRightDragReportsItsSpanAsShareOfTheWidth)
{
    struct Case
    {
        const char* name;
        bool onHandle;
        juce::ModifierKeys buttons;
        int toX;
        bool reported;
        double start, end;
    };

    const auto right = juce::ModifierKeys::rightButtonModifier;
    const auto left = juce::ModifierKeys::leftButtonModifier;

    // Each press is at view x 300, which is 0.75 of 400. Dragging to 100 gives 0.25 to 0.75 and to
    // 350 gives 0.75 to 0.875, so the smaller share comes first whatever the direction. Ends at
    // -60 and 460 are held to 0 and 1, and a drag without movement reports nothing.
    for (const auto& c : {Case{"right to the left", false, right, 100, true, 0.25, 0.75},
                          Case{"from a handle", true, right, 100, true, 0.25, 0.75},
                          Case{"to the right", false, right, 350, true, 0.75, 0.875},
                          Case{"past the left edge", false, right, -60, true, 0.0, 0.75},
                          Case{"past the right edge", false, right, 460, true, 0.75, 1.0},
                          Case{"still", false, right, 300, false, 0, 0},
                          Case{"left button", false, left, 100, false, 0, 0}})
    {
        SCOPED_TRACE (c.name);
        log.ranges.clear();
        auto& from = c.onHandle ? markerHandle() : regionBar();
        // Presses are given in the child's own space. Subtracting the child's origin keeps the
        // press at view x 300: local 0 on the handle, local 300 on the region view.
        const auto start = view->getLocalPoint (&from, juce::Point<int>()) ;
        const juce::Point<int> press (300 - start.x, c.onHandle ? 50 : 5);

        DesktopGesture gesture (panel);
        gesture.press (from, press, c.buttons);
        gesture.dragTo (*view, {c.toX, c.onHandle ? 50 : 5});
        gesture.release();

        ASSERT_EQ (log.ranges.size(), c.reported ? 1u : 0u);
        if (c.reported)
        {
            EXPECT_NEAR (log.ranges[0].first, c.start, 1.0e-6);
            EXPECT_NEAR (log.ranges[0].second, c.end, 1.0e-6);
        }

        // Brings the handle back to pixel 300, since the next case relies on it and a right drag
        // can move a marker too.
        marker->setPosition (true, 300.0 / 399.0);
        view->rebuild();
    }
}

TEST_F (LoopGUITest, theOutlineShowsOnlyWhileDragging)
{
    // The drag runs from 300 to 100, so the outline's edge columns are 100 and 299, and column 200
    // lies inside it and stays unfilled.
    DesktopGesture gesture (panel);
    gesture.press (regionBar(), {300, 5}, juce::ModifierKeys::rightButtonModifier);
    gesture.dragBy (-200, 0);

    auto image = snapshot (*view);
    EXPECT_TRUE (isWhite (colourAt (image, {100, 50})));
    EXPECT_TRUE (isWhite (colourAt (image, {299, 50})));
    EXPECT_FALSE (isWhite (colourAt (image, {200, 50})));

    gesture.release();
    image = snapshot (*view);
    EXPECT_FALSE (isWhite (colourAt (image, {100, 50})));
}

TEST_F (LoopGUITest, aRebuildDuringADragEndsItWithoutARange)
{
    DesktopGesture gesture (panel);
    gesture.press (markerHandle(), {0, 50}, juce::ModifierKeys::rightButtonModifier);
    gesture.dragBy (-200, 0);

    // Adding a marker in mid-drag makes the view rebuild while the button is still down, so the
    // pressed handle may be gone by the release. That release must not report a range.
    Marker added;
    loop.addMarker (&added);
    ASSERT_TRUE (pumpUntil ([&] { return view->getMarkerHandles().size() == 2; }, 2000));
    gesture.release();

    EXPECT_TRUE (log.ranges.empty());
    EXPECT_FALSE (isWhite (colourAt (snapshot (*view), {100, 50}))) << "no outline stays behind";
    loop.removeMarker (&added, false);
}

TEST_F (LoopGUITest, aDoubleClickReportsItsShareOfTheWidth)
{
    DesktopGesture gesture (panel);
    gesture.doubleClick (regionBar(), {100, 5});
    ASSERT_EQ (log.positions.size(), 1u);
    EXPECT_DOUBLE_EQ (log.positions[0], 0.25);

    // Events from a child are measured in the view's space, not the child's.
    gesture.doubleClick (markerHandle(), {0, 50});
    ASSERT_EQ (log.positions.size(), 2u);
    EXPECT_DOUBLE_EQ (log.positions[1], 0.75);
}

TEST_F (LoopGUITest, aViewWithoutAreaIgnoresGestures)
{
    // With no width, a share of the width would be a division by zero, so neither the drag nor the
    // double click may report anything.
    view->setSize (0, 100);
    HandlerGesture gesture (*view);
    gesture.press ({30.0f, 5.0f}, juce::ModifierKeys::rightButtonModifier);
    gesture.dragBy (-20.0f, 0.0f);
    gesture.release();
    gesture.doubleClick ({30.0f, 5.0f});

    EXPECT_TRUE (log.ranges.empty());
    EXPECT_TRUE (log.positions.empty());
}

TEST_F (LoopGUITest, aDeletedLoopLeavesAViewThatDrawsAndDoesNothing)
{
    auto owned = std::make_unique<Loop> (&beats);
    owned->addMarkerAt (0.5);
    auto* ownRegion = new Region();
    juce::OwnedArray<Region> keep;
    keep.add (ownRegion);
    owned->addRegion (ownRegion);
    LoopGUI orphan (owned.get());
    panel.addAndMakeVisible (orphan);
    orphan.setBounds (100, 50, 400, 100);
    ASSERT_EQ (orphan.getMarkerHandles().size(), 1);

    // The loop dies first, then its region through keep, and only then comes the rebuild, which
    // therefore may reach neither and must end with empty lists.
    paintAndClickAfter (orphan, [&] { owned.reset(); }, juce::ModifierKeys::rightButtonModifier);
    keep.clear();
    orphan.rebuild();
    EXPECT_TRUE (orphan.getMarkerHandles().isEmpty());
    EXPECT_TRUE (orphan.getRegionViews().isEmpty());
    orphan.rangeSelected (0.0, 1.0);
    HandlerGesture (orphan).doubleClick ({100.0f, 5.0f});
    EXPECT_EQ (paintedBounds (snapshot (orphan)), juce::Rectangle<int>());
}

TEST_F (LoopGUITest, handlesOfDeletedMarkersAndRegionsDrawNothingUntilTheRebuild)
{
    auto owned = std::make_unique<Region>();
    owned->setRange (true, 0.1f, 0.2f);
    loop.addRegion (owned.get());
    view->rebuild();
    ASSERT_EQ (view->getRegionViews().size(), 2);
    // Valid only until the pump below, which removes this view.
    auto* orphanView = view->getRegionViews()[1];

    // The region takes itself out of the loop; its view lives until the change message arrives.
    paintAndClickAfter (*orphanView, [&] { owned.reset(); });
    snapshot (*view);
    ASSERT_TRUE (pumpUntil ([&] { return view->getRegionViews().size() == 1; }, 2000));
}
