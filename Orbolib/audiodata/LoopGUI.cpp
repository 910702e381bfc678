/*
 * Shows a loop by mirroring its lists: a change message from the loop discards the child views and
 * builds new ones. Mouse events reach it only through the children it listens to. A right-button
 * drag is collected over mouseDown and mouseDrag, drawn as an outline over the children, and
 * turned into a normalised range on mouseUp.
 */
#include "LoopGUI.h"
#include "Marker.h"
#include "Region.h"

#include <cstdlib>
#include <utility>

LoopGUI::LoopGUI (Loop* loopToShow)
    : loop (loopToShow)
{
    setInterceptsMouseClicks (false, true);

    if (loopToShow != nullptr)
        loopToShow->addChangeListener (this);

    // Within a constructor the virtual call runs this class's own version, not an override.
    rebuild();
}

LoopGUI::~LoopGUI()
{
    if (auto* l = loop.get())
        l->removeChangeListener (this);

    // The region views were given a pointer to this object, so they go while it is still whole.
    clearViews();
}

void LoopGUI::clearViews()
{
    // OwnedArray deletes from the last to the first.
    markerHandles.clear();
    regionViews.clear();
}

void LoopGUI::rebuild()
{
    // The handle of a running drag may go with the old views, and its mouse-up with it.
    if (std::exchange (dragging, false))
        repaint();

    clearViews();
    auto* l = loop.get();

    if (l == nullptr)
        return;

    for (auto* marker : l->getMarkers())
    {
        auto* handle = markerHandles.add (new MarkerGUI (marker));
        addAndMakeVisible (handle);
        // addAndMakeVisible has just shown the handle, so a hidden marker must be hidden again
        // after it.
        handle->setVisible (marker->isVisible());
        handle->addMouseListener (this, true);
    }

    for (auto* region : l->getRegions())
    {
        auto* view = regionViews.add (new RegionGUI (region, this));
        addAndMakeVisible (view);
        view->addMouseListener (this, false);
    }

    // The component's own size has not changed, so nothing else would lay out the new region
    // views.
    resized();
}

void LoopGUI::resized()
{
    for (int i = markerHandles.size(); --i >= 0;)
        markerHandles.getUnchecked (i)->updateBounds();

    for (int i = regionViews.size(); --i >= 0;)
    {
        auto* view = regionViews.getUnchecked (i);
        view->setFirstRow (i == 0);
        view->layout();
    }
}

void LoopGUI::rangeSelected (double start, double end)
{
    if (auto* l = loop.get())
        l->notifyRangeSelected (this, start, end);
}

void LoopGUI::paintOverChildren (juce::Graphics& g)
{
    if (! dragging)
        return;

    // A drag to the left has a negative distance: from 100 by -30 the outline starts at 70 and is
    // 30 wide.
    const auto left = juce::jmin (dragStartX, dragStartX + dragDistance);
    g.setColour (juce::Colours::white);
    g.drawRect (left, 0, std::abs (dragDistance), getHeight(), 1);
}

// The events come from the children in their coordinates; starts and ends are measured in ours.
void LoopGUI::mouseDown (const juce::MouseEvent& e)
{
    if (! hasArea() || ! e.mods.isRightButtonDown())
        return;

    dragStartX = e.getEventRelativeTo (this).getMouseDownX();
    dragDistance = 0;
}

void LoopGUI::mouseDrag (const juce::MouseEvent& e)
{
    if (! hasArea() || ! e.mods.isRightButtonDown())
        return;

    // Set here and not in mouseDown, so a right click without movement selects no range.
    dragging = true;
    dragDistance = e.getEventRelativeTo (this).getDistanceFromDragStartX();
    repaint();
}

void LoopGUI::mouseUp (const juce::MouseEvent&)
{
    // A drag that ends where it began also leaves the dragging state, so no outline stays behind.
    if (! std::exchange (dragging, false))
        return;

    repaint();

    if (dragDistance == 0 || ! hasArea())
        return;

    auto startX = dragStartX;
    auto distance = dragDistance;

    // Turns a leftward drag round. At width 400, a start of 300 with distance -100 becomes 200
    // with 100, which gives the range 0.5 to 0.75.
    if (distance < 0)
    {
        startX += distance;
        distance = -distance;
    }

    const auto width = (float) getWidth();
    const auto start = juce::jmax (0.0f, (float) startX / width);
    const auto end = juce::jmin ((float) (startX + distance) / width, 1.0f);
    rangeSelected (start, end);
}

void LoopGUI::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* l = loop.get();

    if (l == nullptr || ! hasArea())
        return;

    // Not limited to 0..1; the area check above keeps the width from being zero.
    l->notifyPositionDoubleClicked (this, (double) e.getEventRelativeTo (this).x / (double) getWidth());
}
