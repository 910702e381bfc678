#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class LoopGUI;
class Marker;
class Region;

/** Told about gestures on a loop's view; positions are normalised to the loop (0 start, 1 end). */
class LoopListener
{
public:
    virtual void rangeSelected (LoopGUI* view, double start, double end)
    {
        (void) view, (void) start, (void) end;
    }
    virtual void positionDoubleClicked (LoopGUI* view, double position) = 0;
    virtual void markerDragEnded (Marker* marker, const juce::MouseEvent& event)
    {
        (void) marker, (void) event;
    }

    virtual void paintRegion (Region* region, juce::Graphics& g, juce::Rectangle<int> bounds)
    {
        (void) region, (void) g, (void) bounds;
    }

    virtual ~LoopListener() = default;
};
