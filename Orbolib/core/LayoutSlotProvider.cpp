/*
 * Walks up the parent chain from the component itself; a null start gives null.
 */
#include "LayoutSlotProvider.h"

LayoutSlotProvider* LayoutSlotProvider::findProvider (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* provider = dynamic_cast<LayoutSlotProvider*> (c))
            return provider;

    return nullptr;
}
