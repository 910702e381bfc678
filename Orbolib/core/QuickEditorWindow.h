#pragma once

#include "NamableObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>

/**
    The floating quick-editor windows of model objects, keyed by the object they edit. Model code
    calls these; the widget kit installs the windows behind them. Until it does, opening one
    discards the content and no window is ever open, so the calls are safe from any model code.
    Message thread only.
*/
class QuickEditorWindow
{
public:
    /** What the kit installs; every call gets the owner key exactly as the caller passed it. */
    struct Windows
    {
        bool (*bringToFrontFor) (const void* owner) = nullptr;
        void (*showFor) (const void* owner, NamableObject* nameOwner,
                         std::unique_ptr<juce::Component> content, juce::Component* anchor,
                         const juce::String& titlePrefix, const juce::String& titleSuffix) = nullptr;
        void (*closeAllFor) (const void* owner) = nullptr;
    };

    static void install (const Windows& windows);

    /** Brings the owner's open window to the front; false when the owner has none. */
    static bool bringToFrontFor (const void* owner);

    /** Opens a window for the owner around the content, titled prefix + the owner's name + suffix
        when the owner has a name, placed over the slot host found from the anchor when there is one.
        The window owns the content. */
    template <class Owner>
    static void showFor (Owner* owner, std::unique_ptr<juce::Component> content,
                         const juce::String& titlePrefix, const juce::String& titleSuffix,
                         juce::Component* anchor = nullptr)
    {
        NamableObject* names = nullptr;
        if constexpr (std::is_convertible_v<Owner*, NamableObject*>)
            names = owner;

        // The key keeps the caller's static type, so closeAllFor (this) from the same class matches.
        show (static_cast<const void*> (owner), names, std::move (content), anchor, titlePrefix, titleSuffix);
    }

    /** Closes every window of the owner. */
    static void closeAllFor (const void* owner);

private:
    static void show (const void* owner, NamableObject* nameOwner, std::unique_ptr<juce::Component> content,
                      juce::Component* anchor, const juce::String& titlePrefix,
                      const juce::String& titleSuffix);
};
