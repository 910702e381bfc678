/*
 * Holds the zoom state and shows one Zoomed at a time. The two objects point at each other, and
 * setZoomed and detach change both pointers together. The state belongs to the frame, so it stays
 * when the shown object is replaced, and the next one is sized from it.
 */
#include "Zoomer.h"

#include "Zoomed.h"

#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

Zoomer::Zoomer() = default;

Zoomer::~Zoomer()
{
    setZoomed (nullptr, false);
}

// Reached from the Zoomed destructor and when another zoomer takes the object over. It drops
// ownership without deleting, since the object is either being destroyed already or moving on.
void Zoomer::detach (Zoomed& gone)
{
    if (zoomed != &gone)
        return;

    if (auto* c = gone.getContent(); c != nullptr && c->getParentComponent() == this)
        removeChildComponent (c);

    gone.zoomer = nullptr;
    zoomed = nullptr;
    ownsZoomed = false;
    sendClassMessage (0);
    sendChangeMessage();
}

void Zoomer::setZoomed (Zoomed* newZoomed, bool owns)
{
    if (newZoomed != zoomed && zoomed != nullptr)
    {
        auto* old = zoomed;
        const bool deleteOld = ownsZoomed;
        if (auto* c = old->getContent(); c != nullptr && c->getParentComponent() == this)
            removeChildComponent (c);
        // Both links are cut before the delete, so the destructor finds no zoomer and does not
        // call detach.
        old->zoomer = nullptr;
        zoomed = nullptr;
        ownsZoomed = false;
        if (deleteOld)
            delete old;
    }

    if (newZoomed == nullptr)
    {
        sendClassMessage (0);
        return;
    }

    if (newZoomed->zoomer != nullptr && newZoomed->zoomer != this)
        newZoomed->zoomer->detach (*newZoomed);

    zoomed = newZoomed;
    ownsZoomed = owns;
    if (auto* c = newZoomed->getContent())
        addAndMakeVisible (c);
    // Must come before updateSize, which returns early without a zoomer and reads the zoom through
    // it.
    newZoomed->zoomer = this;
    newZoomed->updateSize();
    sendClassMessage (0);
    sendChangeMessage();
}

void Zoomer::zoomAbout (float x, float y, float xFactor, float yFactor)
{
    if (zoomed != nullptr)
        zoomed->zoomAbout (x, y, true, xFactor, yFactor);
}

std::unique_ptr<juce::XmlElement> Zoomer::getStateXml() const
{
    auto state = std::make_unique<juce::XmlElement> ("guistate");
    state->setAttribute ("xzoom", xZoom);
    state->setAttribute ("yzoom", yZoom);
    state->setAttribute ("xoff", xOffset);
    state->setAttribute ("yoff", yOffset);
    return state;
}

void Zoomer::setStateXml (const juce::XmlElement* state)
{
    if (state == nullptr)
        return;

    const auto read = [state] (const char* name, double fallback)
    {
        const double v = readStoredNumber (*state, name, fallback);
        return std::isfinite (v) ? v : fallback;
    };

    // A zoom below 1 divides by 0 when zooming, huge offsets overflow the content's bounds.
    const auto zoom = [] (double z, float maximum)
    {
        // Without a managed maximum, 1e6 still bounds what a stored state can ask for.
        const double top = maximum >= 1.0f ? (double)maximum : 1e6;
        return (float)juce::jlimit (1.0, top, z);
    };
    const float maxX = zoomed != nullptr ? zoomed->getMaxXZoom() : 0.0f;
    const float maxY = zoomed != nullptr ? zoomed->getMaxYZoom() : 0.0f;

    xZoom = zoom (read ("xzoom", 1.0), maxX);
    yZoom = zoom (read ("yzoom", 1.0), maxY);
    // Zoom 3 allows offsets from -2 to 0: at -2 the content's far edge meets the frame's. Zoom 1
    // leaves only 0. The zooms must therefore be read first.
    xOffset = (float)juce::jlimit (1.0 - xZoom, 0.0, read ("xoff", 0.0));
    yOffset = (float)juce::jlimit (1.0 - yZoom, 0.0, read ("yoff", 0.0));

    if (zoomed != nullptr)
    {
        zoomed->xZoom = xZoom;
        zoomed->yZoom = yZoom;
        zoomed->xOffset = xOffset;
        zoomed->yOffset = yOffset;

        // A frame without a size cannot place anything yet; resized() does the sizing once it has
        // one.
        if (getWidth() > 0 && getHeight() > 0)
        {
            zoomed->updateSize();
            sendClassMessage (0);
        }
    }
}

void Zoomer::resized()
{
    if (zoomed != nullptr)
        zoomed->updateSize();
    repaint();
}
