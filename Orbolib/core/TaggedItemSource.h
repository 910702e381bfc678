#pragma once

#include "TaggedItemBase.h"

/** A model object that can present itself as a tagged item for a drag. */
class TaggedItemSource
{
public:
    virtual ~TaggedItemSource() = default;

    /** A new tagged item, or null when the object offers none. */
    virtual std::unique_ptr<TaggedItemBase> createTaggedItem() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItemSource)
};
