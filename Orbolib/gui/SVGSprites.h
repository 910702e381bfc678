#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An SVG icon sheet and its cache: the icons are the children of the sheet's first group, found by
    their "id", drawn by their "d". Message thread only; the cache is not locked.
*/
class SVGSprites
{
public:
    /** Takes the sheet's document element; a null sheet has no icons. */
    explicit SVGSprites (std::unique_ptr<juce::XmlElement> sheetRoot);
    virtual ~SVGSprites();

    /** A copy of the icon's outline, or an empty path when the sheet has no such id. */
    juce::Path getIconPath (const juce::String& id);

    /** Whether the sheet has the id. */
    bool hasIcon (const juce::String& id);

    /** The icon scaled to fit a square of the given size and filled with the colour; null for an
        empty id, a drawable with an empty path for an unknown one. */
    std::unique_ptr<juce::DrawablePath> createDrawable (const juce::String& id, int size,
                                                        juce::Colour colour);

private:
    /** The cached outline, parsed on first use; unknown ids are not cached, so they are searched again. */
    const juce::Path* findPath (const juce::String& id);

    std::unique_ptr<juce::XmlElement> root;
    juce::HashMap<juce::String, juce::Path*> cache;
    juce::OwnedArray<juce::Path> paths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGSprites)
};
