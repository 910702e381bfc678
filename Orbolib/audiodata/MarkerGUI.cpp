/*
 * Draws a marker as a handle and turns mouse movement into positions. The position at mouse down
 * is kept for the whole gesture: drags are measured from it, and mouse up uses it as the undo
 * step's earlier state. The handle does not move itself while dragged; the marker's change message
 * calls updateBounds.
 */
#include "MarkerGUI.h"
#include "CopyableUndoableAction.h"
#include "Loop.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

#include <cmath>

namespace
{
// Restored positions may lie far outside 0..1; the pixel must still fit an int.
int pixelOf (double position, int extent)
{
    const auto x = position * (double) extent;
    return std::isfinite (x) ? juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, x)) : 0;
}
} // namespace

MarkerGUI::MarkerGUI (Marker* markerToShow, int handleOffsetInPixels)
    : handleOffset (handleOffsetInPixels)
    , marker (markerToShow)
{
    if (markerToShow != nullptr)
    {
        markerToShow->addChangeListener (this);
        setVisible (markerToShow->isVisible());
    }

    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setRepaintsOnMouseActivity (true);
}

MarkerGUI::~MarkerGUI()
{
    if (auto* m = marker.get())
        m->removeChangeListener (this);
}

void MarkerGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* m = marker.get();

    if (m == nullptr)
        return;

    setVisible (m->isVisible());
    updateBounds();
    setComponentID (m->getName());
}

bool MarkerGUI::parentHasArea() const
{
    auto* parent = getParentComponent();
    return parent != nullptr && parent->getWidth() > 0 && parent->getHeight() > 0;
}

void MarkerGUI::updateBounds()
{
    auto* m = marker.get();
    auto* parent = getParentComponent();

    if (m == nullptr || parent == nullptr)
        return;

    // Position 1 falls on the parent's last pixel column, hence the width less one. In a parent
    // 401 wide, 0.25 gives 100, and the offset is taken off so that the drawn line, not the
    // handle's edge, stands there.
    const auto x = pixelOf (m->getPosition(), parent->getWidth() - 1) - handleOffset;
    setBounds (x, getY(), handleWidth, parent->getHeight());
}

void MarkerGUI::paintHandle (juce::Graphics& g)
{
    auto* m = marker.get();

    if (m == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    const auto w = getWidth(), h = getHeight();

    if (isMouseButtonDown())
    {
        g.setColour (look.accentColour.withAlpha (0.05f));
        g.fillAll();
    }

    g.setColour (look.accentColour);
    g.drawVerticalLine (handleOffset, 0.0f, (float) h);
    // A square grip at the bottom, as high as the handle is wide; the name is drawn over the
    // lowest 10 pixels.
    g.fillRect (0, h - w, w, w);

    BriskoLook::drawFittedText (g, m->getName(), juce::Rectangle<float> (0.0f, (float) (h - 10), (float) w, 10.0f),
                                juce::Justification::centred);
}

void MarkerGUI::handleMouseDown (const juce::MouseEvent&)
{
    auto* m = marker.get();

    if (m == nullptr || ! parentHasArea())
        return;

    toFront (false);
    positionAtMouseDown = (float) m->getPosition();
}

void MarkerGUI::handleMouseDrag (const juce::MouseEvent& e)
{
    auto* m = marker.get();

    if (m == nullptr || ! parentHasArea())
        return;

    // Read from each event and set before the move, because setPosition consults the flag.
    m->setSnap (e.mods.isRightButtonDown());
    const auto distance = (float) e.getDistanceFromDragStartX() / (float) getParentWidth();
    // Added to the mouse-down position, not the current one, so snapping and clamping do not build
    // up over a drag. From 0.25, 50 pixels in a parent 400 wide give 0.375.
    m->setPosition (true, positionAtMouseDown + distance);
}

void MarkerGUI::handleMouseUp (const juce::MouseEvent& e)
{
    // Held weakly because listeners run below and may delete the marker; it is tested again after
    // each round of calls.
    juce::WeakReference<Marker> m = marker.get();

    if (m == nullptr || ! parentHasArea())
        return;

    if (auto* loop = m->getLoop())
    {
        // A listener may leave the loop while it is told, so each index is checked again.
        juce::WeakReference<Loop> alive (loop);

        for (int i = loop->getLoopListeners().size(); --i >= 0 && alive != nullptr && m != nullptr;)
            if (i < alive->getLoopListeners().size())
                alive->getLoopListeners().getUnchecked (i)->markerDragEnded (m, e);
    }

    if (m == nullptr)
        return;

    m->sendClassMessage (1);

    if (m == nullptr || ! m->isUndoable())
        return;

    if (auto* history = findHistory (this))
    {
        // This temporary has no part and no loop, so its position is not snapped and its
        // destructor touches no list.
        Marker before;
        before.setPosition (true, positionAtMouseDown);
        beginTransactionOn (*history, "marker change");
        history->perform (new CopyableUndoableAction<Marker> (*m, before, *m));
    }
}
