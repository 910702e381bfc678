/*
 * Drives a zoomable view with wheel, drag and click gestures and with stored state, and checks
 * zoom, offset and pixel bounds against each other. The drawing sits as a child in the zoomer,
 * which is the frame, and the rectangle on the navigator strip both shows the visible part and
 * steers the same zoom. Offsets are counted in frame sizes: a content x of -200 in a 400-pixel
 * frame is an offset of -0.5. Several checks of the strip come after pumpMessages, so that pending
 * updates have run.
 */
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/Zoomed.h"
#include "Orbolib/gui/Zoomer.h"
#include "Orbolib/gui/ZoomerViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
/** A drawing whose overview pictures are counted. */
struct Drawing : juce::Component, Zoomed
{
    Drawing()
        : Zoomed (this, true)
    {
        setSize (400, 100);
    }
    ~Drawing() override { setMouseCursor ({}); }

    // The picture is fully transparent, so it adds no colour to the strip; the test of the dimmed
    // strip compares pixels with plain half-transparent black and relies on this.
    std::unique_ptr<juce::Image> createOverviewImage (int w, int h) override
    {
        ++pictures;
        return std::make_unique<juce::Image> (juce::Image::ARGB, w, h, true);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    int pictures = 0;
};

/** A window with a view port of a 400 x 100 frame under a 24-pixel navigator strip. */
struct ZoomFixture : ::testing::Test
{
    ZoomFixture()
    {
        window.setBounds (40, 40, 400, 124);
        window.addToDesktop (0);
        window.setVisible (true);
        view.setLookAndFeel (BriskoLook::getInstance());
        view.setBounds (0, 0, 400, 124);
        window.addAndMakeVisible (view);
        drawing = new Drawing();
        // The x axis may zoom up to 200. A maximum of 1 fixes the y axis, so the content stays as
        // high as the frame in the gesture tests.
        drawing->setMaxXZoom (200.0f);
        drawing->setMaxYZoom (1.0f);
        // With true the drawing is left to the view, and the fixture never deletes it. The test
        // that builds drawings in its own storage passes false, because it ends their lives
        // itself.
        view.setZoomed (drawing, true);
    }
    ~ZoomFixture() override
    {
        // The view is a member and outlives this body, so it lets go of the shared look before its
        // own destruction.
        view.setLookAndFeel (nullptr);
        window.removeFromDesktop();
    }

    Zoomer& zoomer() { return view.getZoomer(); }
    // Valid only while the top navigator is on: getNavigator gives null for a side that is not
    // set, and this dereferences it.
    ZoomerNavigatorRect& rect() { return view.getNavigator (ZoomerViewPort::top)->getRect(); }
    // The bounds are relative to the zoomer, so x is 0 or negative once the content is wider than
    // the frame and covers it.
    juce::Rectangle<int> content() { return drawing->getBounds(); }

    juce::Component window;
    ZoomerViewPort view;
    // Not to be used after a test has deleted the drawing or put another one in the view.
    Drawing* drawing = nullptr;
};
} // namespace

