#pragma once

#include "SimpleParameter.h"

/** A switch with the options "off" (0) and "on" (1). */
class OnOffParameter : public SimpleParameter
{
public:
    OnOffParameter (const juce::String& parameterName, bool on);

    /** True when the value is above 0; a NaN counts as on. */
    bool isOn() const { return ! (getValue() <= 0.0); }
    void setOn (bool on) { setValue (on ? 1.0 : 0.0); }
};
