/*
 * Supplies the shared pieces of the time line view tests: a sequence of fixed length, a desktop
 * window with its own history, a listener that records what it is told, and helpers that look for
 * white pixels in a rendered image. A test builds the panel or a view, sends it gestures or paints
 * it, and then reads the public fields or counts pixels. Nothing is reset between steps, so the
 * counters and lists grow as long as the object lives.
 */
#pragma once

#include "Orbolib/audiodata/Loop.h"
#include "Orbolib/audiodata/LoopListener.h"
#include "Orbolib/audiodata/Sequence.h"
#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include <vector>

namespace timeLineViews
{
struct Beats : public Sequence
{
    explicit Beats (double l)
        : length (l)
    {
    }

    double getLength() const override { return length; }
    // Public and not const, so that a test can change it under a living view; a change message
    // then has to be sent by hand.
    double length;
};

/** A window on the Xvfb desktop that leads its children to a history of its own. */
struct DesktopPanel : public juce::Component, public HistorySource
{
    explicit DesktopPanel (int w = 600, int h = 200)
    {
        // The bounds are set before the window is put on the desktop and shown.
        setBounds (40, 40, w, h);
        addToDesktop (0);
        setVisible (true);
    }

    // Takes the window down while the component is still complete, before the history and the
    // other members are destroyed.
    ~DesktopPanel() override { removeFromDesktop(); }

    OrboHistory* getHistory() override { return &history; }

    void mouseDown (const juce::MouseEvent&) override { ++pressesReceived; }

    OrboHistory history;
    // Counts the presses that arrive at the panel itself.
    int pressesReceived = 0;
};

/** Records what a loop tells its listeners, with an id that shows the order of the calls. */
struct LoopLog : public LoopListener
{
    explicit LoopLog (std::vector<int>* callOrder = nullptr, int listenerId = 0)
        : order (callOrder)
        , id (listenerId)
    {
    }

    void rangeSelected (LoopGUI*, double s, double e) override { ranges.push_back ({s, e}); }
    void positionDoubleClicked (LoopGUI*, double p) override { positions.push_back (p); }
    void markerDragEnded (Marker*, const juce::MouseEvent&) override
    {
        ++dragsEnded;
        // Without a shared vector the call is just counted. Several logs given the same vector and
        // different ids reveal which was called first.
        if (order != nullptr)
            order->push_back (id);
    }

    void paintRegion (Region* region, juce::Graphics&, juce::Rectangle<int> bounds) override
    {
        // The two vectors grow together, so the same index gives a region and the bounds it was
        // painted in.
        paintedRegions.push_back (region);
        paintedBounds.push_back (bounds);
    }

    std::vector<Region*> paintedRegions;
    std::vector<juce::Rectangle<int>> paintedBounds;
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> positions;
    int dragsEnded = 0;
    // Not owned; the vector has to outlive the log.
    std::vector<int>* order;
    int id;
};

// The limits leave room for slightly blended edges: a channel of 231 still counts, 230 does not.
inline bool isWhite (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230;
}

inline int countWhite (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    // Clipping first keeps each pixel read inside the image, and an area wholly outside gives 0.
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            if (isWhite (image.getPixelAt (x, y)))
                ++n;
    return n;
}
} // namespace timeLineViews
