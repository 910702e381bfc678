#pragma once

#include "TestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <ostream>

/** Paints the component with its children into a transparent image of its size. */
inline juce::Image paintComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()),
                       juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Runs a drawing call on a transparent image of the given size. */
inline juce::Image paintWith (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** Whether two colours differ by at most the tolerance in every channel, alpha included. */
inline bool isNear (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance &&
           std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** The smallest rectangle holding every pixel that is not fully transparent. */
inline juce::Rectangle<int> paintedBounds (const juce::Image& image)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x);
                bottom = juce::jmax (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>()
                     : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

/** What the user sees: the component and its children through JUCE's snapshot, at scale 1. */
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

/** The colour at a point, or transparent black outside the image. */
inline juce::Colour colourAt (const juce::Image& image, juce::Point<int> point)
{
    return image.getBounds().contains (point) ? image.getPixelAt (point.x, point.y) : juce::Colour();
}

/** How many pixels of the area (clipped to the image) are near the colour. */
inline int countPixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area,
                            int tolerance = 6)
{
    const auto clipped = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

/** The visible children that stick out of their parent, by name or index; empty when none does. */
inline juce::StringArray childrenOutsideParent (const juce::Component& parent)
{
    juce::StringArray outside;
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
    {
        auto* c = parent.getChildComponent (i);
        if (c->isVisible() && !parent.getLocalBounds().contains (c->getBounds()))
            outside.add (c->getName().isNotEmpty() ? c->getName() : juce::String (i));
    }
    return outside;
}

/** The pairs of visible children that overlap, as "a/b"; empty when all lie apart. */
inline juce::StringArray overlappingChildren (const juce::Component& parent)
{
    juce::StringArray pairs;
    const auto label = [] (juce::Component* c, int i)
    { return c->getName().isNotEmpty() ? c->getName() : juce::String (i); };
    for (int i = 0; i < parent.getNumChildComponents(); ++i)
        for (int j = i + 1; j < parent.getNumChildComponents(); ++j)
        {
            auto* a = parent.getChildComponent (i);
            auto* b = parent.getChildComponent (j);
            if (a->isVisible() && b->isVisible() && a->getBounds().intersects (b->getBounds()))
                pairs.add (label (a, i) + "/" + label (b, j));
        }
    return pairs;
}

/** The check every view gets: its model is deleted while it lives, then it is painted and
    clicked in its middle (the sanitizers report what touches freed memory). */
inline void paintAndClickAfter (juce::Component& view, const std::function<void()>& deleteModel,
                                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
{
    deleteModel();
    snapshot (view);
    const auto centre = view.getLocalBounds().getCentre().toFloat();
    view.mouseDown (makeMouseEvent (view, centre, buttons));
    view.mouseUp (makeMouseEvent (view, centre, buttons));
    snapshot (view);
}

namespace juce
{
/** Lets test failures print colours readably. */
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << colour.toDisplayString (true);
}
} // namespace juce
