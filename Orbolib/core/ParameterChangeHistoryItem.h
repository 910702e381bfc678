#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Parameter;

/**
    One undo step of a parameter gesture, between two normalised values. It is recorded after the
    value was set, so its first perform changes nothing.
*/
class ParameterChangeHistoryItem : public juce::UndoableAction
{
public:
    ParameterChangeHistoryItem (Parameter& parameter, double oldNormalised, double newNormalised);

    bool perform() override;
    bool undo() override;

private:
    juce::WeakReference<Parameter> parameter;
    double oldNormalised;
    double newNormalised;
    bool firstPerform = true;
};
