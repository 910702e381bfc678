#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** Parses text typed for a parameter into a value. */
class ParameterTextReader
{
public:
    virtual double textToValue (Parameter& parameter, const juce::String& text) = 0;
    virtual ~ParameterTextReader() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterTextReader)
};
