/*
 * Turns wheel and drag gestures into a zoom state and sizes the content from it. A wheel step runs
 * through zoomAbout, setZoomState and updateSize, which passes the new bounds through checkBounds
 * before setting them. A pan goes the other way: the content is moved first and the offsets are
 * read back from its position. While a zoomer is attached the getters read its copy of the state,
 * otherwise the local one, so the state must be stored before updateSize is called.
 */
#include "Zoomed.h"

#include "Zoomer.h"

#include <cmath>
#include <limits>

namespace
{
/** A pixel value computed in floating point, kept inside what an int holds. */
int toPixels (double v)
{
    // Converting NaN or an infinity to int is undefined, so both become 0 before the clamp.
    if (!std::isfinite (v))
        return 0;
    constexpr double limit = 1 << 30;
    return (int)juce::jlimit (-limit, limit, v);
}

float finiteOr (float v, float fallback)
{
    return std::isfinite (v) ? v : fallback;
}
} // namespace

Zoomed::Zoomed (juce::Component* c, bool listenToMouse)
    : content (c)
    , listensToMouse (listenToMouse)
{
    if (c == nullptr)
        return;

    // Passing true also delivers events from nested children. Their coordinates are relative to
    // the child, which is why the handlers convert each event to the content first.
    if (listensToMouse)
        c->addMouseListener (this, true);
    c->addComponentListener (this);
}

Zoomed::~Zoomed()
{
    // Null when the content was deleted first; componentBeingDeleted has then already unhooked the
    // listeners.
    if (auto* c = content.getComponent())
    {
        c->removeMouseListener (this);
        c->removeComponentListener (this);
        c->removeChildComponent (&band);
    }

    // Leaves no dangling pointer in the zoomer. When the zoomer itself deletes this object it has
    // already cleared the link, so detach is not entered again.
    if (zoomer != nullptr)
        zoomer->detach (*this);
}

void Zoomed::componentBeingDeleted (juce::Component& c)
{
    c.removeMouseListener (this);
    c.removeComponentListener (this);
    c.removeChildComponent (&band);
}

void Zoomed::setMaxXZoom (float newMax)
{
    if (newMax == maxXZoom)
        return;
    maxXZoom = newMax;
    sendChangeMessage();
}

void Zoomed::setMaxYZoom (float newMax)
{
    if (newMax == maxYZoom)
        return;
    maxYZoom = newMax;
    sendChangeMessage();
}

int Zoomed::getBaseWidth()
{
    auto* c = content.getComponent();
    return c != nullptr && c->getParentComponent() != nullptr ? c->getParentComponent()->getWidth() : 0;
}

int Zoomed::getBaseHeight()
{
    auto* c = content.getComponent();
    return c != nullptr && c->getParentComponent() != nullptr ? c->getParentComponent()->getHeight() : 0;
}

std::unique_ptr<juce::Image> Zoomed::createOverviewImage (int, int)
{
    return nullptr;
}

float Zoomed::getXZoom() const
{
    return zoomer != nullptr ? zoomer->getXZoom() : xZoom;
}

float Zoomed::getYZoom() const
{
    return zoomer != nullptr ? zoomer->getYZoom() : yZoom;
}

float Zoomed::getXOffset() const
{
    return zoomer != nullptr ? zoomer->getXOffset() : xOffset;
}

float Zoomed::getYOffset() const
{
    return zoomer != nullptr ? zoomer->getYOffset() : yOffset;
}

// Writes both copies because the getters switch between them: once a zoomer detaches, the local
// values take over and the last state set here is still in place.
void Zoomed::setZoomState (float newXZoom, float newYZoom, float newXOffset, float newYOffset)
{
    xZoom = newXZoom;
    yZoom = newYZoom;
    xOffset = newXOffset;
    yOffset = newYOffset;

    if (zoomer != nullptr)
    {
        zoomer->setXZoom (newXZoom);
        zoomer->setYZoom (newYZoom);
        zoomer->setXOffset (newXOffset);
        zoomer->setYOffset (newYOffset);
    }
}

