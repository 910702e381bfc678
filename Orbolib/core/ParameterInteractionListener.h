#pragma once

namespace juce
{
class MouseEvent;
}

class Parameter;

/** Told when a slider of a parameter is pressed and released. */
class ParameterInteractionListener
{
public:
    virtual ~ParameterInteractionListener() = default;
    virtual void interactionStarted (Parameter&, const juce::MouseEvent&) {}
    virtual void interactionEnded (Parameter&, const juce::MouseEvent&) {}
};
