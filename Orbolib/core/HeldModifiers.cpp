#include "HeldModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

HeldModifiers::Override*& HeldModifiers::current()
{
    static Override* top = nullptr;
    return top;
}

HeldModifiers::Keys HeldModifiers::now()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || !manager->isThisTheMessageThread())
        return {};

    if (auto* override = current())
        return override->keys;

    // Realtime: a click handler may ask after the key went down without an event of its own.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    Keys keys;
    keys.popup = mods.isPopupMenu();
    keys.command = mods.isCommandDown();
    keys.alt = mods.isAltDown();
    keys.shift = mods.isShiftDown();
    return keys;
}

juce::ModifierKeys HeldModifiers::selectionModifiers()
{
    const auto held = now();
    int flags = 0;
    if (held.shift)
        flags |= juce::ModifierKeys::shiftModifier;
    if (held.command)
        flags |= juce::ModifierKeys::commandModifier;
    return juce::ModifierKeys (flags);
}

HeldModifiers::Override::Override (Keys k) : keys (k), previous (current())
{
    current() = this;
}

HeldModifiers::Override::~Override()
{
    // Overrides are scoped, so the one ending is the newest.
    jassert (current() == this);
    current() = previous;
}
