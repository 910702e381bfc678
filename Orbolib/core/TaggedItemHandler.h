#pragma once

#include "TaggedItemBase.h"
#include "UISource.h"

/** A model object that decides whether it can take a dragged tagged item. */
class TaggedItemHandler : public UISource
{
public:
    ~TaggedItemHandler() override;

    juce::Component* createUI() override { return nullptr; }

    /** Whether this object can take the entry; implementations compare its type with their own
        type name ignoring case (TaggedItemBase::isOfType). */
    virtual bool canHandleTaggedItem (TaggedItemBase& item) = 0;

    virtual void taggedItemHandled (TaggedItemBase& item) { juce::ignoreUnused (item); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItemHandler)
};
