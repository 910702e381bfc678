/*
 * Feeds the embedded icon sheet to the SVGSprites lookup and sizes and colours menu icons from
 * BriskoLook.
 */
#include "SVGIcon.h"

#include "BriskoLook.h"

#include "Orbolib/core/GuardedReader.h"

JUCE_IMPLEMENT_SINGLETON (SVGIcon)

SVGIcon::SVGIcon()
    : SVGSprites (GuardedReader::parseXml (juce::String::fromUTF8 (iconSheetSvg)))
{
}

SVGIcon::~SVGIcon()
{
    // Leaves no dangling instance pointer after deletion at shutdown.
    clearSingletonInstance();
}

std::unique_ptr<juce::DrawablePath> SVGIcon::createIconDrawable (const juce::String& id, bool highlighted)
{
    const auto* look = BriskoLook::getInstance();
    return createDrawable (id, look->rowHeight, highlighted ? look->accentColour : look->textColour);
}
