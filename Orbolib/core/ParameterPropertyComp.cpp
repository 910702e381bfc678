/*
 * Builds a row of preferred height 20 that may outlive its parameter.
 */
#include "ParameterPropertyComp.h"

ParameterPropertyComp::ParameterPropertyComp (Parameter& p)
    : juce::PropertyComponent (p.getDisplayName(), 20)
    , parameter (&p)
{
    setComponentID (p.getLabel());
}
