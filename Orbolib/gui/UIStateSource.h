#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A holder of UI-state records (the product's editor window): one element whose "state"
    children belong to components by their component ID. */
class UIStateSource
{
public:
    virtual ~UIStateSource() = default;

    /** The holder's UI-state element, or null. */
    virtual juce::XmlElement* getUIState (const juce::String& id, int flags) = 0;
};

/** The first UI-state holder among the component's parents (the component itself is not asked), or null. */
UIStateSource* findUIStateSource (const juce::Component* component);

/** The "state" record with the id, appended empty at the first lookup; null when the holder has no
    UI-state element. */
juce::XmlElement* getUIStateElement (UIStateSource& source, const juce::String& id, int flags);

/** The record of the component, by its component ID. */
juce::XmlElement* getUIStateElement (UIStateSource& source, const juce::Component& component);
