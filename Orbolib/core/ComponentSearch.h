#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The first component above the given one (the component itself excluded) that is a T, or null. */
template <class T>
T* findAbove (const juce::Component* component)
{
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr;
         c = c->getParentComponent())
        if (auto* t = dynamic_cast<T*> (c))
            return t;

    return nullptr;
}
