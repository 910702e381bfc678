#pragma once

namespace juce
{
class UndoManager;
}

class Parameter;

/** Told synchronously, on the setting thread, after every change of a parameter. */
class ParameterListener
{
public:
    virtual ~ParameterListener() = default;
    virtual void parameterChanged (Parameter& parameter, juce::UndoManager* undoManager) = 0;
};
