#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An object that creates its own editor component. */
class UISource : public virtual juce::ChangeBroadcaster
{
public:
    ~UISource() override = default;

    /** A new editor owned by the caller, or null. */
    virtual juce::Component* createUI() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (UISource)
};
