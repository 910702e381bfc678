#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Sortelle;
class TaggedItem;

/**
    The browser's search and its result model. The search runs on the thread
    "sortelleresaultsthread" over a connection of its own and turns rows into items, one per file;
    the statement, its values and the file are built on the message thread and handed over, so the
    thread reads nothing the message thread changes. As list-box model it answers the rows, keeps
    its own row selection with a current row and mirrors it into a set of selected items.

    The item lock guards the item array and the id map; the row count and every read of an item
    by row take it. Every stop signals the thread and waits until it has ended, never holding the
    item lock. Message thread, except run.
*/
class Results : public juce::ListBoxModel, public juce::ChangeBroadcaster, public juce::Thread
{
public:
    explicit Results (Sortelle& sortelle);

    /** Stops the search (waiting until it has ended), then deletes every item. */
    ~Results() override;

    /** Ends a running search, clears, and searches the tags selected in the grid. */
    void restartSearch();

    /** Ends a running search and searches the given tags again; items, order and selection stay,
        and a file found again reuses its item. */
    void refreshSearch (const juce::Array<int>& tagIds);

    /** Asks a running search to stop and waits until its thread has ended. */
    void stopSearch();

    /** Ends a running search, then forgets the selection and deletes every item. */
    void clear();

    /** Takes the item over (files just added); optionally selects it. */
    void addItem (std::unique_ptr<TaggedItem> item, bool select);

    void selectAll();

    /** The item at the current row, or null. */
    TaggedItem* getCurrentItem();

    /** The file ids and the items of the selected rows, from the highest row to the lowest. */
    juce::Array<int> getSelectedIds();
    juce::Array<TaggedItem*> getSelectedItems();

    /** Removes the selected items as the undoable "delete tagged items", in the history found
        from the component (at once without one). */
    void deleteSelected (juce::Component* component);

    /** The number of files found (entries of the id map). */
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override {}

    /** The list box moved its selection: a click on that row with the keys held now (the one
        modifier query); below 0 empties the selection. */
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int) override {}

    /** A click on a row with these modifiers (shift: range from the current row; ctrl or
        command: add or toggle; none: only this row). */
    void clickRow (int row, juce::ModifierKeys modifiers);

    /** The search; the search thread. */
    void run() override;

    /** The item at the row (its position in the item array), read under the item lock; null out
        of range. */
    TaggedItem* getItem (int row);

    /** Held by the search while it handles one row; re-entrant. */
    juce::CriticalSection& getLock() noexcept { return itemLock; }

    const juce::SparseSet<int>& getSelectedRows() const noexcept { return selectedRows; }
    int getCurrentRow() const noexcept { return currentRow; }
    juce::SelectedItemSet<TaggedItem*>& getSelectedItemSet() noexcept { return selectedItems; }

    /** The browser model the results belong to. */
    Sortelle& getSortelle() const noexcept { return sortelle; }

    /** The tag ids of the last search started, ascending. */
    juce::Array<int> getSearchTagIds() const { return tagIds; }

    /** How long the search sleeps between attempts while the database is busy. */
    static constexpr int busyRetryMs = 5;

private:
    // Built on the message thread; the thread reads it only while it runs.
    struct Request
    {
        juce::String sql;
        juce::Array<juce::var> values;
        juce::File file;
        juce::WeakReference<Sortelle> sortelle;
    };

    void startSearch();
    void updateSelectedItems();
    TaggedItem* itemAt (int row);
    void handleRow (const Request& request, int fileId, int tagId, double quality, const juce::String& type);

    juce::Array<int> tagIds;
    juce::CriticalSection itemLock;
    juce::OwnedArray<TaggedItem> items;
    juce::HashMap<int, TaggedItem*> idMap;
    juce::SelectedItemSet<TaggedItem*> selectedItems;
    int currentRow = -1;
    juce::SparseSet<int> selectedRows;
    Sortelle& sortelle;
    Request request;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Results)
    JUCE_DECLARE_NON_COPYABLE (Results)
};
