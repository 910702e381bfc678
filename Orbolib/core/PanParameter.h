#pragma once

#include "SimpleParameter.h"

/** A position from −1 (one side) to 1 (the other), centred at 0. */
class PanParameter : public SimpleParameter
{
public:
    explicit PanParameter (const juce::String& parameterName);
};
