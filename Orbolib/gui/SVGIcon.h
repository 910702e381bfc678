#pragma once

#include "SVGSprites.h"

/** The text of the icon sheet compiled into the program. */
extern const char iconSheetSvg[];

/** The process-wide icon sheet, parsed from the embedded text on first use. */
class SVGIcon : public juce::DeletedAtShutdown, public SVGSprites
{
public:
    SVGIcon();
    ~SVGIcon() override;

    JUCE_DECLARE_SINGLETON (SVGIcon, false)

    /** A popup-menu icon: row-height square, accent colour when highlighted, else text colour. */
    std::unique_ptr<juce::DrawablePath> createIconDrawable (const juce::String& id, bool highlighted);

    JUCE_DECLARE_NON_COPYABLE (SVGIcon)
};
