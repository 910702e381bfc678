/*
 * Finds the nearest UI-state holder above a component and looks up records in it by ID. A lookup
 * can change the stored element, because a missing record is added.
 */
#include "UIStateSource.h"

#include "Orbolib/core/ComponentSearch.h"

UIStateSource* findUIStateSource (const juce::Component* component)
{
    return findAbove<UIStateSource> (component);
}

juce::XmlElement* getUIStateElement (UIStateSource& source, const juce::String& id, int flags)
{
    auto* root = source.getUIState (id, flags);
    if (root == nullptr)
        return nullptr;

    if (auto* record = root->getChildByAttribute ("id", id))
        return record;

    // A new record carries only its ID, so readers must supply defaults for other attributes.
    auto* record = root->createNewChildElement ("state");
    record->setAttribute ("id", id);
    return record;
}

juce::XmlElement* getUIStateElement (UIStateSource& source, const juce::Component& component)
{
    return getUIStateElement (source, component.getComponentID(), 0);
}
