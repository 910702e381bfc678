#include "RatioParameter.h"
#include "Orbolib/core/XmlElementFunctions.h"

RatioParameter::RatioParameter (const juce::String& parameterName, double def)
    : SimpleParameter (parameterName, 0.0, 1.0, def)
{
    setWheelStepCount ({}, 10.0);
}

juce::String RatioParameter::valueToText (Parameter& parameter)
{
    return juce::String (1.0 / (1.0 - parameter.getValue()), 2) + ":1";
}

double RatioParameter::textToValue (Parameter&, const juce::String& text)
{
    const auto ratio = text.containsIgnoreCase (":") ? text.upToFirstOccurrenceOf (":", false, true) : text;
    return 1.0 - 1.0 / readStoredNumber (ratio);
}
