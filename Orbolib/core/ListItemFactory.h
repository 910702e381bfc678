#pragma once

#include <juce_core/juce_core.h>

class ListItem;

/** Makes the items a list adds. */
class ListItemFactory
{
public:
    /** A new item for the element (a default item for null), owned by the caller, or null. */
    virtual ListItem* createItem (const juce::XmlElement* element) = 0;
    virtual ~ListItemFactory() = default;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ListItemFactory)
};
