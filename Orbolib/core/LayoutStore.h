#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LayoutSlotProvider;

/**
    The state of one modal slot of a model object (the frame, a split chain, the browser): which
    component it shows, who asked for it, where it sits and with which margins. The store owns the
    component, so a panel that is open when its editor closes is shown again when the editor comes
    back. The providers that show it belong to the widget kit. Message thread only.
*/
class LayoutStore
{
public:
    LayoutStore();
    ~LayoutStore();

    /** Takes the component over; the previous one is deleted after the new one is stored, so a
        listener that compares a dying component with the current one already sees the new one. */
    void setModalComponent (juce::Component* component);

    juce::Component* getModalComponent() const { return modalComponent.get(); }

    /** Lets go of the component without deleting it (someone else is deleting it). */
    void forgetModalComponent() { modalComponent.release(); }

    /** Compared, never dereferenced: it only tells who asked for what the slot shows. */
    /** Lets the provider's backdrop hear of the deletion of the shown component, when an owner
        asked for it; a second registration is ignored. */
    void attachProvider (LayoutSlotProvider& provider);

    /** The provider's backdrop stops listening to the shown component. */
    void detachProvider (LayoutSlotProvider& provider);

    /** Shows the stored component in the provider again, as after an editor rebuild. */
    void restoreInto (LayoutSlotProvider& provider);

    const void* getModalOwner() const { return modalOwner; }
    void setModalOwner (const void* owner) { modalOwner = owner; }

    const juce::String& getModalSlotName() const { return modalSlotName; }
    void setModalSlotName (const juce::String& name) { modalSlotName = name; }

    const juce::BorderSize<int>& getModalInsets() const { return modalInsets; }
    void setModalInsets (const juce::BorderSize<int>& insets) { modalInsets = insets; }

private:
    const void* modalOwner = nullptr;
    juce::String modalSlotName;
    juce::BorderSize<int> modalInsets;
    std::unique_ptr<juce::Component> modalComponent;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutStore)
    JUCE_DECLARE_NON_COPYABLE (LayoutStore)
};
