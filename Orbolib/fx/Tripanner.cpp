/*
 * Keeps a point on a round pad and turns its distances from three vertices into gains. The
 * constructor, callers and readXml all go through setPosition, so the gains always belong to the
 * stored point, and only the coordinates need saving.
 */
#include "Tripanner.h"
#include "Orbolib/core/XmlElementFunctions.h"

#include <cmath>

Tripanner::Tripanner()
    : XmlAble ("tripanner")
{
    setPosition ({0.5f, 0.5f});
}

Tripanner::~Tripanner() = default;

void Tripanner::setPosition (juce::Point<float> p)
{
    juce::Path pad;
    pad.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);

    // A point outside the ellipse moves to the nearest point of its outline instead of being
    // refused.
    if (pad.contains (p, 1.0f))
    {
        x = p.x;
        y = p.y;
    }
    else
    {
        juce::Point<float> nearest;
        pad.getNearestPoint (p, nearest, juce::AffineTransform(), 0.6f);
        x = nearest.x;
        y = nearest.y;
    }

    // 1 / the triangle's side.
    constexpr float k = 1.1547005f;
    // At the centre each distance is 0.5, so k * d is about 0.577: wA becomes about 0.65, wB and
    // wC about 0.49.
    const float dA = std::hypot (x - vertexAX, y - vertexAY);
    const float dB = std::hypot (x - vertexBX, y - vertexBY);
    const float dC = std::hypot (x - vertexCX, y - vertexCY);

    // Beyond one side length the argument turns negative, and the gain is 0 instead of the NaN a
    // square root would give.
    const auto fallOff = [] (float v) { return v > 0.0f ? std::sqrt (v) : 0.0f; };
    wA.store (fallOff (1.0f - k * dA), std::memory_order_relaxed);
    wB.store (fallOff ((float)(1.0 - std::sqrt ((double)(k * dB)))), std::memory_order_relaxed);
    wC.store (fallOff ((float)(1.0 - std::sqrt ((double)(k * dC)))), std::memory_order_relaxed);

    sendChangeMessage();
}

void Tripanner::readXml (const juce::XmlElement* element, int, juce::UndoManager*)
{
    if (element == nullptr)
        return;

    // Non-finite coordinates are ignored; a far point is brought nearer along the same direction
    // from the centre before it becomes single precision.
    double nx = readStoredNumber (*element, "x", x);
    double ny = readStoredNumber (*element, "y", y);
    if (!std::isfinite (nx))
        nx = x;
    if (!std::isfinite (ny))
        ny = y;

    const double distance = std::hypot (nx - 0.5, ny - 0.5);
    if (distance > 4.0)
    {
        // For example (10.5, 0.5) lies 10 from the centre and becomes (4.5, 0.5), which
        // setPosition then brings to the rim.
        nx = 0.5 + (nx - 0.5) * 4.0 / distance;
        ny = 0.5 + (ny - 0.5) * 4.0 / distance;
    }

    setPosition ({(float)nx, (float)ny});
}

void Tripanner::writeXml (juce::XmlElement* element, int)
{
    if (element == nullptr)
        return;

    element->setAttribute ("x", (double)x);
    element->setAttribute ("y", (double)y);
}
