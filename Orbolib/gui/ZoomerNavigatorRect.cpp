/*
 * Converts between the rectangle on the strip and the zoom state, in both directions. updateRect
 * derives the rectangle from the content's bounds, while applyRectToZoom derives zoom and offsets
 * from the rectangle after a drag or resize. Two flags keep these paths apart, so that placing the
 * rectangle does not feed back into the zoom.
 */
#include "ZoomerNavigatorRect.h"

#include "BriskoLook.h"
#include "Zoomed.h"
#include "Zoomer.h"
#include "ZoomerNavigator.h"

#include <cmath>

namespace
{
int roundedPixels (double v)
{
    return std::isfinite (v) ? (int)juce::jlimit (-1.0e9, 1.0e9, std::round (v)) : 0;
}
} // namespace

// The border gets this object both as the component to resize and as the constrainer, so its drags
// pass through checkBounds and are bracketed by resizeStart and resizeEnd.
ZoomerNavigatorRect::ZoomerNavigatorRect (ZoomerNavigator& n, Zoomer& z)
    : navigator (n)
    , zoomer (z)
    , border (this, this)
{
    addAndMakeVisible (border);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

ZoomerNavigatorRect::~ZoomerNavigatorRect() = default;

void ZoomerNavigatorRect::updateRect()
{
    auto* zoomed = zoomer.getZoomed();
    auto* content = zoomed != nullptr ? zoomed->getContent() : nullptr;
    // An empty content has no visible part to mark.
    if (content == nullptr || content->getWidth() <= 0 || content->getHeight() <= 0)
    {
        setVisible (false);
        return;
    }

    const double nw = navigator.getWidth(), nh = navigator.getHeight();
    const double cw = content->getWidth(), ch = content->getHeight();
    // setBounds calls resized() at once. During a border drag that would write the rounded
    // rectangle back as a new zoom, so the flag blocks it.
    placing = true;
    // With a strip of 100, a frame of 200 and a content of 400 at x -100, the rectangle starts at
    // 25 and is 50 wide.
    setBounds (roundedPixels (-content->getX() / cw * nw), roundedPixels (-content->getY() / ch * nh),
               roundedPixels (zoomer.getWidth() / cw * nw), roundedPixels (zoomer.getHeight() / ch * nh));
    placing = false;
    setVisible (true);
}

void ZoomerNavigatorRect::updateBorder()
{
    auto* zoomed = zoomer.getZoomed();
    // An axis whose maximum is exactly 1 is managed but cannot grow, so it gets no edge to pull.
    const int vertical = zoomed != nullptr && zoomed->getMaxYZoom() > 1.0f ? borderThickness : 0;
    const int horizontal = zoomed != nullptr && zoomed->getMaxXZoom() > 1.0f ? borderThickness : 0;
    border.setBorderThickness (juce::BorderSize<int> (vertical, horizontal, vertical, horizontal));
}

void ZoomerNavigatorRect::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                       const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    auto* zoomed = zoomer.getZoomed();
    const int nw = navigator.getWidth(), nh = navigator.getHeight();

    // The narrowest rectangle stands for the highest zoom: a strip of 100 with maximum 4 allows
    // widths from 25 to 100.
    if (zoomed != nullptr && zoomed->getMaxXZoom() >= 1.0f)
        bounds.setWidth (juce::jlimit (juce::jmin (nw, (int)(nw / zoomed->getMaxXZoom())), nw, bounds.getWidth()));
    if (zoomed != nullptr && zoomed->getMaxYZoom() >= 1.0f)
        bounds.setHeight (juce::jlimit (juce::jmin (nh, (int)(nh / zoomed->getMaxYZoom())), nh, bounds.getHeight()));

    bounds.setX (juce::jmax (0, juce::jmin (bounds.getX(), nw - bounds.getWidth())));
    bounds.setY (juce::jmax (0, juce::jmin (bounds.getY(), nh - bounds.getHeight())));
}

