/*
 * Draws one icon, looked up by its id, as a white outline fill scaled into the largest centred
 * square of the component.
 */
#include "SVGComp.h"

#include "Orbolib/gui/SVGIcon.h"

SVGComp::SVGComp (const juce::String& id)
    : iconId (id)
{
}

juce::Rectangle<int> SVGComp::getIconArea() const
{
    const int w = getWidth();
    const int h = getHeight();
    const int side = juce::jmin (w, h);
    // A component of 100 by 40 gives a square of side 40 at (30, 0).
    return {(w - side) / 2, (h - side) / 2, side, side};
}

void SVGComp::paint (juce::Graphics& g)
{
    const auto area = getIconArea();
    // A copy, so the scaling below leaves the icon sheet's own path alone.
    auto path = SVGIcon::getInstance()->getIconPath (iconId);
    const auto bounds = path.getBounds();

    // A degenerate outline or square gives no finite transform.
    if (area.isEmpty() || path.isEmpty() || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    path.scaleToFit ((float)area.getX(), (float)area.getY(), (float)area.getWidth(), (float)area.getHeight(), true);
    g.setColour (juce::Colours::white);
    g.fillPath (path);
}
