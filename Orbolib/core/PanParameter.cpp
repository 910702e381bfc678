#include "PanParameter.h"

PanParameter::PanParameter (const juce::String& parameterName)
    : SimpleParameter (parameterName, -1.0, 1.0, 0.0)
{
    setIconName ("pan");
    // A full sweep from one side to the other needs a depth of 2.
    setDepthRange (-2.0f, 2.0f, 1.0f);
    drawsFromDisplayValue = true;
}
