#pragma once

#include <juce_events/juce_events.h>

class ListItem;

/** Hides items of a list view; sends a change message whenever its criterion changes. Views
    hold it weakly, so it may be deleted before them. */
class ListItemFilter : public virtual juce::ChangeBroadcaster
{
public:
    ~ListItemFilter() override = default;

    virtual bool accepts (ListItem* item) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ListItemFilter)
};
