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
    /** Adds an item through the list's "add item" step. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /**
        Adds a new item to the list shown by the view in one step of the history above it. An item
        list makes it from its menu with the processing lock free (the audio thread must not wait
        for the user), then it is appended under the lock found from the view and selected alone;
        a cancelled menu leaves no step, a view or list gone meanwhile gets nothing. Any other
        editable list adds under the lock; a read-only one adds nothing. Returns the new item or null.
    */
    static ListItem* addFromMenu (juce::Component& view, ListReadInterface* list,
                                  const juce::String& transactionName);

private:
    juce::Array<juce::WeakReference<ListItemFilter>> filters;
    ShownItems shownItems;
    juce::WeakReference<ListReadInterface> list;
    bool built = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListComp)
};
