#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A group of parameter editors; no component is one, so the default group answers. */
class ParameterGroup
{
public:
    virtual ~ParameterGroup() = default;
    virtual bool isGrouped() const { return false; }
};

/** The first parameter group above the component, or the process-wide default group. */
ParameterGroup& findParameterGroup (const juce::Component* component);
