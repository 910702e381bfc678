#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Finds the component it controls by component ID and keeps it while it lives. */
class UIController
{
public:
    explicit UIController (const juce::String& controlledID);
    virtual ~UIController() = default;

    /** The controlled component: the cached one while it lives, else the first match of a
        depth-first search from the top-level component of the given one (each component before
        its children, children from last to first); null when there is none. */
    juce::Component* findControlled (const juce::Component& from);

    const juce::String& getControlledID() const { return controlledID; }

private:
    static juce::Component* search (juce::Component& c, const juce::String& id);

    juce::String controlledID;
    juce::Component::SafePointer<juce::Component> cached;
};

/** Shows the controlled component while its button is on (off when inverted). */
class UIControllerButtonListener : public juce::Button::Listener, public UIController
{
public:
    UIControllerButtonListener (const juce::String& controlledID, bool inverted = false);

    void buttonClicked (juce::Button* button) override;

    /** Takes the "visible" attribute stored for the controlled component as the button's state
        (without notification) and applies it; without a UI-state holder nothing happens. */
    void restoreState (juce::Button& button);

    bool isInverted() const { return inverted; }

private:
    bool inverted;
};
