#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Parameter;

/** Switches a parameter between two raw values; does nothing once the parameter is gone. */
class UndoableParameterChange : public juce::UndoableAction
{
public:
    /** The old value is the parameter's value now. */
    UndoableParameterChange (Parameter& parameter, double newValue);

    bool perform() override;
    bool undo() override;

private:
    bool apply (double v);

    juce::WeakReference<Parameter> parameter;
    double oldValue;
    double newValue;
};
