#pragma once

#include "ContentSizedComponent.h"
#include "ListItemFilter.h"
#include "ShownItems.h"

class ListItem;
class ListReadInterface;

/**
    The items of a list as a column or a row of their own components, rebuilt when the list or a
    filter changes what is shown (and only then). Reader and filters are held weakly.
*/
class ListComp : public ContentSizedComponent, public juce::ChangeListener
{
public:
    /** Orientation 1 is horizontal, 0 vertical. Requires a reader. */
    ListComp (ListReadInterface& reader, int orientation);

    /** Leaves the reader and every filter still alive. */
    ~ListComp() override;

    /** Adds a filter once, follows it and rebuilds. */
    void addFilter (ListItemFilter* filter);

    ListReadInterface* getList() const;

    /** The shown items as of the last rebuild, one entry per list index, null where filtered out. */
    const juce::Array<ListItem*>& getShownItems() const { return shownItems.get(); }

    virtual void rebuild();

    /** The selected rows' span along the axis in pixels; (0, 1) while rows and list differ. */
    juce::Range<float> getSelectionRange();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    juce::Array<juce::WeakReference<ListItemFilter>> filters;
    ShownItems shownItems;
    juce::WeakReference<ListReadInterface> list;
    bool built = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListComp)
};
