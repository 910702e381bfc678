/*
 * Looks icons up in a parsed sheet and hands out copies of their outlines. Lookups end in
 * findPath(), which parses an outline once and keeps it, so scaling never alters the cached one.
 */
#include "SVGSprites.h"

SVGSprites::SVGSprites (std::unique_ptr<juce::XmlElement> sheetRoot)
    : root (std::move (sheetRoot))
{
}

SVGSprites::~SVGSprites() = default;

const juce::Path* SVGSprites::findPath (const juce::String& id)
{
    if (auto* cached = cache[id])
        return cached;

    auto* group = root != nullptr ? root->getChildByName ("g") : nullptr;
    auto* icon = group != nullptr ? group->getChildByAttribute ("id", id) : nullptr;
    if (icon == nullptr)
        return nullptr;

    // The array owns the path and the map just points to it; growing the array moves pointers, not
    // paths.
    auto* path = paths.add (new juce::Path (juce::Drawable::parseSVGPath (icon->getStringAttribute ("d"))));
    cache.set (id, path);
    return path;
}

juce::Path SVGSprites::getIconPath (const juce::String& id)
{
    if (auto* path = findPath (id))
        return *path;

    return {};
}

bool SVGSprites::hasIcon (const juce::String& id)
{
    return findPath (id) != nullptr;
}

std::unique_ptr<juce::DrawablePath> SVGSprites::createDrawable (const juce::String& id, int size,
                                                                juce::Colour colour)
{
    if (id.isEmpty())
        return nullptr;

    auto path = getIconPath (id);
    // The final true keeps proportions: a 10 x 20 outline at size 40 becomes 20 x 40. Size 0
    // leaves it unscaled.
    if (!path.isEmpty() && size > 0)
        path.applyTransform (path.getTransformToScaleToFit (0.0f, 0.0f, (float)size, (float)size, true));

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    drawable->setFill (colour);
    return drawable;
}
