/*
 * Shows one modal component at a time over a backdrop, placed on a named slot or a given area of
 * the host. The store keeps the component, its owner, insets and slot name, while this class keeps
 * the slots and the backdrop and reaches the store through a weak reference. showInNamedSlot goes
 * through showInSlot to showModal; closing clears the store's component and fades the backdrop
 * out. Moves of the host or of a slot bring the backdrop along.
 */
#include "LayoutSlots.h"

#include "Orbolib/core/LayoutStore.h"

#include <memory>

LayoutSlots::LayoutSlots (LayoutStore* s, juce::Component& h)
    : host (&h)
    , store (s)
    , backdrop (*this)
{
    h.addComponentListener (this);
    h.addChildComponent (backdrop);
    // A host sized before the provider came would otherwise leave the backdrop without an area.
    backdrop.setBounds (h.getLocalBounds());
}

LayoutSlots::~LayoutSlots()
{
    if (auto* s = store.get())
        s->detachProvider (*this);

    for (auto& name : slotNames)
        if (auto* c = slots[name].getComponent())
            c->removeComponentListener (this);

    if (auto* h = host.getComponent())
        h->removeComponentListener (this);

    masterReference.clear();
}

LayoutStore* LayoutSlots::getStore() const
{
    return store.get();
}

void LayoutSlots::registerSlot (juce::Component* component, const juce::String& name)
{
    if (component == nullptr)
        return;

    component->addComponentListener (this);
    slotNames.addIfNotAlreadyThere (name);
    slots.set (name, component);
    // Runs the layout step at once, so a component registered under the modal slot's name gets the
    // backdrop without waiting for a move.
    componentMovedOrResized (*component, true, true);
}

bool LayoutSlots::hasSlot (const juce::String& name) const
{
    return slotNames.contains (name) && slots[name].getComponent() != nullptr;
}

void LayoutSlots::componentMovedOrResized (juce::Component& component, bool, bool)
{
    auto* h = host.getComponent();
    // The backdrop first covers the whole host; if the modal slot has a name, the loop below puts
    // it back over that slot.
    if (&component == h)
        backdrop.setBounds (h->getLocalBounds());

    auto* s = store.get();
    if (s == nullptr)
        return;

    s->attachProvider (*this);

    for (auto& name : slotNames)
        if (auto* c = slots[name].getComponent())
            if (name == s->getModalSlotName())
                backdrop.setBounds (c->getBounds());
}

void LayoutSlots::showInSlot (juce::Component* component, const void* owner, juce::Rectangle<int> area,
                              juce::BorderSize<int> insets)
{
    auto* s = store.get();
    if (s == nullptr)
    {
        delete component;
        return;
    }

    s->setModalSlotName ({});
    // A second request by the owner of the component now shown closes it, so the same call opens
    // and closes a panel. This must be worked out before the owner is cleared below.
    const bool closing =
        (s->getModalOwner() == owner && s->getModalComponent() != nullptr) || component == nullptr;
    s->setModalOwner (nullptr);
    s->setModalInsets (insets);

    if (closing)
    {
        // The slot owns what it is given: a component that will not be shown goes too.
        std::unique_ptr<juce::Component> refused (component != s->getModalComponent() ? component : nullptr);
        // Comes after the comparison above, which keeps a component that is already shown from
        // being deleted by refused as well.
        s->setModalComponent (nullptr);
        refused.reset();
        fadeOut();
        return;
    }

    s->setModalComponent (component);
    s->setModalOwner (owner);
    showModal (component, area);
}

void LayoutSlots::showInNamedSlot (juce::Component* component, const void* owner,
                                   const juce::String& slotName, juce::BorderSize<int> insets)
{
    if (!hasSlot (slotName))
    {
        // The component already shown is left alone, as the store still refers to it.
        if (auto* s = store.get(); s == nullptr || component != s->getModalComponent())
            delete component;

        return;
    }

    showInSlot (component, owner, slots[slotName]->getBounds(), insets);

    // Set last because showInSlot clears the name. From here on the backdrop follows the slot when
    // it moves.
    if (auto* s = store.get())
        s->setModalSlotName (slotName);
}

void LayoutSlots::showModal (juce::Component* component, juce::Rectangle<int> area)
{
    if (component == nullptr)
        return;

    component->addComponentListener (&backdrop);

    // An empty area leaves the backdrop where it is.
    if (area.getWidth() > 0 && area.getHeight() > 0)
        backdrop.setBounds (area);

    backdrop.addAndMakeVisible (component);
    backdrop.resized();

    if (!backdrop.isVisible())
    {
        backdrop.setAlpha (0.0f);
        backdrop.toFront (true);
        backdrop.fadeTo (0.9f);
    }
    else if (juce::Desktop::getInstance().getAnimator().isAnimating (&backdrop))
    {
        // Still fading out from a close a moment ago: the new panel must not vanish with it.
        backdrop.fadeTo (0.9f);
    }
}

void LayoutSlots::hideSlot()
{
    if (auto* s = store.get())
        s->setModalComponent (nullptr);

    fadeOut();
}

const void* LayoutSlots::getSlotOwner() const
{
    if (auto* s = store.get())
        return s->getModalOwner();

    return nullptr;
}

void LayoutSlots::restoreOverlays()
{
    if (auto* s = store.get())
        s->restoreInto (*this);
}

void LayoutSlots::fadeOut()
{
    backdrop.fadeTo (0.0f);
}
