/*
 * Listens to one component and copies its visibility to and from its UI-state record. Restoring
 * waits for a parent change that brings a holder into reach, while later visibility changes are
 * written back as they happen.
 */
#include "UIStateComponentManager.h"

#include "UIStateSource.h"

UIStateComponentManager::UIStateComponentManager (juce::Component& c)
    : component (&c)
{
    c.addComponentListener (this);
}

UIStateComponentManager::~UIStateComponentManager()
{
    // The component may be deleted first; the safe pointer is then null.
    if (auto* c = component.getComponent())
        c->removeComponentListener (this);
}

void UIStateComponentManager::componentParentHierarchyChanged (juce::Component& c)
{
    // Without an ID the component has no record of its own, so none is made for it.
    auto* source = findUIStateSource (&c);
    if (source == nullptr || restored || c.getComponentID().isEmpty())
        return;

    if (auto* record = getUIStateElement (*source, c.getComponentID(), 0))
    {
        // Set only once a record was found, so an earlier attempt without a holder is repeated at
        // the next parent change.
        restored = true;
        c.setVisible (record->getBoolAttribute ("visible", c.isVisible()));
    }
}

void UIStateComponentManager::componentVisibilityChanged (juce::Component& c)
{
    if (c.getComponentID().isEmpty() || c.getWidth() <= 0 || c.getHeight() <= 0)
        return;

    if (auto* source = findUIStateSource (&c))
        if (auto* record = getUIStateElement (*source, c.getComponentID(), 0))
            record->setAttribute ("visible", c.isVisible() ? 1 : 0);
}
