#pragma once

#include "MarkerGUI.h"

/** The start handle of a region: its line at its left edge. */
class RegionStartMarkerGUI : public MarkerGUI
{
public:
    explicit RegionStartMarkerGUI (Marker* startMarker)
        : MarkerGUI (startMarker, 0)
    {
    }

    void paintHandle (juce::Graphics& g) override { MarkerGUI::paintHandle (g); }
    void updateBounds() override { MarkerGUI::updateBounds(); }
};
