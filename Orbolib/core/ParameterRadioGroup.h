#pragma once

#include "ParameterListener.h"
#include "SimpleParameter.h"

#include <juce_core/juce_core.h>

/**
    Makes a set of on/off parameters exclusive while command (and not shift) is held: switching
    one member on switches the others off, switching it off switches them on. Members are held
    weakly, so a deleted one is skipped. A change made off the message thread (host automation)
    is left alone: the keys held are not known there and the others are not set from it.
*/
class ParameterRadioGroup : public ParameterListener
{
public:
    ParameterRadioGroup() = default;

    /** Stops listening to each member that still exists. */
    ~ParameterRadioGroup() override;

    /** Appends the parameter once and listens to it. Message thread. */
    void add (SimpleParameter* parameter);

    /** The live members, in the order added. */
    juce::Array<SimpleParameter*> getMembers() const;

    void parameterChanged (Parameter& changed, juce::UndoManager* undoManager) override;

private:
    juce::Array<juce::WeakReference<Parameter>> members;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRadioGroup)
};
