/*
 * Builds a parameter from 0 to 1 whose two options supply its state names.
 */
#include "OnOffParameter.h"

OnOffParameter::OnOffParameter (const juce::String& parameterName, bool on)
    : SimpleParameter (parameterName, 0.0, 1.0, on ? 1.0 : 0.0)
{
    addOption (new ParameterOption ("off", juce::String(), 0.0));
    addOption (new ParameterOption ("on", juce::String(), 1.0));
}
