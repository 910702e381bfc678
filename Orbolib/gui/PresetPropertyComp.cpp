/*
 * Builds the bar from the same list that gives the row its title.
 */
#include "PresetPropertyComp.h"

#include "Orbolib/core/PresetListBase.h"

PresetPropertyComp::PresetPropertyComp (PresetListBase& list)
    : juce::PropertyComponent (list.getType(), 25)
    , bar (list)
{
    addAndMakeVisible (bar);
}