TEST_F (ZoomFixture, theStripAndFrameAreLaidOutAndTheContentFillsTheFrame)
{
    EXPECT_EQ (view.getNavigator (ZoomerViewPort::top)->getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
    EXPECT_EQ (zoomer().getBounds(), juce::Rectangle<int> (0, 24, 400, 100));
    EXPECT_EQ (content(), juce::Rectangle<int> (0, 0, 400, 100));
    EXPECT_EQ (rect().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
    EXPECT_EQ (view.getNavigator (ZoomerViewPort::left), nullptr);

    // The sides are flags joined by |. Each strip takes 24 pixels, which leaves a frame of 400 -
    // 24 = 376 by 124 - 24 = 100. The bottom strip spans the whole width, and the left one ends
    // where it begins.
    view.setNavigators (ZoomerViewPort::left | ZoomerViewPort::bottom);
    EXPECT_EQ (view.getNavigator (ZoomerViewPort::top), nullptr);
    EXPECT_EQ (view.getNavigator (ZoomerViewPort::bottom)->getBounds(), juce::Rectangle<int> (0, 100, 400, 24));
    EXPECT_EQ (view.getNavigator (ZoomerViewPort::left)->getBounds(), juce::Rectangle<int> (0, 0, 24, 100));
    EXPECT_EQ (zoomer().getBounds(), juce::Rectangle<int> (24, 0, 376, 100));
}

TEST_F (ZoomFixture, wheelZoomsAboutThePointedContentPosition)
{
    for (const int point : {100, 0, 250, 399})
    {
        SCOPED_TRACE (point);
        // Without this the zoom of one round would carry over into the next.
        drawing->resetZoom();
        DesktopGesture gesture (window);
        // A wheel step of 0.5 takes the zoom from 1 to 1.5. For point 100 the content position 100
        // moves to 150, so the content must shift to x = -50, which is an offset of -0.125.
        gesture.wheel (*drawing, {point, 50}, 0.5f);

        EXPECT_FLOAT_EQ (zoomer().getXZoom(), 1.5f);
        EXPECT_FLOAT_EQ (zoomer().getYZoom(), 1.0f);
        EXPECT_EQ (content().getWidth(), 600);
        EXPECT_EQ (content().getHeight(), 100);
        // The content point that was under the mouse is still there.
        EXPECT_NEAR (content().getX() + point * 1.5, point, 1.0 + (point == 399 ? 0.5 : 0.0));
        EXPECT_NEAR (zoomer().getXOffset() * 400.0f, (float)content().getX(), 1.0f);
    }
}

TEST_F (ZoomFixture, zoomStopsAtOneAndAtTheMaximumAndAFixedAxisNeverZooms)
{
    DesktopGesture gesture (window);
    for (int i = 0; i < 40; ++i)
        gesture.wheel (zoomer(), {200, 50}, 0.9f);
    EXPECT_FLOAT_EQ (zoomer().getXZoom(), 200.0f);
    // The steps run on past the limit, and the zoom stays at it: 200 times the 400-pixel frame is
    // 80000.
    EXPECT_EQ (content().getWidth(), 80000);

    for (int i = 0; i < 60; ++i)
        gesture.wheel (zoomer(), {200, 50}, -0.9f);
    EXPECT_FLOAT_EQ (zoomer().getXZoom(), 1.0f);
    EXPECT_EQ (content(), juce::Rectangle<int> (0, 0, 400, 100));

    gesture.moveTo (*drawing, {200, 50});
    gesture.press (*drawing, {200, 50}, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::middleButtonModifier);
    gesture.release();
    // The last argument asks for three times the height, which the y maximum of 1 holds at 1.
    drawing->zoomAbout (200.0f, 50.0f, true, 1.0f, 3.0f); // the shift-wheel's call
    EXPECT_FLOAT_EQ (zoomer().getYZoom(), 1.0f);
    EXPECT_EQ (content().getHeight(), 100);

    view.refresh();
    // The rectangle has edges to grab only along the axis that can zoom; the fixed y axis gets
    // none at the top and bottom.
    const auto border = rect().getBorder().getBorderThickness();
    EXPECT_EQ (border.getTop(), 0);
    EXPECT_EQ (border.getBottom(), 0);
    EXPECT_EQ (border.getLeft(), ZoomerNavigatorRect::borderThickness);
    EXPECT_EQ (border.getRight(), ZoomerNavigatorRect::borderThickness);
}

TEST_F (ZoomFixture, panningNeverShowsEmptySpace)
{
    drawing->zoomAbout (0.0f, 0.0f, true, 3.0f, 1.0f);
    ASSERT_EQ (content().getWidth(), 1200);

    struct Case
    {
        int dx;
        int expectedX;
    };
    // The content x is held between frame width minus content width, 400 - 1200 = -800, and 0. The
    // cases run on without a reset: the second starts at -800 and the third at 0, so the third
    // ends at -100, where the left drag below finds it.
    for (const auto& c : {Case{-5000, 400 - 1200}, Case{5000, 0}, Case{-100, -100}})
    {
        SCOPED_TRACE (c.dx);
        DesktopGesture gesture (window);
        gesture.press (zoomer(), {200, 50}, juce::ModifierKeys::middleButtonModifier);
        // The 300 pixels downwards do nothing, because the content is just as high as the frame.
        gesture.dragBy (c.dx, 300);
        gesture.release();
        EXPECT_EQ (content().getX(), c.expectedX);
        EXPECT_EQ (content().getY(), 0);
        EXPECT_FLOAT_EQ (zoomer().getXOffset(), (float)c.expectedX / 400.0f);
    }

    // A left drag is no pan.
    DesktopGesture gesture (window);
    gesture.press (zoomer(), {200, 50});
    gesture.dragBy (100, 0);
    gesture.release();
    EXPECT_EQ (content().getX(), -100);
}

TEST_F (ZoomFixture, theRectangleShowsTheVisiblePartAndDrivesTheZoom)
{
    drawing->zoomAbout (0.0f, 0.0f, true, 2.0f, 1.0f);
    pumpMessages (20);
    // At zoom 2 half of the content is visible, so the rectangle covers half of the strip.
    EXPECT_EQ (rect().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));

    DesktopGesture gesture (window);
    gesture.press (rect(), {100, 12});
    gesture.dragBy (100, 0);
    gesture.release();
    EXPECT_EQ (rect().getX(), 100);
    // The strip is as wide as the frame, so the content x is minus the rectangle's x times the
    // zoom: 100 * 2 gives -200.
    EXPECT_EQ (content().getX(), -200);
    EXPECT_FLOAT_EQ (zoomer().getXZoom(), 2.0f);

    gesture.press (rect(), {100, 12}); // pushed back inside the strip
    gesture.dragBy (1000, 0);
    gesture.release();
    // The rectangle is 200 wide in a strip of 400, so x = 200 is as far as it goes.
    EXPECT_EQ (rect().getX(), 200);
    EXPECT_EQ (content().getX(), -400);

    // A release on the strip beside the rectangle centres it there.
    gesture.click (*view.getNavigator (ZoomerViewPort::top), {60, 12});
    // Centring 200 pixels on x = 60 would give -40, which is pushed back to 0. Around 250 there is
    // room, and the rectangle lands at 150.
    EXPECT_EQ (rect().getX(), 0);
    EXPECT_EQ (content().getX(), 0);
    gesture.click (*view.getNavigator (ZoomerViewPort::top), {250, 12});
    EXPECT_EQ (rect().getX(), 150);
    EXPECT_EQ (content().getX(), -300);

    // A right drag upwards zooms in horizontally about the pointed position.
    gesture.press (rect(), {100, 12}, juce::ModifierKeys::rightButtonModifier);
    gesture.dragBy (0, -40);
    gesture.release();
    EXPECT_GT (zoomer().getXZoom(), 2.5f);
    EXPECT_FLOAT_EQ (zoomer().getYZoom(), 1.0f);
    // The amount of zoom is left open here, but whatever it is, the content must still cover the
    // frame.
    EXPECT_LE (content().getX(), 0);
    EXPECT_GE (content().getRight(), 400);

    gesture.doubleClick (rect(), {20, 12});
    EXPECT_FLOAT_EQ (zoomer().getXZoom(), 1.0f);
    EXPECT_FLOAT_EQ (zoomer().getXOffset(), 0.0f);
    EXPECT_FLOAT_EQ (zoomer().getYOffset(), 0.0f);
    EXPECT_EQ (content(), juce::Rectangle<int> (0, 0, 400, 100));
    EXPECT_EQ (rect().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
}

TEST_F (ZoomFixture, theStripDimsAroundTheRectangle)
{
    drawing->zoomAbout (0.0f, 0.0f, true, 4.0f, 1.0f);
    pumpMessages (20);
    auto& strip = *view.getNavigator (ZoomerViewPort::top);
    const auto image = snapshot (strip);
    const auto dim = juce::Colours::black.withAlpha (0.5f);
    // At zoom 4 the rectangle covers x from 0 to 100. This area starts at 120, so every pixel of
    // it must be dimmed; the next one lies inside the rectangle, clear of its border, and must
    // have none.
    EXPECT_EQ (countPixelsNear (image, dim, {120, 2, 260, 20}, 8), 260 * 20);
    EXPECT_EQ (countPixelsNear (image, dim, {10, 6, 80, 12}, 8), 0);
}

TEST_F (ZoomFixture, theOverviewIsPicturedOnlyWhenTheContentChanges)
{
    pumpMessages (20);
    // Counted after the pending updates, so a picture still due from the set-up is not taken for
    // one caused by zooming or panning.
    const int before = drawing->pictures;
    EXPECT_GE (before, 1);

    DesktopGesture gesture (window);
    for (int i = 0; i < 5; ++i)
        gesture.wheel (zoomer(), {100, 50}, 0.3f);
    gesture.press (zoomer(), {200, 50}, juce::ModifierKeys::middleButtonModifier);
    gesture.dragBy (-50, 0);
    gesture.release();
    pumpMessages (20);
    EXPECT_EQ (drawing->pictures, before);

    drawing->contentChanged();
    pumpMessages (20);
    EXPECT_EQ (drawing->pictures, before + 1);

    view.setSize (300, 124); // a new strip size needs a new picture
    // No messages are pumped between the resize and this check, so the picture has to be made
    // within setSize.
    EXPECT_EQ (drawing->pictures, before + 2);
}

TEST_F (ZoomFixture, restoredStateIsClampedToWhatTheViewCanShow)
{
    struct Case
    {
        const char* xml;
        float xZoom, yZoom, xOff, yOff;
    };
    // An offset may run from 1 - zoom to 0. At zoom 4 an offset of -1e9 becomes -3, and at the
    // fixed y zoom of 1 only 0 is left. Values that are not finite fall back to zoom 1 and offset
    // 0. The overlong exponent ends at 0 too, not at the bound 1 - 3 = -2, so it is not treated as
    // just a very large number.
    const Case cases[] = {
        {"<guistate xzoom=\"4\"/>", 4.0f, 1.0f, 0.0f, 0.0f},
        {"<guistate/>", 1.0f, 1.0f, 0.0f, 0.0f},
        {"<guistate xzoom=\"0\" xoff=\"1e9\"/>", 1.0f, 1.0f, 0.0f, 0.0f},
        {"<guistate xzoom=\"4\" xoff=\"-1e9\" yoff=\"-2\"/>", 4.0f, 1.0f, -3.0f, 0.0f},
        {"<guistate xzoom=\"1e30\" yzoom=\"5\" xoff=\"-0.5\"/>", 200.0f, 1.0f, -0.5f, 0.0f},
        {"<guistate xzoom=\"nan\" yzoom=\"-inf\" xoff=\"inf\"/>", 1.0f, 1.0f, 0.0f, 0.0f},
        {"<guistate xzoom=\"-7\" yoff=\"3\"/>", 1.0f, 1.0f, 0.0f, 0.0f},
        {"<guistate xzoom=\"3\" xoff=\"-1e2222222222\"/>", 3.0f, 1.0f, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        // Each row starts from the unzoomed view, so what an earlier row left behind cannot decide
        // its result.
        drawing->resetZoom();
        auto state = juce::parseXML (c.xml);
        ASSERT_NE (state, nullptr);
        view.setStateXml (state.get());
        EXPECT_FLOAT_EQ (zoomer().getXZoom(), c.xZoom);
        EXPECT_FLOAT_EQ (zoomer().getYZoom(), c.yZoom);
        EXPECT_FLOAT_EQ (zoomer().getXOffset(), c.xOff);
        EXPECT_FLOAT_EQ (zoomer().getYOffset(), c.yOff);
        EXPECT_TRUE (content().contains (juce::Rectangle<int> (0, 0, 400, 100))) << content().toString();
        EXPECT_LE (content().getX(), 0);
        EXPECT_GE (content().getRight(), 400);

        auto saved = view.getStateXml();
        EXPECT_EQ (saved->getTagName(), "guistate");
        // The saved state holds the clamped value, not the one read: 1e30 comes back as 200.
        EXPECT_FLOAT_EQ ((float)saved->getDoubleAttribute ("xzoom"), c.xZoom);
    }

    // Without a shown zoomed only the lower bound applies.
    Zoomer alone;
    auto state = juce::parseXML ("<guistate xzoom=\"4\" yzoom=\"0\"/>");
    alone.setStateXml (state.get());
    EXPECT_FLOAT_EQ (alone.getXZoom(), 4.0f);
    EXPECT_FLOAT_EQ (alone.getYZoom(), 1.0f);
}

TEST_F (ZoomFixture, tinyAndEmptyContentsStayDefined)
{
    // The strip takes 24 of the 25 pixels, which leaves one for the height of the frame.
    view.setSize (1, 25); // a 1-pixel frame and content
    ASSERT_EQ (content().getWidth(), 1);
    drawing->zoomAbout (0.5f, 0.5f, true, 3.0f, 1.0f);
    EXPECT_FLOAT_EQ (zoomer().getXZoom(), 3.0f);
    EXPECT_TRUE (std::isfinite (zoomer().getXOffset()));
    EXPECT_EQ (content().getWidth(), 3);
    EXPECT_LE (content().getX(), 0);
    EXPECT_GE (content().getRight(), 1);

    view.setSize (400, 24); // no room for the frame: the content is not sized
    EXPECT_EQ (zoomer().getHeight(), 0);
    // The view does not size the content while the frame has no height, so the test empties it by
    // hand.
    drawing->setSize (0, 0);
    view.refresh();
    EXPECT_FALSE (rect().isVisible());
    // The picture is thrown away; painting an empty view only has to get through.
    snapshot (view);

    // An axis that is not managed keeps its zoom and its own size.
    drawing->setMaxXZoom (0.0f);
    drawing->setSize (50, 50);
    const float kept = zoomer().getXZoom();
    drawing->zoomAbout (10.0f, 10.0f, true, 5.0f, 1.0f);
    EXPECT_FLOAT_EQ (zoomer().getXZoom(), kept);
    EXPECT_TRUE (std::isfinite (zoomer().getXOffset()));
}

TEST_F (ZoomFixture, deletedZoomedLeavesTheViewWorking)
{
    drawing->zoomAbout (0.0f, 0.0f, true, 2.0f, 1.0f);
    // The drawing is deleted directly, without setZoomed, so the view has to notice the loss by
    // itself.
    paintAndClickAfter (view, [&] { delete drawing; });
    EXPECT_EQ (view.getZoomed(), nullptr);
    EXPECT_EQ (zoomer().getNumChildComponents(), 0);
    view.refresh();
    EXPECT_FALSE (rect().isVisible());

    DesktopGesture gesture (window);
    // With nothing shown, the double click and the wheel must leave the zoom of 2 alone: the new
    // drawing below comes up 2 * 400 = 800 pixels wide.
    gesture.doubleClick (*view.getNavigator (ZoomerViewPort::top), {200, 12});
    gesture.wheel (view, {200, 80}, 0.5f);
    snapshot (view);

    // A new one shows in the zoomer's state, which outlived the old one.
    auto* next = new Drawing();
    next->setMaxXZoom (10.0f);
    view.setZoomed (next, true);
    EXPECT_EQ (next->getBounds(), juce::Rectangle<int> (0, 0, 800, 100));
}

TEST_F (ZoomFixture, aZoomedMadeWhereADeletedOneLivedIsPicturedAnew)
{
    // The allocator often hands a new object the place of one just freed; this storage forces it.
    alignas (Drawing) unsigned char place[sizeof (Drawing)];
    auto* first = new (place) Drawing();
    view.setZoomed (first, false);
    pumpMessages (20);
    ASSERT_GE (first->pictures, 1);

    first->~Drawing();
    // It has the same address as the first but a count of 0, so a view that told drawings apart by
    // address alone would keep the old picture, and the count would stay 0.
    auto* second = new (place) Drawing();
    view.setZoomed (second, false);
    EXPECT_GE (second->pictures, 1);

    // The view is a fixture member and outlives this local storage, so it must let go of the
    // drawing before the drawing and its storage end.
    view.setZoomed (nullptr, false);
    second->~Drawing();
}