void Zoomed::contentChanged()
{
    ++contentRevision;
    sendChangeMessage();
}

// Limits the new zooms, works out how far the content must shift to hold the point still, then
// stores the state and resizes. Non-finite factors count as 1. When neither zoom changes, for
// instance at a limit, it returns without moving or notifying.
void Zoomed::zoomAbout (float x, float y, bool notify, float xFactor, float yFactor)
{
    auto* c = content.getComponent();
    if (c == nullptr)
        return;

    const float oldX = getXZoom(), oldY = getYZoom();
    xFactor = finiteOr (xFactor, 1.0f);
    yFactor = finiteOr (yFactor, 1.0f);

    // An unmanaged axis keeps its zoom, so no later step divides by a zoom of 0.
    const float maxX = getMaxXZoom(), maxY = getMaxYZoom();
    const float newX = isManaged (maxX) ? juce::jlimit (1.0f, maxX, oldX * xFactor) : oldX;
    const float newY = isManaged (maxY) ? juce::jlimit (1.0f, maxY, oldY * yFactor) : oldY;

    if (newX == oldX && newY == oldY)
        return;

    const double rx = oldX > 0.0f ? (double)newX / oldX : 1.0;
    const double ry = oldY > 0.0f ? (double)newY / oldY : 1.0;

    // t: the content point's position after the current zoom, scaled to the content's pixels.
    const auto shift = [] (double p, int extent, double r)
    {
        // Dividing by extent - 1 maps the last pixel to the full extent, so zooming there pins the
        // far edge. With extent 200, p 199 and r 2, t is 200 and the shift -200: the content grows
        // to 400 and its right edge stays put. An extent of 1 would divide by 0.
        const double t = extent <= 1 ? p : std::round (p / (extent - 1) * extent);
        return -std::round ((r - 1.0) * t);
    };
    const double dx = shift (x, c->getWidth(), rx);
    const double dy = shift (y, c->getHeight(), ry);

    const int bw = getBaseWidth(), bh = getBaseHeight();
    // The shift adds to the content's present position, and dividing by the frame's size makes it
    // a fraction that still fits after the frame is resized.
    const float offX = bw > 0 ? (float)((dx + c->getX()) / bw) : 0.0f;
    const float offY = bh > 0 ? (float)((dy + c->getY()) / bh) : 0.0f;

    setZoomState (newX, newY, offX, offY);
    updateSize();
    zoomChanged();

    if (notify && zoomer != nullptr)
        zoomer->sendChangeMessage();
}

// For a managed axis, size is frame times zoom and position is frame times offset: a frame of 200
// with zoom 2 and offset -0.5 gives a width of 400 at x -100. An unmanaged axis keeps the
// content's own size. Does nothing without a zoomer, or while a size is 0.
void Zoomed::updateSize()
{
    auto* c = content.getComponent();
    if (zoomer == nullptr || c == nullptr)
        return;

    const float maxX = getMaxXZoom(), maxY = getMaxYZoom();
    const int H = isManaged (maxY) ? getBaseHeight() : c->getHeight();
    const int W = isManaged (maxX) ? getBaseWidth() : c->getWidth();
    if (W <= 0 || H <= 0)
        return;

    minimumSize.setMinimumSize (W, H);

    // Caps the zoom only for this sizing, so a maximum lowered later takes effect here while the
    // stored zoom stays as it was.
    const double height = isManaged (maxY) ? juce::jmin (maxY, getYZoom()) * (double)H : H;
    const double width = isManaged (maxX) ? W * (double)juce::jmin (maxX, getXZoom()) : W;

    juce::Rectangle<int> bounds (toPixels (getXOffset() * (double)W), toPixels (getYOffset() * (double)H),
                                 juce::jmax (toPixels (std::round (width)), minimumSize.getMinimumWidth()),
                                 juce::jmax (toPixels (std::round (height)), minimumSize.getMinimumHeight()));
    // Called by hand because Component::setBounds does not consult a constrainer.
    checkBounds (bounds, c->getBounds(), {}, false, false, false, false);
    c->setBounds (bounds);
}

