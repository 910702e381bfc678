#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A host that offers one modal slot over a backdrop: the calls the model and its dialogs use.
    The widget kit's `LayoutSlots` implements it. Message thread only.
*/
class LayoutSlotProvider
{
public:
    virtual ~LayoutSlotProvider() = default;

    /** The nearest provider among the component and its parents (the component itself first), or null. */
    static LayoutSlotProvider* findProvider (juce::Component* component);

    /** Shows the component in the modal slot and takes it over, remembering who asked. A null
        component, or the same owner asking again while its component is shown, hides the slot
        instead; a component passed in then is deleted, as the slot owns what it is given. */
    virtual void showInSlot (juce::Component* component, const void* owner, juce::Rectangle<int> area,
                             juce::BorderSize<int> insets) = 0;

    /** Empties the modal slot, deleting the component it shows. */
    virtual void hideSlot() = 0;

    /** Shows the store's component again over the area (an empty area keeps the backdrop's). */
    virtual void showModal (juce::Component* component, juce::Rectangle<int> area)
    {
        juce::ignoreUnused (component, area);
    }

    /** What must hear of the deletion of the component the slot shows, or null. */
    virtual juce::ComponentListener* getModalListener() { return nullptr; }
};
