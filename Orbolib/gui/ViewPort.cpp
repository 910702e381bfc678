/*
 * Shifts one owned content component inside the viewport and keeps the bars, the bottom edge and
 * the stored state in step with it. Position setters, size changes and edge drags all end in
 * updateLayout, either directly or through the async update. Positions are fractions of the hidden
 * length, so they stay valid when the content or the viewport changes size. Listener callbacks
 * from the content and the edge drive the self-sizing, and the resizing flag tells a user's drag
 * from the other changes.
 */
#include "ViewPort.h"

#include "BriskoLook.h"
#include "UIStateSource.h"
#include "ViewPortScrollbar.h"

#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

namespace
{
int rowHeight()
{
    return BriskoLook::getInstance()->rowHeight;
}

int spacing()
{
    return BriskoLook::getInstance()->spacing;
}

/** A restored position: non-finite keeps the current one, others are clamped to 0..1. */
double restoredPosition (const juce::XmlElement& e, const char* name, double current)
{
    const double v = readStoredNumber (e, name, current);
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : current;
}
} // namespace

// A null content is replaced by an empty component, so the other methods use the content without a
// check.
ViewPort::ViewPort (juce::Component* c, int o)
    : orientation (o)
    , content (c != nullptr ? c : new juce::Component())
{
    addAndMakeVisible (*content);
    content->addComponentListener (this);
    // Presses on the viewport's own free area reach the content.
    addMouseListener (content.get(), false);

    verticalBar = std::make_unique<ViewPortScrollbar> (*this, false);
    addAndMakeVisible (*verticalBar);
    horizontalBar = std::make_unique<ViewPortScrollbar> (*this, true);
    addAndMakeVisible (*horizontalBar);

    // A dragged edge keeps the height within what a restored one may have.
    setMaximumHeight (maxRestoredHeight);
    // Dragged up past the top, the edge must stay there to be dragged back.
    setMinimumHeight (spacing());
    // The viewport is also the edge's constrainer, which is how resizeStart and resizeEnd get
    // called around a drag.
    edge = std::make_unique<juce::ResizableEdgeComponent> (this, this, juce::ResizableEdgeComponent::bottomEdge);
    addChildComponent (*edge);
    // The layout moves the edge whenever the height changes, so during a drag its moves report
    // each new height.
    edge->addComponentListener (this);

    triggerAsyncUpdate();
}

ViewPort::~ViewPort()
{
    // No layout may run once the members start to go.
    cancelPendingUpdate();
    edge->removeComponentListener (this);
    content->removeComponentListener (this);
    removeMouseListener (content.get());
    // The bars refer to the content: they go first.
    horizontalBar.reset();
    verticalBar.reset();
}

int ViewPort::edgeHeight() const
{
    // A viewport lower than the edge is all edge: nothing below 0 is left for the content.
    return edge->isVisible() ? juce::jlimit (0, juce::jmax (0, getHeight()), spacing()) : 0;
}

int ViewPort::overflowX() const
{
    return juce::jmax (0, content->getWidth() - getWidth());
}

// Content 500 high in a viewport of 200 with an edge of 8 leaves 500 - 192 = 308 pixels to scroll;
// position 0.5 then gives an offset of 154.
int ViewPort::overflowY() const
{
    // Whatever the bottom edge covers is not visible either, so the end stays reachable.
    return juce::jmax (0, content->getHeight() - (getHeight() - edgeHeight()));
}

int ViewPort::getScrollOffsetX() const
{
    return (int)(overflowX() * scrollPositionX);
}

int ViewPort::getScrollOffsetY() const
{
    return (int)(overflowY() * scrollPositionY);
}

void ViewPort::setScrollPosition (double position)
{
    if (orientation == horizontal)
        setScrollPositionX (position);
    else
        setScrollPositionY (position);
}

void ViewPort::setScrollPositionX (double position)
{
    // A NaN would pass both the clamp and the equality test below and reach the stored state.
    if (!std::isfinite (position))
        return;

    position = juce::jlimit (0.0, 1.0, position);
    if (position == scrollPositionX)
        return;

    scrollPositionX = position;
    saveState();
    updateLayout();
}

void ViewPort::setScrollPositionY (double position)
{
    if (!std::isfinite (position))
        return;

    position = juce::jlimit (0.0, 1.0, position);
    if (position == scrollPositionY)
        return;

    scrollPositionY = position;
    saveState();
    updateLayout();
}

