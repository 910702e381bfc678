/*
 * Converts between the stored fraction and percent text: 0.255 is shown as "25.50%", and typing
 * "25.5%" or "25.5" gives 0.255.
 */
#include "PercentageParameter.h"
#include "Orbolib/core/XmlElementFunctions.h"

// The base takes the range before the default, so the arguments change order here.
PercentageParameter::PercentageParameter (const juce::String& parameterName, double def, double min,
                                          double max)
    : SimpleParameter (parameterName, min, max, def)
{
    setWheelStepCount ({}, 10.0);
    drawsFromDisplayValue = true;
}

juce::String PercentageParameter::valueToText (Parameter& parameter)
{
    return juce::String (parameter.getValue() * 100.0, 2) + "%";
}

double PercentageParameter::textToValue (Parameter&, const juce::String& text)
{
    return readStoredNumber (text.removeCharacters ("%")) * 0.01;
}
