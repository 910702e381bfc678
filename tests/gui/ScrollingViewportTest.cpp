/*
 * Puts a ViewPort around a plain content component inside an editor window and checks where the
 * content, the two bars and the draggable bottom edge end up. A scroll position is a fraction from
 * 0 to 1 of the overflow, the part of the content that does not fit. The fixture builds, sizes and
 * attaches a viewport, and a test then moves it directly or through simulated mouse input. Results
 * are read from component bounds and from the XML record that a viewport with a component ID keeps
 * in the editor's UI state. Part of the work arrives through the message queue, so those checks
 * follow a pump.
 */
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterSlider.h"
#include "Orbolib/gui/UIStateSource.h"
#include "Orbolib/gui/ViewPort.h"
#include "Orbolib/gui/ViewPortScrollbar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
/** An editor on the desktop that holds UI state. */
struct Editor : juce::Component, UIStateSource
{
    Editor()
    {
        setBounds (50, 50, 400, 600);
        addToDesktop (0);
        setVisible (true);
    }
    ~Editor() override { removeFromDesktop(); }

    // Both arguments are ignored, so whatever is asked for, the answer is the same root element
    // and saved records gather beneath it.
    juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }
    // Finds the record by the ID that make() gives the viewport. The result is null as long as no
    // such record exists, so a test checks it before the first use.
    juce::XmlElement* record() { return uiState.getChildByAttribute ("id", "list"); }

    juce::XmlElement uiState{"uistate"};
};

// The result is a raw pointer that the tests pass straight to the ViewPort constructor; none of
// them deletes it.
juce::Component* contentOfSize (int w, int h)
{
    auto* c = new juce::Component();
    c->setSize (w, h);
    return c;
}

struct ViewPortFixture : ::testing::Test
{
    // Each call replaces the fixture's viewport and destroys the previous one, so references taken
    // from an earlier call, including those to its bars or content, must not be used afterwards.
    // The ID and the size are set before the viewport joins the editor, which lets a saved record
    // be restored on joining.
    ViewPort& make (int orientation, int contentW, int contentH, int w, int h, bool withId = true)
    {
        viewport = std::make_unique<ViewPort> (contentOfSize (contentW, contentH), orientation);
        if (withId)
            viewport->setComponentID ("list");
        viewport->setSize (w, h);
        editor.addAndMakeVisible (*viewport);
        pumpMessages (10); // the deferred first layout
        return *viewport;
    }

    Editor editor;
    // Declared after the editor and therefore destroyed before it, while the parent it sits in
    // still exists.
    std::unique_ptr<ViewPort> viewport;
};
} // namespace

