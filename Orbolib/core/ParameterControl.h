#pragma once

#include "EditLocker.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Parameter;

/**
    A control that drives one or more parameters together, as the parameter's popup menu sees it:
    the widget kit's slider implements it, so the model never includes a widget header.
    Message thread only.
*/
class ParameterControl
{
public:
    virtual ~ParameterControl() = default;

    /** Every controlled parameter, last to first, remembers its normalised start. */
    virtual void rememberStartAll() = 0;

    /** Sets the value on every controlled parameter, each under the processing lock of the control. */
    virtual void setAllValues (double value) = 0;

    /** One undo step per controlled parameter in the control's history, first to last. */
    virtual void addUndoStepAll() = 0;

    /** The live controlled parameters, in insertion order. */
    virtual juce::Array<Parameter*> getControlledParameters() const = 0;

    virtual int getModulationTargetIndex() const = 0;

    /** Shows the menu synchronously at the control and answers the chosen id (0 for none). */
    virtual int runPopupMenu (juce::PopupMenu& menu) = 0;

    /** What the control's edits of the parameter run under (empty: the lock found from the control). */
    virtual EditLocker getEditLockerFor (Parameter&) { return {}; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterControl)
};
