#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
class ModifierKeys;
}

/**
    The modifier keys held at this moment, the one query model and view code ask where a gesture
    depends on them (mouse handlers read their own event's modifiers instead). Popup is the right
    button, command is Ctrl on Linux. Off the message thread it answers none held. Tests install
    an override instead of pressing keys.
*/
class HeldModifiers
{
public:
    struct Keys
    {
        bool popup = false;
        bool command = false;
        bool alt = false;
        bool shift = false;

        bool operator== (const Keys& other) const noexcept
        {
            return popup == other.popup && command == other.command && alt == other.alt && shift == other.shift;
        }
    };

    /** Message thread: the keys held now (the override's while one lives); none elsewhere. */
    static Keys now();

    static bool isAltHeld() { return now().alt; }
    static bool isShiftHeld() { return now().shift; }
    static bool isCommandHeld() { return now().command; }
    static bool isPopupHeld() { return now().popup; }

    /** Shift and command held now, the keys that change how a click adds to a selection. */
    static juce::ModifierKeys selectionModifiers();

    /** While it lives, now() answers these keys; overrides nest, the newest wins. */
    class Override
    {
    public:
        explicit Override (Keys keys);
        ~Override();

        void set (Keys newKeys) noexcept { keys = newKeys; }

    private:
        friend class HeldModifiers;

        Keys keys;
        Override* previous = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Override)
    };

private:
    static Override*& current();
};
