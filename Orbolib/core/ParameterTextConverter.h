#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** Makes a parameter's value text; an effect that shows a value in its own units can take over. */
class ParameterTextConverter
{
public:
    /** The parameter's value with 2 decimals. */
    virtual juce::String valueToText (Parameter& parameter);

    /** The parameter's display name. */
    virtual juce::String getTextName (Parameter& parameter);

    virtual ~ParameterTextConverter() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterTextConverter)
};
