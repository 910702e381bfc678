#pragma once

#include "Tag.h"

/** The tags of every live row of the table tags; sends a change message after each reload. */
class TagCollection : public juce::OwnedArray<Tag>, public juce::ChangeBroadcaster
{
public:
    TagCollection() = default;

    /** Deletes the tags from the last to the first. */
    ~TagCollection() override;

    JUCE_DECLARE_NON_COPYABLE (TagCollection)
};
