/*
 * Collects components as custom menu entries and shows the menu synchronously, or passes it to the
 * hook if one is set.
 */
#include "EQComponentMenu.h"

std::function<int (EQComponentMenu&, juce::Component&, juce::Component*)> EQComponentMenu::hook;

void EQComponentMenu::addPart (int itemId, juce::Component* part, int idealWidth, int idealHeight)
{
    if (part == nullptr)
        return;

    // Ownership is taken first; the menu entry then refers to the same component.
    parts.add (part);
    menu.addCustomItem (itemId, *part, idealWidth, idealHeight, false);
}

int EQComponentMenu::show (juce::Component& target, juce::Component* parent)
{
    if (hook)
        return hook (*this, target, parent);

    auto options = juce::PopupMenu::Options().withTargetComponent (&target);
    if (parent != nullptr)
        options = options.withParentComponent (parent);

    return menu.showMenu (options);
}
