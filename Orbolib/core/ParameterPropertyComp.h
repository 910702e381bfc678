#pragma once

#include "Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One property-panel row of a parameter, named by the parameter's display name. It shows no
    editor of its own until the widget kit provides the parameter slider.
*/
class ParameterPropertyComp : public juce::PropertyComponent
{
public:
    explicit ParameterPropertyComp (Parameter& parameter);

    /** Null once the parameter is gone. */
    Parameter* getParameter() const { return parameter.get(); }

    void refresh() override {}

private:
    juce::WeakReference<Parameter> parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPropertyComp)
};
