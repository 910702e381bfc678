#include "LayoutStore.h"

LayoutStore::LayoutStore() = default;

LayoutStore::~LayoutStore()
{
    masterReference.clear();
}

void LayoutStore::setModalComponent (juce::Component* component)
{
    if (component == modalComponent.get())
        return;

    std::unique_ptr<juce::Component> old (modalComponent.release());
    modalComponent.reset (component);
    old.reset();
}
