/*
 * Ties a button's toggle state to the visibility of a component found by ID. A click and a
 * restored state take the same path through buttonClicked, which looks the component up and
 * applies the state to it.
 */
#include "UIController.h"

#include "IconButton.h"
#include "UIStateSource.h"

UIController::UIController (const juce::String& id)
    : controlledID (id)
{
}

juce::Component* UIController::search (juce::Component& c, const juce::String& id)
{
    if (c.getComponentID() == id)
        return &c;

    for (int i = c.getNumChildComponents(); --i >= 0;)
        if (auto* found = search (*c.getChildComponent (i), id))
            return found;

    return nullptr;
}

juce::Component* UIController::findControlled (const juce::Component& from)
{
    // The safe pointer turns null when the component is deleted, and the next call then searches
    // the tree again.
    if (cached != nullptr)
        return cached.getComponent();

    // Components have an empty ID by default, so an empty one would match the first component
    // without an ID.
    if (controlledID.isEmpty())
        return nullptr;

    if (auto* found = search (*from.getTopLevelComponent(), controlledID))
        cached = found;

    return cached.getComponent();
}

UIControllerButtonListener::UIControllerButtonListener (const juce::String& id, bool shouldInvert)
    : UIController (id)
    , inverted (shouldInvert)
{
}

void UIControllerButtonListener::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (auto* controlled = findControlled (*button))
        controlled->setVisible (button->getToggleState() != inverted);
}

void UIControllerButtonListener::restoreState (juce::Button& button)
{
    auto* holder = findUIStateSource (&button);
    if (holder == nullptr)
        return;

    auto* record = getUIStateElement (*holder, getControlledID(), 0);
    if (record == nullptr)
        return;

    // A record without the attribute keeps the button's present state.
    const bool on = record->getBoolAttribute ("visible", button.getToggleState());

    if (auto* icon = dynamic_cast<IconButton*> (&button))
        icon->setToggleStateAndUpdate (on);
    else
        button.setToggleState (on, juce::dontSendNotification);

    // Setting the state above is not meant to notify, so the visibility is applied by a direct
    // call.
    buttonClicked (&button);
}