// Setting 0 ends the self-sizing and hides the edge, but leaves the current height as it is.
void ViewPort::setMaxHeight (int newMaxHeight)
{
    maxHeight = juce::jlimit (0, maxRestoredHeight, newMaxHeight);
    saveState();
    edge->setVisible (maxHeight > 0);
    if (maxHeight > 0)
    {
        edge->toFront (false);
        applySelfSizing();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ViewPort::updateLayout()
{
    const int r = rowHeight();
    const int e = edgeHeight();
    const int w = getWidth(), h = getHeight();

    verticalBar->setVisible (orientation != horizontal);
    horizontalBar->setVisible (!verticalBar->isVisible());

    // A bar gets a thickness only when the content does not fit; otherwise it is laid out with
    // size 0, though it still counts as visible.
    const int dv = h - e < content->getHeight() ? r : 0;
    const int dh = w < content->getWidth() ? r : 0;

    const int x = -getScrollOffsetX();
    const int y = -getScrollOffsetY();

    // The content keeps its own length along the scrolling axis and is given the space left across
    // it. A size change made here comes back through componentMovedOrResized; setting equal bounds
    // again sends nothing.
    if (orientation == horizontal)
        content->setBounds (x, y, content->getWidth(), juce::jmax (0, h - dh));
    else
        content->setBounds (x, y, juce::jmax (0, w - dv), content->getHeight());

    // The bars are placed at the content's new edges, so the content must be set first.
    horizontalBar->setBounds (0, content->getBottom(), w, dh);
    verticalBar->setBounds (content->getRight(), 0, dv, juce::jmax (0, h - e));
    edge->setBounds (0, h - e, w, e);
}

void ViewPort::applySelfSizing()
{
    if (maxHeight <= 0 || orientation != vertical)
        return;

    // With a maximum of 300 and an edge of 8, content 250 high gives 258, and content 400 high
    // gives 300.
    const int fitted = juce::jmin (maxHeight, content->getHeight() + (edge->isVisible() ? spacing() : 0));
    // A changed size reaches updateLayout through resized; an unchanged one sends no callback, so
    // the layout is called directly.
    if (fitted != getHeight())
        setSize (getWidth(), fitted);
    else
        updateLayout();
}

void ViewPort::resized()
{
    // Parents usually add a child before they size it: the first size may be the first chance.
    restoreState();
    updateLayout();
}

void ViewPort::parentHierarchyChanged()
{
    restoreState();
}

void ViewPort::resizeStart()
{
    resizing = true;
}

// The dragged height has become the maximum, and the viewport now falls back to its fitted height:
// dragged to 400 over content 250 high with an edge of 8, it returns to 258.
void ViewPort::resizeEnd()
{
    resizing = false;
    if (maxHeight > 0)
        applySelfSizing();
    else
        triggerAsyncUpdate();
}

void ViewPort::followEdgeDrag()
{
    maxHeight = juce::jlimit (0, maxRestoredHeight, getHeight());
    saveState();
    if (maxHeight > 0)
    {
        edge->setVisible (true);
        edge->toFront (false);
    }
}

void ViewPort::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // During a drag, changes of the content also end here, so self-sizing does not work against
    // the user's hand.
    if (resizing)
    {
        followEdgeDrag();
        return;
    }

    // Scrolling only moves the content and needs no new layout.
    if (&c != content.get() || !wasResized)
        return;

    if (maxHeight > 0 && orientation == vertical)
        applySelfSizing();
    else
        triggerAsyncUpdate();
}

void ViewPort::saveState()
{
    if (getComponentID().isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto* holder = findUIStateSource (this);
    if (holder == nullptr)
        return;

    if (auto* record = getUIStateElement (*holder, *this))
    {
        record->setAttribute ("scrollPositionX", scrollPositionX);
        record->setAttribute ("scrollPositionY", scrollPositionY);
        record->setAttribute ("maxHeight", maxHeight);
    }
}

void ViewPort::restoreState()
{
    // The state is applied once. Until the ID, the size and a holder are all there, the flag stays
    // false and the next resize or parent change tries again.
    if (stateRestored || getComponentID().isEmpty() || getWidth() <= 0 || getHeight() <= 0)
        return;

    auto* holder = findUIStateSource (this);
    if (holder == nullptr)
        return;

    auto* record = getUIStateElement (*holder, *this);
    if (record == nullptr)
        return;

    // All three are read before any is applied: applying one saves all three.
    const double x = restoredPosition (*record, "scrollPositionX", scrollPositionX);
    const double y = restoredPosition (*record, "scrollPositionY", scrollPositionY);
    const double storedMax = readStoredNumber (*record, "maxHeight", maxHeight);
    // Clamped as a double before the cast, since converting a value outside the range of int is
    // undefined. A stored 20000 becomes 16384.
    const int newMax = std::isfinite (storedMax) ? (int)juce::jlimit (0.0, (double)maxRestoredHeight, storedMax)
                                                 : maxHeight;

    scrollPositionX = x;
    scrollPositionY = y;
    // Must precede setMaxHeight: its resize calls resized, which would enter this method again.
    stateRestored = true;

    if (newMax != 0)
    {
        setMaxHeight (newMax);
    }
    else
    {
        maxHeight = 0;
        triggerAsyncUpdate();
    }

    // Needed for a horizontal viewport too, where setMaxHeight above 0 does no layout.
    updateLayout();
    verticalBar->repaint();
    horizontalBar->repaint();
}
