#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A popup menu together with the components its custom entries show. The menu does not own them
    (JUCE's custom entries only wrap a component), so they live here exactly as long as the menu;
    they are declared first, so the menu's wrappers go before them.
*/
struct EQComponentMenu
{
    juce::OwnedArray<juce::Component> parts;
    juce::PopupMenu menu;

    /** Takes the component over and adds it as a custom entry that does not close the menu. */
    void addPart (int itemId, juce::Component* part, int idealWidth, int idealHeight);

    /** Shows it synchronously at the target inside the parent (null: on the desktop); 0 when dismissed. */
    int show (juce::Component& target, juce::Component* parent);

    /** Where menus of the reference rows and their buttons go instead of the screen while set
        (tests answer it, and may edit the custom entries meanwhile). */
    static std::function<int (EQComponentMenu& menu, juce::Component& target, juce::Component* parent)> hook;
};
