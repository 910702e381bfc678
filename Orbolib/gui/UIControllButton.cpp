/*
 * Fills its area with a toggling icon button and leaves the click handling to the inherited
 * listener.
 */
#include "UIControllButton.h"

UIControllButton::UIControllButton (const juce::String& id, bool initiallyOn, const juce::String& iconId)
    : UIControllerButtonListener (id)
    , button (iconId, {})
{
    button.setButtonText ({});
    button.setName ({});
    button.setToggleStateAndUpdate (initiallyOn);
    button.setClickingTogglesState (true);
    button.addListener (this);
    addAndMakeVisible (button);
}

UIControllButton::~UIControllButton()
{
    button.removeListener (this);
}

void UIControllButton::resized()
{
    button.setBounds (getLocalBounds());
}

void UIControllButton::parentHierarchyChanged()
{
    // The stored state is searched for among the parents, so it cannot be read in the constructor.
    restoreState (button);
}
