#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Remembers whether one component is visible in its UI-state record ("visible"), and restores it
    once, when the component first finds a holder above it. Message thread only. */
class UIStateComponentManager : public juce::ComponentListener
{
public:
    explicit UIStateComponentManager (juce::Component& component);
    ~UIStateComponentManager() override;

    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentVisibilityChanged (juce::Component& component) override;

    bool isRestored() const { return restored; }

private:
    juce::Component::SafePointer<juce::Component> component;
    bool restored = false;

    JUCE_DECLARE_NON_COPYABLE (UIStateComponentManager)
};
