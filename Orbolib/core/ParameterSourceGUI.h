#pragma once

#include "ParameterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The view that lists a parameter source's parameters as rows. Until the widget kit provides
    the rows it is a plain, empty component.
*/
class ParameterSourceGUI : public juce::Component
{
public:
    explicit ParameterSourceGUI (ParameterSource&) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSourceGUI)
};
