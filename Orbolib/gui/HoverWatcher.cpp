/*
 * Reduces the enter and exit events of a component and its children to one callback for each real
 * change of the hover state.
 */
#include "HoverWatcher.h"

HoverWatcher::HoverWatcher (juce::Component& watched, std::function<void (bool)> onChange)
    : component (watched)
    , changed (std::move (onChange))
{
    component.addMouseListener (this, true);
}

HoverWatcher::~HoverWatcher()
{
    component.removeMouseListener (this);
    set (false);
}

void HoverWatcher::set (bool on)
{
    if (on == hovered)
        return;

    hovered = on;
    if (changed)
        changed (on);
}