// Serves both updateSize and the dragger. On a managed axis the content is never smaller than the
// frame.
void Zoomed::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                          bool, bool, bool, bool)
{
    if (isManaged (getMaxXZoom()))
        bounds.setWidth (juce::jmax (bounds.getWidth(), getBaseWidth()));
    if (isManaged (getMaxYZoom()))
        bounds.setHeight (juce::jmax (bounds.getHeight(), getBaseHeight()));

    const int fw = getBaseWidth(), fh = getBaseHeight();
    // Keeps the frame covered: a width of 300 in a frame of 200 may sit from -100 to 0. Content no
    // wider than the frame goes to 0, as the limits would otherwise be reversed.
    bounds.setX (bounds.getWidth() > fw ? juce::jlimit (fw - bounds.getWidth(), 0, bounds.getX()) : 0);
    bounds.setY (bounds.getHeight() > fh ? juce::jlimit (fh - bounds.getHeight(), 0, bounds.getY()) : 0);
}

void Zoomed::resetZoom()
{
    setZoomState (1.0f, 1.0f, 0.0f, 0.0f);
    updateSize();
    zoomChanged();
}

void Zoomed::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* c = content.getComponent();
    if (c == nullptr)
        return;

    const auto p = e.getEventRelativeTo (c).position;
    // A deltaY of 0.25 zooms in by 1.25. A factor of 0 or less does no harm to a managed axis,
    // because zoomAbout limits the result to at least 1.
    const float factor = 1.0f + wheel.deltaY;

    if (e.mods.isShiftDown())
        zoomAbout (p.x, p.y, true, 1.0f, factor);
    else
        zoomAbout (p.x, p.y, true, factor, 1.0f);

    sendChangeMessage();
}

bool Zoomed::isPanGesture (const juce::MouseEvent& e) const
{
    return e.mods.isMiddleButtonDown() || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey);
}

void Zoomed::mouseDown (const juce::MouseEvent& e)
{
    auto* c = content.getComponent();
    panning = false;
    if (c == nullptr || !isPanGesture (e))
        return;

    panning = true;
    const auto local = e.getEventRelativeTo (c);

    if (e.mods.isCtrlDown())
    {
        bandStart = local.getPosition();
        // Added hidden; the first drag event gives it bounds and shows it.
        c->addChildComponent (band);
    }
    else
    {
        c->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        dragger.startDraggingComponent (c, local);
    }
}

void Zoomed::mouseDrag (const juce::MouseEvent& e)
{
    auto* c = content.getComponent();
    if (c == nullptr || zoomer == nullptr || !panning)
        return;

    const auto local = e.getEventRelativeTo (c);

    if (e.mods.isCtrlDown())
    {
        band.setBounds (juce::Rectangle<int> (bandStart, local.getPosition()));
        band.setVisible (true);
    }
    else
    {
        // The dragger applies checkBounds, so the offsets below come from where the content really
        // ended up, not from the mouse. In a frame of 200, x -50 becomes -0.25. A drag held at the
        // edge changes no offset and sends no zoomer message.
        dragger.dragComponent (c, local, this);
        const int bw = getBaseWidth(), bh = getBaseHeight();
        const float offX = bw > 0 ? (float)c->getX() / bw : 0.0f;
        const float offY = bh > 0 ? (float)c->getY() / bh : 0.0f;

        if (offX != getXOffset() || offY != getYOffset())
        {
            setZoomState (getXZoom(), getYZoom(), offX, offY);
            zoomer->sendChangeMessage();
        }
    }

    sendChangeMessage();
}

void Zoomed::mouseUp (const juce::MouseEvent&)
{
    panning = false;
    if (auto* c = content.getComponent())
    {
        c->setMouseCursor (juce::MouseCursor::NormalCursor);
        c->removeChildComponent (&band);
    }
    band.setVisible (false);
}
