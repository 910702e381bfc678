#pragma once

#include "MarkerGUI.h"

/** The end handle of a region: its line at its right edge, so the handle lies inside the region. */
class RegionEndMarkerGUI : public MarkerGUI
{
public:
    explicit RegionEndMarkerGUI (Marker* endMarker)
        : MarkerGUI (endMarker, handleWidth - 1)
    {
    }

    void paintHandle (juce::Graphics& g) override { MarkerGUI::paintHandle (g); }
    void updateBounds() override { MarkerGUI::updateBounds(); }
};
