/*
 * Builds a property row around one parameter slider; the row, not the slider, carries the
 * parameter's label as component ID.
 */
#include "ParameterPropertyComp.h"

ParameterPropertyComp::ParameterPropertyComp (Parameter& p)
    : juce::PropertyComponent (p.getDisplayName(), 20)
    , slider (1, &p, p.getDisplayName(), true)
{
    slider.setComponentID ({});
    addAndMakeVisible (slider);
    setComponentID (p.getLabel());
}
