/*
 * Holds a position as a fraction of its part's length, and funnels moves through setPosition,
 * which snaps, clamps, stores and then notifies. Part and loop are weak references, so either may
 * go before the marker does.
 */
#include "Marker.h"
#include "Loop.h"

#include <cmath>

Marker::Marker (const juce::String& markerName)
    : Marker (nullptr, markerName)
{
}

Marker::Marker (Part* ownerPart, const juce::String& markerName)
    : SimpleParameter (markerName, 0.0, 1.0, 0.0)
    , owner (ownerPart)
{
    clamp = false;
}

Marker::~Marker()
{
    // Passes false because the marker is already being destroyed; the loop must only drop its
    // entry.
    if (auto* l = loop.get())
        l->removeMarker (this, false);
}

bool Marker::setPosition (bool shouldClamp, double p)
{
    if (! std::isfinite (p))
        return false;

    if (auto* part = owner.get(); snap && part != nullptr)
    {
        // An owner without length, or a rule that finds nothing, leaves the position as asked.
        const auto length = part->getLength();

        if (std::isfinite (length) && length > 0.0)
        {
            // Snapping works in the part's units: with length 8, a position of 0.3 asks for 2.4,
            // and an answer of 2 becomes 0.25.
            const auto snapped = part->snap (length * p);

            if (snapped != Part::noSnap && std::isfinite (snapped))
                p = snapped / length;
        }
    }

    if (shouldClamp)
        p = p < getMinimum() ? getMinimum() : juce::jmin (p, getMaximum());

    // Compared after snapping and clamping, so a drag within one snap step sends nothing.
    if (p == getPosition())
        return false;

    setValue (p);
    sendClassMessage (0);
    sendChangeMessage();
    return true;
}

double Marker::getAbsolutePosition() const
{
    if (auto* part = owner.get())
        return getPosition() * part->getLength();

    return getPosition();
}

void Marker::setLoop (Loop* newLoop)
{
    loop = newLoop;
}

Loop* Marker::getLoop() const
{
    return loop.get();
}

void Marker::copyFrom (const Marker& other)
{
    setPosition (true, other.getPosition());
}
