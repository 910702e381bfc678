#pragma once

#include "Orbolib/core/ClassMessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Zoomed;

/** The frame that shows a Zoomed's content and owns the zoom state, saved as "guistate". */
class Zoomer : public juce::Component, public ClassMessageBroadcaster, public juce::ChangeBroadcaster
{
public:
    Zoomer();
    ~Zoomer() override;

    /** Shows another zoomed (null shows none); the previous one is detached and, when owned, deleted. */
    void setZoomed (Zoomed* newZoomed, bool owns);
    Zoomed* getZoomed() const { return zoomed; }

    float getXZoom() const { return xZoom; }
    float getYZoom() const { return yZoom; }
    float getXOffset() const { return xOffset; }
    float getYOffset() const { return yOffset; }
    void setXZoom (float z) { xZoom = z; }
    void setYZoom (float z) { yZoom = z; }
    void setXOffset (float o) { xOffset = o; }
    void setYOffset (float o) { yOffset = o; }

    /** Zooms the shown content about a content point, with notification. */
    void zoomAbout (float x, float y, float xFactor, float yFactor);

    /** A new "guistate" element with "xzoom", "yzoom", "xoff" and "yoff". */
    std::unique_ptr<juce::XmlElement> getStateXml() const;

    /** Reads a "guistate" element: zooms at least 1 and at most a shown axis' maximum, offsets
        that keep the frame covered; non-finite values count as missing. */
    void setStateXml (const juce::XmlElement* state);

    void resized() override;

private:
    friend class Zoomed;

    void detach (Zoomed& gone);

    float xOffset = 0.0f, yOffset = 0.0f;
    float yZoom = 1.0f, xZoom = 1.0f;
    Zoomed* zoomed = nullptr;
    bool ownsZoomed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zoomer)
};
