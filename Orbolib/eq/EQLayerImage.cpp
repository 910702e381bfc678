/*
 * Keeps a component's painting in an ARGB image of physical pixel size and, on each paint, draws
 * just the part the owner reported as drawn. Invalidating merely clears a flag; the next paint
 * renders the image again, asks for the drawn area and then composes.
 */
#include "EQLayerImage.h"

EQLayerImage::EQLayerImage (juce::Component& c, std::function<juce::Rectangle<int>()> area)
    : owner (c)
    , drawnArea (std::move (area))
{
}

void EQLayerImage::paint (juce::Graphics& g)
{
    const float newScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * newScale;
    if (bounds.isEmpty() || imageBounds.isEmpty())
        return;

    // A new size or scale makes the old pixels useless, so the new image also forces a render
    // below.
    if (image.isNull() || image.getBounds() != imageBounds || newScale != scale)
    {
        image = juce::Image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true);
        scale = newScale;
        valid = false;
    }

    if (!valid)
    {
        image.clear (image.getBounds());
        {
            juce::Graphics imageGraphics (image);
            imageGraphics.addTransform (juce::AffineTransform::scale (scale));
            owner.paintEntireComponent (imageGraphics, true);
        }
        // Asked only after the owner has painted, since that paint decides the area; without a
        // callback the whole bounds are composed.
        shown = drawnArea ? drawnArea().getIntersection (bounds) : bounds;
        valid = true;
    }

    if (shown.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shown);
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (
        image,
        juce::AffineTransform::scale ((float)bounds.getWidth() / (float)imageBounds.getWidth(),
                                      (float)bounds.getHeight() / (float)imageBounds.getHeight()),
        false);
}

bool EQLayerImage::invalidateAll()
{
    valid = false;
    return true;
}

bool EQLayerImage::invalidate (const juce::Rectangle<int>&)
{
    // The layers repaint whole: their drawn area follows the whole content.
    valid = false;
    return true;
}

void EQLayerImage::releaseResources()
{
    image = {};
    valid = false;
}
