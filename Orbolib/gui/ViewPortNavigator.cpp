/*
 * Draws a scaled picture of the viewport's content, marks the visible part and turns mouse input
 * into scroll positions. The picture is retaken asynchronously when the content changes size or
 * children, so several changes in a row cost one picture. Mouse events come from the navigator
 * itself and, through a listener, from the content and its children, so the handlers test where an
 * event began. The viewport and the content are held by weak pointers and checked at each use, as
 * either may be deleted first.
 */
#include "ViewPortNavigator.h"

#include "BriskoLook.h"
#include "ParameterSlider.h"
#include "ViewPort.h"

ViewPortNavigator::ViewPortNavigator (ViewPort& v)
    : viewport (&v)
    , content (v.getContent())
{
    if (auto* c = content.getComponent())
    {
        c->addComponentListener (this);
        // The second argument includes nested children, so a wheel turn over a control inside the
        // content arrives here as well.
        c->addMouseListener (this, true);
    }
    takeSnapshot();
}

ViewPortNavigator::~ViewPortNavigator()
{
    cancelPendingUpdate();
    if (auto* c = content.getComponent())
    {
        c->removeComponentListener (this);
        c->removeMouseListener (this);
    }
}

void ViewPortNavigator::takeSnapshot()
{
    auto* c = content.getComponent();
    if (c == nullptr || c->getWidth() <= 0 || c->getHeight() <= 0)
    {
        // An empty image makes paint skip the picture instead of stretching an outdated one.
        snapshot = {};
        repaint();
        return;
    }

    // Content of 8192 by 1000 gets the scale 0.5 and a picture of 4096 by 500; smaller content is
    // not enlarged.
    const float scale = juce::jmin (1.0f, (float)maxSnapshotSide / (float)juce::jmax (c->getWidth(), c->getHeight()));
    snapshot = c->createComponentSnapshot (c->getLocalBounds(), true, scale);
    ++snapshots;
    repaint();
}

juce::Rectangle<int> ViewPortNavigator::getVisibleRect() const
{
    auto* v = viewport.get();
    auto* c = content.getComponent();
    if (v == nullptr || c == nullptr)
        return {};

    // The products below are formed before the division, and 64 bits keep them from overflowing an
    // int.
    const juce::int64 nw = getWidth(), nh = getHeight();
    const juce::int64 cw = c->getWidth(), ch = c->getHeight();
    const juce::int64 vw = v->getWidth(), vh = v->getHeight();
    if (cw <= 0 || ch <= 0 || vw <= 0 || vh <= 0)
        return {};

    const int x = (int)((double)nw / (double)cw * v->getScrollOffsetX());
    // A navigator 100 high, for content 1000 high in a viewport of 200 scrolled by 400, marks y =
    // 40 with a height of 20.
    const int y = (int)((double)nh / (double)ch * v->getScrollOffsetY());
    return {x, y, (int)(nw * vw / cw), (int)(nh * vh / ch)};
}

void ViewPortNavigator::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto area = getLocalBounds().toFloat();
    if (snapshot.isValid())
        g.drawImage (snapshot, area, juce::RectanglePlacement::stretchToFit);

    auto* v = viewport.get();
    auto* c = content.getComponent();
    if (v == nullptr || c == nullptr || c->getHeight() == 0 || v->getHeight() == 0)
        return;

    const auto* look = BriskoLook::getInstance();
    const auto visible = getVisibleRect().toFloat();
    const float radius = BriskoLook::getCornerRadius();

    juce::Path outside;
    outside.addRectangle (area);
    outside.addRoundedRectangle (visible, radius);
    // With the even-odd rule the area inside both shapes is left out, so the shadow covers only
    // what lies outside the visible part.
    outside.setUsingNonZeroWinding (false);
    g.setColour (look->shadowColour);
    g.fillPath (outside);

    BriskoLook::fillRoundedBox (g, look->textColour.withAlpha (0.9f), visible.getX(), visible.getY(),
                                visible.getWidth(), visible.getHeight(), radius);
    BriskoLook::drawBevelBox (g, look->baseColour, visible.getX(), visible.getY(), visible.getWidth(),
                              visible.getHeight(), 10.0f, radius);
}

// Lets sliders in the content keep drags and wheel turns for themselves.
bool ViewPortNavigator::isOverSlider (const juce::MouseEvent& e)
{
    return dynamic_cast<ParameterSlider*> (e.originalComponent) != nullptr ||
           dynamic_cast<ParameterSlider*> (e.eventComponent) != nullptr;
}

bool ViewPortNavigator::isInShownBar() const
{
    // Both bars listen to the content; only the shown one may scroll, or a wheel scrolls twice.
    return isVisible() && getParentComponent() != nullptr && getParentComponent()->isVisible();
}

void ViewPortNavigator::mouseDown (const juce::MouseEvent& e)
{
    auto* v = viewport.get();
    if (v == nullptr || !isInShownBar())
        return;

    // Only a press on the picture jumps; one on the content leaves the position alone. A press at
    // y = 50 of 100 goes to 0.5.
    if (e.eventComponent == this)
    {
        if (v->getOrientation() == ViewPort::horizontal && getWidth() > 0)
            v->setScrollPositionX ((double)e.x / getWidth());
        else if (v->getOrientation() != ViewPort::horizontal && getHeight() > 0)
            v->setScrollPositionY ((double)e.y / getHeight());
    }

    // Taken after the jump, so the first drag step moves on from where the press went.
    dragStartY = v->getScrollPositionY();
    dragStartX = v->getScrollPositionX();
}

void ViewPortNavigator::mouseDrag (const juce::MouseEvent& e)
{
    auto* v = viewport.get();
    auto* c = content.getComponent();
    // Drags that begin in the content belong to the component there and do not scroll.
    if (v == nullptr || c == nullptr || !isInShownBar() || isOverSlider (e) || e.getDistanceFromDragStart() == 0 ||
        e.originalComponent != this)
        return;

    const int ch = c->getHeight(), vh = v->getHeight();
    // The drag distance is scaled up to content pixels and divided by the hidden length. With a
    // navigator 100 high, content 1000 and viewport 200, a drag of 8 is 80 content pixels of 800,
    // or 0.1. The distance counts from the press, so it is added to the stored start, not to the
    // current position. Equal heights would divide by zero.
    if (getHeight() != 0 && ch != vh)
        v->setScrollPositionY (dragStartY + ((double)ch / getHeight()) * e.getDistanceFromDragStartY() / (ch - vh));

    const int cw = c->getWidth(), vw = v->getWidth();
    if (getWidth() != 0 && cw != vw)
        v->setScrollPositionX (dragStartX + ((double)cw / getWidth()) * e.getDistanceFromDragStartX() / (cw - vw));
}

void ViewPortNavigator::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* v = viewport.get();
    if (v == nullptr || !isInShownBar() || isOverSlider (e))
        return;

    // The step is a share of the whole scroll range, whatever the content's length. From 0.5, a
    // deltaY of 0.05 leads to 0.25 vertically but to 0.75 horizontally, as the signs differ; the
    // setters clamp the result.
    if (v->getOrientation() == ViewPort::horizontal)
        v->setScrollPositionX (v->getScrollPositionX() + 5.0 * wheel.deltaY);
    else
        v->setScrollPositionY (v->getScrollPositionY() - 5.0 * wheel.deltaY);
}
