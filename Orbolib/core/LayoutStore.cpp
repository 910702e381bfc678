/*
 * Keeps a modal component under the store's ownership while providers listen to it, stop listening
 * or show it again.
 */
#include "LayoutStore.h"

#include "LayoutSlotProvider.h"

LayoutStore::LayoutStore() = default;

LayoutStore::~LayoutStore()
{
    masterReference.clear();
}

void LayoutStore::setModalComponent (juce::Component* component)
{
    // Storing the same pointer again would delete the component through old and leave
    // modalComponent dangling.
    if (component == modalComponent.get())
        return;

    std::unique_ptr<juce::Component> old (modalComponent.release());
    modalComponent.reset (component);
    old.reset();
}

void LayoutStore::attachProvider (LayoutSlotProvider& provider)
{
    if (modalOwner == nullptr || modalComponent == nullptr)
        return;

    if (auto* listener = provider.getModalListener())
        modalComponent->addComponentListener (listener);
}

void LayoutStore::detachProvider (LayoutSlotProvider& provider)
{
    // Unlike attaching, this asks for no owner, so a listener is removed even after the owner was
    // reset.
    if (modalComponent == nullptr)
        return;

    if (auto* listener = provider.getModalListener())
        modalComponent->removeComponentListener (listener);
}

void LayoutStore::restoreInto (LayoutSlotProvider& provider)
{
    if (modalComponent != nullptr)
        provider.showModal (modalComponent.get(), {});
}
