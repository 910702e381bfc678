/*
 * Draws a region over its parent view and turns title bar drags into region moves. A drag only
 * changes the region; its change message comes back to changeListenerCallback, which lays out and
 * repaints, so edits from elsewhere take the same path. Mouse release announces the finished drag
 * and records the undo step. Region and parent are held weakly and checked before use, as either
 * may be deleted first.
 */
#include "RegionGUI.h"
#include "CopyableUndoableAction.h"
#include "Loop.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/gui/BriskoLook.h"

#include <cmath>
#include <utility>

namespace
{
// A position of 0.25 over 800 pixels gives 200. Unclamped regions can lie far outside the view, so
// the value is limited before rounding to keep it within int; a non-finite one becomes 0.
int pixelOf (double position, int extent)
{
    const auto x = position * (double) extent;
    return std::isfinite (x) ? juce::roundToInt (juce::jlimit (-1.0e6, 1.0e6, x)) : 0;
}
} // namespace

RegionGUI::RegionGUI (Region* regionToShow, juce::Component* parentView)
    : region (regionToShow)
    , parent (parentView)
    , startHandle (regionToShow != nullptr ? &regionToShow->getStartMarker() : nullptr)
    , endHandle (regionToShow != nullptr ? &regionToShow->getEndMarker() : nullptr)
{
    if (regionToShow != nullptr)
    {
        setEnabled (regionToShow->isEnabled());
        regionToShow->addChangeListener (this);
    }

    // The handles become children of the parent view, not of this component, so they need their
    // own visibility, placement and removal. They start hidden until showHandles runs.
    for (auto* handle : {static_cast<MarkerGUI*> (&startHandle), static_cast<MarkerGUI*> (&endHandle)})
    {
        handle->setAlwaysOnTop (true);

        if (parentView != nullptr)
            parentView->addChildComponent (handle);
    }

    showHandles();
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor);
    // The fill in paint depends on the mouse button, so a press and a release must each trigger a
    // repaint.
    setRepaintsOnMouseActivity (true);
}

RegionGUI::~RegionGUI()
{
    // The handles are members and end with this object, so the parent must let go of them first.
    if (auto* p = parent.getComponent())
    {
        p->removeChildComponent (&startHandle);
        p->removeChildComponent (&endHandle);
    }

    if (auto* r = region.get())
        r->removeChangeListener (this);
}

void RegionGUI::showHandles()
{
    startHandle.setVisible (isEnabled());
    endHandle.setVisible (isEnabled());
}

void RegionGUI::setFirstRow (bool isFirst)
{
    if (std::exchange (firstRow, isFirst) != isFirst)
        repaint();
}

// Guards the mouse handlers; mouseDrag divides by the parent's width.
bool RegionGUI::parentHasArea() const
{
    auto* p = parent.getComponent();
    return p != nullptr && p->getWidth() > 0 && p->getHeight() > 0;
}

void RegionGUI::layout()
{
    auto* r = region.get();
    auto* p = parent.getComponent();

    if (r == nullptr || p == nullptr)
        return;

    const auto x = pixelOf (r->getStart(), p->getWidth());
    // An unclamped range may have its end before its start; such a region gets zero width.
    const auto w = juce::jmax (0, pixelOf (r->getLength(), p->getWidth()));
    setBounds (x, getY(), w, p->getHeight());
    startHandle.updateBounds();
    endHandle.updateBounds();
}

void RegionGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* r = region.get();

    if (r == nullptr)
        return;

    // A highlight of 1 starts the fill at 0.5, and the timer takes off 0.05 every 30 ms, so it
    // fades in about 0.3 seconds. With a highlight of 0, a timer still running stops itself at its
    // next tick.
    fillBrightness = r->getHighlight() * 0.5f;

    if (fillBrightness > 0.0f)
        startTimer (30);

    layout();
    setComponentID (r->getName());
    setEnabled (r->isEnabled());
    repaint();
}

void RegionGUI::timerCallback()
{
    fillBrightness -= 0.05f;

    if (fillBrightness <= 0.0f)
    {
        fillBrightness = 0.0f;
        stopTimer();
    }

    repaint();
}

bool RegionGUI::hitTest (int, int y)
{
    // Only the title bar takes the mouse; presses below it reach what lies under the region.
    const auto barY = getTitleBarY();
    return y >= barY && y < barY + titleBarHeight;
}

void RegionGUI::enablementChanged()
{
    showHandles();
    repaint();
}

void RegionGUI::paint (juce::Graphics& g)
{
    auto* r = region.get();

    if (r == nullptr)
        return;

    const auto& look = *BriskoLook::getInstance();
    const auto w = getWidth();

    if (isMouseButtonDown() && isEnabled())
        g.setColour (juce::Colours::black.withAlpha (0.05f));
    else
        g.setColour (look.accentColour.withAlpha (juce::jlimit (0.0f, 1.0f, fillBrightness)));

    g.fillAll();

    const auto barY = getTitleBarY();
    g.setColour (isEnabled() ? look.accentColour : look.accentColour.withAlpha (0.5f));
    g.fillRect (0, barY, w, titleBarHeight);

    // The name is centred between the two handles' widths, so it is left out when the region is
    // too narrow to hold more than the handles.
    const auto textWidth = w - endHandle.getWidth() - startHandle.getWidth();

    if (textWidth > 0 && r->getName().isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.drawText (r->getName(), startHandle.getWidth(), barY, textWidth, titleBarHeight,
                    juce::Justification::centred, true);
    }

    if (auto* loop = r->getLoop(); loop != nullptr && ! loop->getLoopListeners().isEmpty())
    {
        g.setColour (look.accentColour);
        loop->getLoopListeners().getFirst()->paintRegion (r, g, getBounds());
    }
}

void RegionGUI::mouseDown (const juce::MouseEvent&)
{
    auto* r = region.get();

    if (r == nullptr || ! isEnabled() || ! parentHasArea())
        return;

    grabKeyboardFocus();
    toFront (false);
    // Both the drag and the undo step are measured from this value.
    startAtMouseDown = r->getStart();
}

void RegionGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* r = region.get();

    if (r == nullptr || ! isEnabled() || ! e.mods.isLeftButtonDown() || ! parentHasArea())
        return;

    // Counted from the press and not from the last event, so rounding does not add up and a region
    // stopped at a limit follows the pointer back. From 0.2, a drag of 100 pixels over 800 asks
    // for 0.325.
    r->moveTo (startAtMouseDown + (float) e.getDistanceFromDragStartX() / (float) parent->getWidth());
}

void RegionGUI::mouseUp (const juce::MouseEvent& e)
{
    // Weak, because listeners of the message below may delete the region; it is tested again
    // before the undo step.
    juce::WeakReference<Region> r = region.get();

    if (r == nullptr || ! parentHasArea())
        return;

    if (e.getDistanceFromDragStartX() != 0)
        r->sendClassMessage (1);

    if (r == nullptr || ! isEnabled())
        return;

    if (auto* history = findHistory (this))
    {
        // Rebuilds the state before the drag. moveTo keeps the length, so the present one serves,
        // and the name is set because copyFrom takes it along with the range. This region has no
        // owner, so no minimum length alters the values.
        Region before;
        before.setName (r->getName());
        before.setRange (false, startAtMouseDown, r->getLength());
        beginTransactionOn (*history, "region change");
        history->perform (new CopyableUndoableAction<Region> (*r, before, *r));
    }
}
