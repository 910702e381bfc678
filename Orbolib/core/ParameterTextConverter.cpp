/*
 * Gives the default texts, both read from the parameter at the moment of the call: 0.5 becomes
 * "0.50".
 */
#include "ParameterTextConverter.h"
#include "Parameter.h"

juce::String ParameterTextConverter::valueToText (Parameter& parameter)
{
    return juce::String (parameter.getValue(), 2);
}

juce::String ParameterTextConverter::getTextName (Parameter& parameter)
{
    return parameter.getDisplayName();
}
