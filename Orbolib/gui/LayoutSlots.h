#pragma once

#include "ModalBackdrop.h"

#include "Orbolib/core/LayoutSlotProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LayoutStore;

/**
    The layout slots of a large editor: named areas of the host and one modal slot shown over a
    dimming backdrop. The editor derives from it and passes itself as the host; the state of the
    modal slot lives in a model's LayoutStore, so a panel survives an editor rebuild. Message
    thread only.
*/
class LayoutSlots : public LayoutSlotProvider, public juce::ComponentListener
{
public:
    LayoutSlots (LayoutStore* store, juce::Component& host);
    ~LayoutSlots() override;

    /** Names an area: the component's bounds (a direct child of the host); a later registration
        under the same name replaces the earlier one. */
    void registerSlot (juce::Component* component, const juce::String& name);

    /** Whether the name is registered and its component still exists. */
    bool hasSlot (const juce::String& name) const;

    void showInSlot (juce::Component* component, const void* owner, juce::Rectangle<int> area,
                     juce::BorderSize<int> insets) override;

    /** Shows the component over a named area; an unknown name or a gone component does nothing
        (the component passed in is deleted, as the slot owns what it is given). */
    void showInNamedSlot (juce::Component* component, const void* owner, const juce::String& slotName,
                          juce::BorderSize<int> insets);

    void showModal (juce::Component* component, juce::Rectangle<int> area) override;
    void hideSlot() override;
    juce::ComponentListener* getModalListener() override { return &backdrop; }

    /** Who asked for the component now shown, or null. */
    const void* getSlotOwner() const;

    /** Shows the store's component again; the editor calls it after rebuilding its content. */
    void restoreOverlays();

    juce::Component* getHost() const { return host.getComponent(); }
    LayoutStore* getStore() const;
    ModalBackdrop& getBackdrop() { return backdrop; }

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override {}

private:
    void fadeOut();

    juce::Component::SafePointer<juce::Component> host;
    juce::StringArray slotNames;
    juce::HashMap<juce::String, juce::Component::SafePointer<juce::Component>> slots;
    juce::WeakReference<LayoutStore> store;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutSlots)

    ModalBackdrop backdrop;

    JUCE_DECLARE_NON_COPYABLE (LayoutSlots)
};
