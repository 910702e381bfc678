/*
 * Follows the zoomer's change messages and redraws the strip: the rectangle is placed from the
 * content's bounds, then the picture is renewed if needed. A click works in the other direction,
 * from rectangle to zoom state. The zoomer is held by reference and must outlive this component,
 * whose destructor still uses it.
 */
#include "ZoomerNavigator.h"

#include "Zoomed.h"
#include "Zoomer.h"

ZoomerNavigator::ZoomerNavigator (Zoomer& z)
    : zoomer (z)
    , rect (*this, z)
{
    addChildComponent (rect);
    zoomer.addChangeListener (this);
}

ZoomerNavigator::~ZoomerNavigator()
{
    zoomer.removeChangeListener (this);
}

void ZoomerNavigator::refresh()
{
    rect.updateRect();
    rect.updateBorder();
    updateOverview();
    repaint();
}

void ZoomerNavigator::updateOverview()
{
    auto* zoomed = zoomer.getZoomed();
    const int revision = zoomed != nullptr ? zoomed->getContentRevision() : -1;
    const juce::Point<int> size (getWidth(), getHeight());

    // Zooming and panning leave the picture as it is: only new content or a new size renders.
    if (zoomed == picturedZoomed.get() && revision == picturedRevision && size == picturedSize)
        return;

    // Recorded before rendering, so a null picture is not asked for again until the content or
    // size changes.
    picturedZoomed = zoomed;
    picturedRevision = revision;
    picturedSize = size;
    overview.reset();

    if (zoomed != nullptr && size.x > 0 && size.y > 0)
    {
        overview = zoomed->createOverviewImage (size.x, size.y);
        ++renders;
    }
}

void ZoomerNavigator::paint (juce::Graphics& g)
{
    if (overview != nullptr && overview->isValid())
        g.drawImage (*overview, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    if (!rect.isVisible())
    {
        g.fillAll();
        return;
    }

    // Four areas that do not overlap, as a translucent colour painted twice would come out darker.
    const auto r = rect.getBounds();
    g.fillRect (0, 0, r.getX(), getHeight());
    g.fillRect (r.getX(), 0, r.getWidth(), r.getY());
    g.fillRect (r.getX(), r.getBottom(), r.getWidth(), getHeight() - r.getBottom());
    g.fillRect (r.getRight(), 0, getWidth() - r.getRight(), getHeight());
}

void ZoomerNavigator::resized()
{
    refresh();
}

void ZoomerNavigator::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != this || !rect.isVisible())
        return;

    auto bounds = rect.getBounds().withCentre (e.getPosition());
    // The centred rectangle can stick out of the strip near its ends, and setBounds alone would
    // not pull it back.
    rect.checkBounds (bounds, rect.getBounds(), {}, false, false, false, false);
    rect.setBounds (bounds);
    rect.applyRectToZoom();
    refresh();
}
