#pragma once

#include "Orbolib/gui/ModulationSourceGUI.h"

/**
    Lays out a source row with three sliders: icon, mute and a 60-pixel name from the left, the
    delete button at the right end, and the sliders sharing what lies between (the last one takes
    the remainder of the division). The solo button is not placed.
*/
void layOutSourceRowWithSliders (ModulationSourceGUI& row, juce::Component& first, juce::Component& second,
                                 juce::Component& third);
