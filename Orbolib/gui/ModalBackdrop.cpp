#include "ModalBackdrop.h"

#include "BriskoLook.h"
#include "LayoutSlots.h"

#include "Orbolib/core/LayoutStore.h"

ModalBackdrop::ModalBackdrop (LayoutSlots& p)
    : provider (&p)
{
    setInterceptsMouseClicks (true, true);
}

ModalBackdrop::~ModalBackdrop()
{
    juce::Desktop::getInstance().getAnimator().removeChangeListener (this);
}

void ModalBackdrop::fadeTo (float alpha)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.addChangeListener (this);
    animator.animateComponent (this, getBounds(), alpha, 0, false, 0.0, 0.0);
}

void ModalBackdrop::paint (juce::Graphics& g)
{
    g.fillAll (BriskoLook::getInstance()->darkColour);
}

void ModalBackdrop::resized()
{
    auto* child = getChildComponent (0);
    auto* p = provider.get();
    auto* store = p != nullptr ? p->getStore() : nullptr;

    if (child == nullptr)
        return;

    const auto insets = store != nullptr ? store->getModalInsets() : juce::BorderSize<int>();

    if (insets.getTop() + insets.getLeft() + insets.getBottom() + insets.getRight() == 0)
    {
        if (child->getWidth() > 0 && child->getHeight() > 0)
            child->centreWithSize (child->getWidth(), child->getHeight());
        else
            child->setBounds (getLocalBounds());
    }
    else
    {
        child->setBounds (insets.subtractedFrom (getLocalBounds()));
    }
}

void ModalBackdrop::changeListenerCallback (juce::ChangeBroadcaster*)
{
    hideWhenFadedOut();
}

void ModalBackdrop::hideWhenFadedOut()
{
    // The animator also announces the start of a fade in, when the alpha is still 0.
    if (getAlpha() != 0.0f || juce::Desktop::getInstance().getAnimator().isAnimating (this))
        return;

    setVisible (false);
    juce::Desktop::getInstance().getAnimator().removeChangeListener (this);
}

void ModalBackdrop::componentBeingDeleted (juce::Component& component)
{
    auto* p = provider.get();
    auto* store = p != nullptr ? p->getStore() : nullptr;

    if (store == nullptr)
    {
        // The store went first and takes its component with it: nothing is left to dim for.
        if (component.getParentComponent() == this)
            setVisible (false);
        return;
    }

    if (store->getModalComponent() != &component)
        return;

    // Someone else deletes the shown component: the store must not delete it a second time.
    store->forgetModalComponent();
    setVisible (false);
    hideWhenFadedOut();
}
