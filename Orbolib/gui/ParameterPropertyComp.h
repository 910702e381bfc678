#pragma once

#include "ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One property-panel row of a parameter: named by its display name, 20 pixels high, with a
    slider that follows the parameter by itself. */
class ParameterPropertyComp : public juce::PropertyComponent
{
public:
    explicit ParameterPropertyComp (Parameter& parameter);

    /** Null once the parameter is gone. */
    Parameter* getParameter() const { return slider.getMainParameter(); }

    ParameterSlider& getSlider() { return slider; }

    void refresh() override {}

private:
    ParameterSlider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPropertyComp)
};