// The inverse of updateRect: a rectangle at 25, 50 wide, on a strip of 100 gives zoom 100 / 50 = 2
// and offset -2 * 25 / 100 = -0.5, when frame and base sizes are equal. The offset depends on the
// zoom, so the zoom is worked out first.
void ZoomerNavigatorRect::applyRectToZoom()
{
    auto* zoomed = zoomer.getZoomed();
    const int nw = navigator.getWidth(), nh = navigator.getHeight();
    if (zoomed == nullptr || nw <= 0 || nh <= 0)
        return;

    const int bw = zoomed->getBaseWidth(), bh = zoomed->getBaseHeight();
    const auto zoomOf = [] (float maximum, int n, int extent, int frame, int base)
    {
        // An axis that does not zoom stays at 1; so does one without a frame.
        if (maximum < 1.0f || base <= 0)
            return 1.0f;
        // A rectangle of no width stands for the highest zoom instead of dividing by 0.
        const float ratio = extent > 0 ? (float)n / (float)extent : maximum;
        return juce::jlimit (1.0f, maximum, juce::jmin (maximum, ratio) * (float)frame / (float)base);
    };

    const float xz = zoomOf (zoomed->getMaxXZoom(), nw, getWidth(), zoomer.getWidth(), bw);
    const float yz = zoomOf (zoomed->getMaxYZoom(), nh, getHeight(), zoomer.getHeight(), bh);
    const float xo = -xz * (float)getX() / (float)nw;
    const float yo = -yz * (float)getY() / (float)nh;

    zoomed->setZoomState (xz, yz, xo, yo);
    zoomed->updateSize();
}

void ZoomerNavigatorRect::resized()
{
    border.setBounds (getLocalBounds());
    // Only a border drag turns a size change into zoom; other callers of setBounds apply it
    // themselves when they need to.
    if (resizingByBorder && !placing)
        applyRectToZoom();
}

// Applies the final size, then refreshes so the rectangle settles on what the content's limits and
// rounding allowed.
void ZoomerNavigatorRect::resizeEnd()
{
    resizingByBorder = false;
    applyRectToZoom();
    navigator.refresh();
}

void ZoomerNavigatorRect::paint (juce::Graphics& g)
{
    const float w = (float)getWidth(), h = (float)getHeight();
    BriskoLook::fillBaseBox (g, 0.0f, 0.0f, w, h);
    BriskoLook::drawBevelBox (g, BriskoLook::getInstance()->baseColour, 0.0f, 0.0f, w, h, 1.0f);
}

void ZoomerNavigatorRect::mouseDown (const juce::MouseEvent& e)
{
    lastMouseX = e.x;
    lastMouseY = e.y;
    if (e.mods.isLeftButtonDown())
        dragger.startDraggingComponent (this, e);
}

void ZoomerNavigatorRect::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        // Passing this object as constrainer keeps the rectangle inside the strip.
        dragger.dragComponent (this, e, this);
        applyRectToZoom();
        return;
    }

    if (!e.mods.isRightButtonDown())
        return;

    auto* zoomed = zoomer.getZoomed();
    auto* content = zoomed != nullptr ? zoomed->getContent() : nullptr;
    const int nw = navigator.getWidth(), nh = navigator.getHeight();
    if (content == nullptr || nw <= 0 || nh <= 0)
        return;

    // Dragging up zooms in horizontally, dragging left vertically.
    const float xFactor = 1.0f + 0.01f * (float)(lastMouseY - e.y);
    // Ten pixels to the left give a factor of 1.1, ten to the right 0.9.
    const float yFactor = 1.0f + 0.01f * (float)(lastMouseX - e.x);
    const auto p = e.getEventRelativeTo (&navigator).position;
    // Scales the mouse position from strip to content pixels: 25 on a strip of 100 is 100 in a
    // content of 400.
    zoomer.zoomAbout (p.x * (float)content->getWidth() / (float)nw, p.y * (float)content->getHeight() / (float)nh,
                      xFactor, yFactor);
    // Moves the reference point on, so the next factor covers only the movement since this event.
    lastMouseX = e.x;
    lastMouseY = e.y;
}

void ZoomerNavigatorRect::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* zoomed = zoomer.getZoomed())
        zoomed->resetZoom();
    // resetZoom sends no zoomer message, so the rectangle is placed here directly.
    updateRect();
}