TEST_F (ViewPortFixture, layoutGivesBarRoomOnlyForOverflowAndShowsTheEnd)
{
    struct Case
    {
        const char* name;
        int orientation, contentW, contentH, w, h;
        double position;
        // Bounds relative to the viewport. A bar that gets no room still has a position, with a
        // thickness of zero.
        juce::Rectangle<int> content, verticalBar, horizontalBar;
        // Which bar is visible depends on the orientation and not on overflow: the short content
        // case shows a vertical bar that is 0 pixels wide.
        bool verticalShown;
    };
    // For the long list, 500 pixels of content in a height of 200 overflow by 300, so position 1.0
    // puts the content at y = -300 and 0.5 at -150. The bar takes 24 pixels, leaving 200 - 24 =
    // 176 for the content's width. The unused horizontal bar sits at the content's bottom edge,
    // for example -150 + 500 = 350. Across the scroll axis the content is stretched to the room
    // available; along it, it keeps its own size.
    const Case cases[] = {
        {"short content", ViewPort::vertical, 50, 100, 200, 200, 1.0, {0, 0, 200, 100}, {200, 0, 0, 200}, {0, 100, 200, 0}, true},
        {"end of a long list", ViewPort::vertical, 50, 500, 200, 200, 1.0, {0, -300, 176, 500}, {176, 0, 24, 200}, {0, 200, 200, 0}, true},
        {"middle", ViewPort::vertical, 50, 500, 200, 200, 0.5, {0, -150, 176, 500}, {176, 0, 24, 200}, {0, 350, 200, 0}, true},
        {"horizontal end", ViewPort::horizontal, 500, 50, 200, 100, 1.0, {-300, 0, 500, 76}, {200, 0, 0, 100}, {0, 76, 200, 24}, false},
        {"horizontal fits", ViewPort::horizontal, 150, 50, 200, 100, 1.0, {0, 0, 150, 100}, {150, 0, 0, 100}, {0, 100, 200, 0}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& v = make (c.orientation, c.contentW, c.contentH, c.w, c.h);
        v.setScrollPosition (c.position);
        EXPECT_EQ (v.getContent()->getBounds(), c.content);
        EXPECT_EQ (v.getVerticalBar().getBounds(), c.verticalBar);
        EXPECT_EQ (v.getHorizontalBar().getBounds(), c.horizontalBar);
        EXPECT_EQ (v.getVerticalBar().isVisible(), c.verticalShown);
        EXPECT_EQ (v.getHorizontalBar().isVisible(), !c.verticalShown);
        // The offset is the content's coordinate with its sign turned: content at -300 means an
        // offset of 300.
        EXPECT_EQ (c.orientation == ViewPort::horizontal ? v.getScrollOffsetX() : v.getScrollOffsetY(),
                   -(c.orientation == ViewPort::horizontal ? c.content.getX() : c.content.getY()));
        // Hidden and empty bars are left out because they may lie outside the viewport, as the
        // hidden one at y = 350 does in a viewport 200 high.
        for (juce::Component* bar : {(juce::Component*)&v.getVerticalBar(), (juce::Component*)&v.getHorizontalBar()})
            if (bar->isVisible() && !bar->getBounds().isEmpty())
                EXPECT_TRUE (v.getLocalBounds().contains (bar->getBounds()));
    }
}

TEST_F (ViewPortFixture, positionsAreClampedAndSavedOnlyWhenTheyChange)
{
    auto& v = make (ViewPort::vertical, 50, 500, 200, 200);
    v.setScrollPositionY (0.25);
    auto* record = editor.record();
    ASSERT_NE (record, nullptr);
    EXPECT_DOUBLE_EQ (record->getDoubleAttribute ("scrollPositionY"), 0.25);
    // One save writes the whole state, so the horizontal position and the maximum height appear
    // although only the vertical position was changed.
    EXPECT_TRUE (record->hasAttribute ("scrollPositionX"));
    EXPECT_TRUE (record->hasAttribute ("maxHeight"));

    // No save would write this text as a position, so finding it afterwards proves that the
    // second, identical call left the record alone.
    record->setAttribute ("scrollPositionY", "marker");
    v.setScrollPositionY (0.25);
    EXPECT_EQ (record->getStringAttribute ("scrollPositionY"), "marker") << "the same position saves nothing";

    for (const double p : {-3.0, 7.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        // Starting from 0.5 each time makes the three outcomes distinct: clamped to 0, clamped to
        // 1, or left where it was.
        v.setScrollPositionY (0.5);
        v.setScrollPositionY (p);
        EXPECT_GE (v.getScrollPositionY(), 0.0);
        EXPECT_LE (v.getScrollPositionY(), 1.0);
        // -3 ends at 0 and 7 at 1. NaN fails both comparisons and infinity fails the finite test,
        // so for these two the earlier 0.5 is expected to stay.
        EXPECT_TRUE (p < 0 ? v.getScrollPositionY() == 0.0 : p > 1 && std::isfinite (p) ? v.getScrollPositionY() == 1.0
                                                                                       : v.getScrollPositionY() == 0.5);
    }
}

TEST_F (ViewPortFixture, withoutIdNothingIsSaved)
{
    // The last argument leaves out the component ID, without which neither setter may create a
    // record.
    auto& v = make (ViewPort::vertical, 50, 500, 200, 200, false);
    v.setScrollPositionY (0.5);
    v.setMaxHeight (300);
    EXPECT_EQ (editor.uiState.getNumChildElements(), 0);
}

TEST_F (ViewPortFixture, maxHeightSizesTheViewportToItsContent)
{
    struct Case
    {
        int maxHeight, contentH, expectedHeight;
    };
    // The height is the content plus 6 pixels for the edge, limited by the maximum: 100 + 6 = 106
    // is below 300, while 500 + 6 is cut to 300. A negative maximum becomes 0, which means no
    // limit, so the viewport keeps the 200 it was given.
    for (const auto& c : {Case{300, 500, 300}, Case{300, 100, 106}, Case{50000, 100, 106}, Case{-20, 100, 200}})
    {
        SCOPED_TRACE (juce::String (c.maxHeight) + " " + juce::String (c.contentH));
        // The viewports of all cases share one ID, so a maximum saved by the previous case would
        // otherwise be restored into the next.
        editor.uiState.deleteAllChildElements();
        auto& v = make (ViewPort::vertical, 50, c.contentH, 200, 200);
        v.setMaxHeight (c.maxHeight);
        EXPECT_GE (v.getMaxHeight(), 0);
        EXPECT_LE (v.getMaxHeight(), ViewPort::maxRestoredHeight);
        // The content grows by a pixel and shrinks back before any message is handled. The height
        // checked below has to come from the final size, 106 and not 107.
        v.getContent()->setSize (50, c.contentH + 1);
        v.getContent()->setSize (50, c.contentH);
        pumpMessages (10);
        EXPECT_EQ (v.getHeight(), c.expectedHeight);
        // The edge exists for dragging the maximum, so it is shown only while there is one.
        EXPECT_EQ (v.getEdge().isVisible(), c.maxHeight > 0);
        if (c.maxHeight > 0)
            EXPECT_EQ (v.getEdge().getBounds(), juce::Rectangle<int> (0, c.expectedHeight - 6, 200, 6));
    }
}

TEST_F (ViewPortFixture, draggingTheBottomEdgeSetsAndSavesTheMaximum)
{
    auto& v = make (ViewPort::vertical, 50, 800, 200, 200);
    v.setMaxHeight (150);
    pumpMessages (10);
    ASSERT_EQ (v.getHeight(), 150);

    DesktopGesture gesture (editor);
    gesture.press (v.getEdge(), {100, 3});
    gesture.dragBy (0, 100);
    EXPECT_EQ (v.getHeight(), 250);
    EXPECT_EQ (v.getMaxHeight(), 250);
    // The new maximum is already in the record while the button is still down; releasing then
    // changes nothing more.
    EXPECT_EQ (editor.record()->getIntAttribute ("maxHeight"), 250);
    gesture.release();
    EXPECT_EQ (v.getHeight(), 250);
    // The edge covers the last 6 pixels: 250 - 6 = 244.
    EXPECT_EQ (v.getEdge().getBounds(), juce::Rectangle<int> (0, 244, 200, 6));
    v.setScrollPositionY (1.0);
    EXPECT_EQ (v.getContent()->getBottom(), 244) << "the end shows above the edge";
}

TEST_F (ViewPortFixture, theEdgeDraggedPastTheTopStaysWithinReach)
{
    auto& v = make (ViewPort::vertical, 50, 800, 200, 200);
    v.setMaxHeight (150);
    pumpMessages (10);

    DesktopGesture gesture (editor);
    gesture.press (v.getEdge(), {100, 3});
    // 150 - 400 would be negative. The height stops at the 6 pixels of the edge, so the edge
    // remains there to be grabbed.
    gesture.dragBy (0, -400);
    gesture.release();
    pumpMessages (10);

    EXPECT_EQ (v.getHeight(), 6);
    EXPECT_EQ (v.getEdge().getBounds(), juce::Rectangle<int> (0, 0, 200, 6)) << "still there to drag back";
    EXPECT_EQ (v.getMaxHeight(), 6);
    EXPECT_EQ (editor.record()->getIntAttribute ("maxHeight"), 6);

    // The edge has moved to the top, so a new press is needed. Dragging by 94 from a height of 6
    // gives exactly 100, which shows that the overshoot of the first drag was not remembered.
    gesture.press (v.getEdge(), {100, 3});
    gesture.dragBy (0, 94);
    gesture.release();
    EXPECT_EQ (v.getHeight(), 100);
}

TEST_F (ViewPortFixture, restoredStateIsReadWholeAndClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        // The maximum is a double here, so that fractions, NaN and values beyond the range of int
        // can be written to the record.
        double x, y, maxHeight;
        double expectedX, expectedY;
        int expectedMax;
    };
    // Finite values are clamped, so 1e12 becomes 1.0 or the largest restored height, while NaN and
    // infinity fall back to 0 for that value alone: an infinite x leaves y = 0.75 intact. A
    // fraction of a pixel is dropped, 250.9 giving 250. A restored maximum of 1 is kept, although
    // a drag stops at 6.
    const Case cases[] = {
        {"plain", 0.5, 0.25, 300, 0.5, 0.25, 300},
        {"not a number", nan, nan, nan, 0.0, 0.0, 0},
        {"huge", 1e12, 1e12, 1e12, 1.0, 1.0, ViewPort::maxRestoredHeight},
        {"negative", -4, -1e300, -1e12, 0.0, 0.0, 0},
        {"infinite", std::numeric_limits<double>::infinity(), 0.75, 250.9, 0.0, 0.75, 250},
        {"lower than its edge", 0.0, 1.0, 1, 0.0, 1.0, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.uiState.deleteAllChildElements();
        // The record has to be filled before make(), because joining the editor is when the
        // viewport reads it.
        auto* record = getUIStateElement (editor, "list", 0);
        record->setAttribute ("scrollPositionX", c.x);
        record->setAttribute ("scrollPositionY", c.y);
        record->setAttribute ("maxHeight", c.maxHeight);

        auto& v = make (ViewPort::vertical, 300, 20000, 200, 200);
        EXPECT_DOUBLE_EQ (v.getScrollPositionX(), c.expectedX);
        EXPECT_DOUBLE_EQ (v.getScrollPositionY(), c.expectedY);
        EXPECT_EQ (v.getMaxHeight(), c.expectedMax);
        // A maximum of 0 means no limit, leaving the height of 200 set by make().
        EXPECT_EQ (v.getHeight(), c.expectedMax > 0 ? c.expectedMax : 200);
        EXPECT_GE (v.getContent()->getY(), -20000);
        EXPECT_LE (v.getContent()->getY(), 0);

        // Restored once: a later parent change reads nothing again.
        record->setAttribute ("scrollPositionY", 0.125);
        editor.removeChildComponent (&v);
        editor.addAndMakeVisible (v);
        EXPECT_DOUBLE_EQ (v.getScrollPositionY(), c.expectedY);
    }
}

TEST_F (ViewPortFixture, stateIsRestoredWhenTheViewportIsSizedAfterItJoinsTheEditor)
{
    auto* record = getUIStateElement (editor, "list", 0);
    record->setAttribute ("scrollPositionY", 0.5);
    record->setAttribute ("maxHeight", 300);

    viewport = std::make_unique<ViewPort> (contentOfSize (300, 900), ViewPort::vertical);
    viewport->setComponentID ("list");
    editor.addAndMakeVisible (*viewport); // no size yet: nothing can be read
    EXPECT_DOUBLE_EQ (viewport->getScrollPositionY(), 0.0);

    // The first real size is what triggers the restore that joining the editor could not do.
    viewport->setSize (200, 200);
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (viewport->getScrollPositionY(), 0.5);
    EXPECT_EQ (viewport->getMaxHeight(), 300);
    EXPECT_EQ (viewport->getHeight(), 300);
    // The default position of 0.0 held before the restore must not have been written over the
    // saved 0.5.
    EXPECT_DOUBLE_EQ (record->getDoubleAttribute ("scrollPositionY"), 0.5);
}

TEST_F (ViewPortFixture, restoredRunawayExponentsAreIgnored)
{
    auto* record = getUIStateElement (editor, "list", 0);
    record->setAttribute ("scrollPositionY", "0.5");
    // Unlike 1e12, which is clamped to the end, a number with such an exponent counts as
    // unreadable and gives 0. The ordinary value beside it is still restored.
    record->setAttribute ("scrollPositionX", "1e22222222222222");
    record->setAttribute ("maxHeight", "1e2222222222222212");
    auto& v = make (ViewPort::vertical, 300, 900, 200, 200);
    EXPECT_DOUBLE_EQ (v.getScrollPositionY(), 0.5);
    EXPECT_DOUBLE_EQ (v.getScrollPositionX(), 0.0);
    EXPECT_EQ (v.getMaxHeight(), 0);
}

TEST_F (ViewPortFixture, arrowButtonsStepTwentyContentPixels)
{
    auto& v = make (ViewPort::vertical, 50, 400, 200, 200);
    auto& bar = v.getVerticalBar();
    EXPECT_EQ (bar.getFirstButton().getIcon(), "top");
    EXPECT_EQ (bar.getSecondButton().getIcon(), "bottom");
    // The bar is 24 wide and 200 high with a square button at each end, which leaves 200 - 2 * 24
    // = 152 for the navigator.
    EXPECT_EQ (bar.getNavigator().getBounds(), juce::Rectangle<int> (0, 24, 24, 152));

    // triggerClick() only posts the click, so the position changes once messages are pumped.
    bar.getSecondButton().triggerClick();
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (v.getScrollPositionY(), 20.0 / 400.0);
    // The first click returns from 0.05 to 0 and the second one runs against the start, where the
    // position must stay at 0.
    bar.getFirstButton().triggerClick();
    bar.getFirstButton().triggerClick();
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (v.getScrollPositionY(), 0.0);

    // This destroys the vertical viewport, so v and bar are dead from here on.
    auto& h = make (ViewPort::horizontal, 500, 50, 200, 100);
    EXPECT_EQ (h.getHorizontalBar().getFirstButton().getIcon(), "left");
    h.getHorizontalBar().getSecondButton().triggerClick();
    pumpMessages (10);
    EXPECT_DOUBLE_EQ (h.getScrollPositionX(), 20.0 / 500.0);
}

TEST_F (ViewPortFixture, navigatorMarksTheVisiblePartAndFollowsPressDragAndWheel)
{
    auto& v = make (ViewPort::vertical, 50, 800, 200, 200);
    auto& nav = v.getVerticalBar().getNavigator(); // 24 x 152
    v.setScrollPositionY (0.5);
    // offset 300 of 800: y = 152 / 800 * 300 = 57; height 152 * 200 / 800 = 38; width 24 * 200 / 176
    EXPECT_EQ (nav.getVisibleRect(), juce::Rectangle<int> (0, 57, 27, 38));

    const auto image = snapshot (nav);
    const auto& look = *BriskoLook::getInstance();
    // With the visible part starting at y = 57, the top 50 rows lie outside it and should be
    // shaded. More than 720 of their 1200 pixels must match, which leaves room for the content's
    // picture and smoothing.
    EXPECT_GT (countPixelsNear (image, look.shadowColour, {0, 0, 24, 50}, 30), 24 * 30);
    EXPECT_EQ (countPixelsNear (image, look.shadowColour, {4, 62, 16, 28}, 30), 0) << "the visible part is lit";

    HandlerGesture press (nav);
    // A press sets the position from its place along the navigator: 38 / 152 = 0.25.
    press.press ({12.0f, 38.0f}); // a quarter down the navigator
    EXPECT_DOUBLE_EQ (v.getScrollPositionY(), 0.25);
    // A drag is relative to the pressed position: 19 navigator pixels stand for 100 content
    // pixels, and 100 / 600 is added to 0.25.
    press.dragBy (0.0f, 19.0f, 1);
    // 800 / 152 content pixels per navigator pixel over the overflow of 600
    EXPECT_NEAR (v.getScrollPositionY(), 0.25 + 800.0 / 152.0 * 19.0 / 600.0, 1e-9);
    press.release();

    DesktopGesture gesture (editor);
    const double before = v.getScrollPositionY();
    // The content is now offset by 250, so its y = 400 lies at 150 in the viewport, within the
    // visible part. A positive wheel movement goes towards the start, by five times its amount.
    gesture.wheel (*v.getContent(), {25, 400}, 0.02f);
    EXPECT_NEAR (v.getScrollPositionY(), before - 0.1, 1e-6);
}

TEST_F (ViewPortFixture, wheelOverASliderDoesNotScroll)
{
    auto& v = make (ViewPort::vertical, 150, 800, 200, 200);
    SimpleParameter gain ("gain", 0.0, 1.0, 0.5);
    ParameterSlider slider (1, &gain, "gain", true);
    slider.setBounds (10, 10, 120, 24);
    v.getContent()->addAndMakeVisible (slider);
    v.setScrollPositionY (0.5);

    DesktopGesture gesture (editor);
    gesture.wheel (slider, {60, 12}, 0.05f);
    EXPECT_DOUBLE_EQ (v.getScrollPositionY(), 0.5);
    // The slider is a local of this test, so it is taken out of the content before it goes out of
    // scope.
    v.getContent()->removeChildComponent (&slider);
}

TEST_F (ViewPortFixture, deletedContentChildrenAndHolderLeaveAWorkingViewport)
{
    auto& v = make (ViewPort::vertical, 50, 800, 200, 200);
    // Nothing here deletes the child except the callback below, which does so through
    // deleteAllChildren().
    auto* child = new juce::Component();
    child->setBounds (0, 0, 50, 50);
    v.getContent()->addAndMakeVisible (child);
    paintAndClickAfter (v, [&]
                        {
                            v.getContent()->deleteAllChildren();
                            editor.removeChildComponent (&v);
                        });
    v.setScrollPositionY (1.0);
    // The overflow is still 800 - 200 = 600, so scrolling works the same without a parent.
    EXPECT_EQ (v.getContent()->getY(), -600);
    pumpMessages (20);
    snapshot (v.getVerticalBar());
}

TEST_F (ViewPortFixture, navigatorPicturesTheContentAgainOnlyWhenItChanges)
{
    struct Painted : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
    };
    auto* painted = new Painted();
    painted->setSize (50, 800);
    viewport = std::make_unique<ViewPort> (painted, ViewPort::vertical);
    viewport->setSize (200, 200);
    editor.addAndMakeVisible (*viewport);
    pumpMessages (20);
    auto& nav = viewport->getVerticalBar().getNavigator();
    ASSERT_TRUE (nav.getSnapshot().isValid());
    EXPECT_TRUE (isNear (nav.getSnapshot().getPixelAt (10, 10), juce::Colours::red));

    // Scrolling moves the visible rectangle but leaves the content as it was, so the existing
    // picture must serve all three positions.
    const int before = nav.getNumSnapshots();
    for (const double p : {0.1, 0.5, 0.9})
        viewport->setScrollPositionY (p);
    pumpMessages (20);
    EXPECT_EQ (nav.getNumSnapshots(), before);

    // A new height and a new child follow each other without pumping in between, so both changes
    // are pending when the next picture is taken.
    painted->setSize (painted->getWidth(), 900);
    painted->addAndMakeVisible (new juce::Component());
    EXPECT_TRUE (pumpUntil ([&] { return nav.getSnapshot().getHeight() == 900; }, 2000));
    EXPECT_EQ (nav.getNumSnapshots(), before + 1) << "several changes give one picture";
    // A JUCE component does not delete its children, so the one added above is deleted here.
    painted->deleteAllChildren();
}
