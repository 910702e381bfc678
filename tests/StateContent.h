#pragma once

#include <juce_core/juce_core.h>

/**
    A written state or preset as text without its identities ("id", "refid" that names them, a
    node's port ids): loading renews the ids of some objects, so two states with the same content
    compare equal here. What a reference reaches is still compared: its element is written
    beside it.
*/
inline juce::String stateContent (const juce::XmlElement& element)
{
    juce::XmlElement copy (element);
    juce::Array<juce::XmlElement*> pending{&copy};

    while (!pending.isEmpty())
    {
        auto* e = pending.removeAndReturn (pending.size() - 1);
        for (int i = e->getNumAttributes(); --i >= 0;)
        {
            const auto name = e->getAttributeName (i);
            if (name == "id" || name == "refid" || name.startsWith ("portid"))
                e->removeAttribute (name);
        }
        for (auto* child : e->getChildIterator())
            pending.add (child);
    }

    return copy.toString();
}
