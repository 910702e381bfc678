// Bytes as the UI state an editor gets back from the host, restored into a scrolling viewport
// and a zoomable view: positions, heights, zooms and offsets are used only within their ranges,
// and every bound stays finite, inside what the view can show.
#include "FuzzChecks.h"
#include "Orbolib/core/GuardedReader.h"
#include "Orbolib/gui/UIStateSource.h"
#include "Orbolib/gui/ViewPort.h"
#include "Orbolib/gui/Zoomed.h"
#include "Orbolib/gui/ZoomerViewPort.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
// Stands in for the host side: it hands out the same root element whatever id or index is asked
// for, so any restored view reads the fuzzed input directly. It keeps only a reference, so the
// element must outlive the holder.
class StateHolder : public juce::Component, public UIStateSource
{
public:
    explicit StateHolder (juce::XmlElement& state)
        : uiState (state)
    {
    }
    juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }
    juce::XmlElement& uiState;
};

// The content is 250 x 900 in a viewport of 300 x 200, so it overflows in height but not in width.
void restoreViewPort (juce::XmlElement& state, int orientation)
{
    // Declared before the viewport, so it is destroyed after it and remains a valid parent
    // throughout.
    StateHolder holder (state);
    holder.setSize (300, 400);

    auto* content = new juce::Component();
    content->setSize (250, 900);
    ViewPort viewport (content, orientation);
    // The id and size are set before the viewport joins the holder, because the holder is its only
    // path to the state.
    viewport.setComponentID ("list");
    viewport.setSize (300, 200);
    holder.addAndMakeVisible (viewport);
    viewport.updateLayout();

    require (viewport.getScrollPositionX() >= 0.0 && viewport.getScrollPositionX() <= 1.0 &&
                 viewport.getScrollPositionY() >= 0.0 && viewport.getScrollPositionY() <= 1.0,
             "a restored scroll position outside 0..1 was taken");
    require (viewport.getMaxHeight() >= 0 && viewport.getMaxHeight() <= ViewPort::maxRestoredHeight,
             "a restored maximum height outside its range was taken");
    require (viewport.getHeight() >= 0 && viewport.getHeight() <= ViewPort::maxRestoredHeight,
             "the viewport took a height beyond the limit");
    // The limits are the content's full size, 900 and 250, which is looser than the real overflow:
    // 900 - 200 = 700 in height at the initial size.
    require (viewport.getContent()->getY() <= 0 && viewport.getContent()->getY() >= -900 &&
                 viewport.getContent()->getX() <= 0 && viewport.getContent()->getX() >= -250,
             "the content was shifted beyond its overflow");
}

// The component base comes first in the list, so it is already constructed when Zoomed receives
// the pointer to it.
struct Drawing : juce::Component, Zoomed
{
    Drawing() : Zoomed (this, false) { setSize (400, 100); }
};

void restoreZoom (const juce::XmlElement& state, float maxX, float maxY)
{
    ZoomerViewPort view;
    view.setSize (400, 124);
    auto* drawing = new Drawing();
    drawing->setMaxXZoom (maxX);
    drawing->setMaxYZoom (maxY);
    view.setZoomed (drawing, true);
    view.setStateXml (&state);

    auto& zoomer = view.getZoomer();
    for (const float z : {zoomer.getXZoom(), zoomer.getYZoom()})
        require (std::isfinite (z) && z >= 1.0f, "a restored zoom below 1 was taken");
    // A maximum below 1 counts as no limit here, so the pair with maxX 0 skips this check.
    require (maxX < 1.0f || zoomer.getXZoom() <= maxX, "a restored zoom beyond the maximum was taken");
    // Offsets are measured in frame widths. At zoom 4 the content is four frames wide, so it
    // covers the frame only for offsets from 1 - 4 = -3 to 0; at zoom 1 only 0 is left.
    require (std::isfinite (zoomer.getXOffset()) && std::isfinite (zoomer.getYOffset()) &&
                 zoomer.getXOffset() <= 0.0f && zoomer.getXOffset() >= 1.0f - zoomer.getXZoom() &&
                 zoomer.getYOffset() <= 0.0f && zoomer.getYOffset() >= 1.0f - zoomer.getYZoom(),
             "a restored offset leaves the frame uncovered");
    require (drawing->getBounds().contains (zoomer.getLocalBounds()), "the content leaves empty space");

    // Zooming on from the restored state stays defined.
    drawing->zoomAbout (1.0f, 1.0f, true, 1.5f, 1.5f);
    require (std::isfinite (zoomer.getXOffset()) && drawing->getX() <= 0, "zooming from the state broke");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const bool initialised = []
    {
        juce::MessageManager::getInstance();
        return true;
    }();
    juce::ignoreUnused (initialised);

    auto state = readGuardedXml (data, size);
    if (state == nullptr)
        return 0;

    for (const int orientation : {ViewPort::vertical, ViewPort::horizontal})
        restoreViewPort (*state, orientation);

    // The zoom part needs a "guistate" element, either as the root or as its direct child. Other
    // documents exercise just the viewports, which accept any root tag.
    const auto* guistate = state->hasTagName ("guistate") ? state.get() : state->getChildByName ("guistate");
    if (guistate != nullptr)
        for (const auto& maxima : {std::pair<float, float> (200.0f, 1.0f), {0.0f, 3.0f}})
            restoreZoom (*guistate, maxima.first, maxima.second);

    return 0;
}
