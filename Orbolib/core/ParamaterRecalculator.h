#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** Told after every change of a parameter, so that DSP coefficients follow; called on the setting thread. */
class ParamaterRecalculator
{
public:
    virtual void recalculate (Parameter& parameter) = 0;
    virtual ~ParamaterRecalculator() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParamaterRecalculator)
};
