#pragma once

#include "IconButton.h"
#include "UIController.h"

/** An icon button that shows and hides the editor's panel with the controlled ID and takes the
    panel's stored visibility when it joins a component tree. */
class UIControllButton : public juce::Component, public UIControllerButtonListener
{
public:
    UIControllButton (const juce::String& controlledID, bool initiallyOn, const juce::String& iconId);
    ~UIControllButton() override;

    IconButton& getButton() { return button; }

    void resized() override;
    void parentHierarchyChanged() override;

private:
    IconButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIControllButton)
};
