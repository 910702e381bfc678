#pragma once

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/core/SteppedParameter.h"
#include "SortelleFilter.h"
#include "TagList.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Sortelle;

/**
    The model of the browser's tag grid: its layout, one tag list per column, the selected tag
    ids of the search, the rating threshold and the two count maps, recounted asynchronously.
    Message thread.
*/
class TagGrit : public juce::ChangeListener, public juce::ChangeBroadcaster
{
public:
    /** Tag id to number of files; a tag id without an entry counts 0. */
    class TagCounts : public juce::HashMap<int, int>, public juce::ChangeBroadcaster
    {
    };

    /** Coalesces count requests into one update on the message thread. */
    class CountUpdater : public juce::AsyncUpdater
    {
    public:
        explicit CountUpdater (TagGrit& grid);

        void handleAsyncUpdate() override;

        /** Asks the next update to recount the totals too. */
        bool totalsPending = false;

    private:
        juce::WeakReference<TagGrit> grid;
    };

    static constexpr int maxColumns = 3;
    static constexpr int maxRows = 50;

    explicit TagGrit (Sortelle& sortelle);
    ~TagGrit() override;

    /** Rebuilds the tag lists after a change of "cols", "rows" or the tag collection. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Replaces every tag list by new ones filled from the tag collection, then sends the
        grid's change message. */
    void rebuildLists();

    /** Asks for a count update; with 1 it recounts the totals too. */
    void triggerCountUpdate (int flags);

    /** A copy of the selected tag ids, in the set's order. */
    juce::Array<int> getSelectedTagIds() const;

    /** "rows" within 1 to 50, whatever was restored. */
    int getRows() const;

    /** "cols" within 1 to 3, whatever was restored. */
    int getColumns() const;

    Sortelle& getSortelle() const { return sortelle; }

    const juce::OwnedArray<TagList>& getTagLists() const { return tagLists; }
    TagCounts& getCurrentCounts() { return currentCounts; }
    TagCounts& getTotalCounts() { return totalCounts; }
    juce::SelectedItemSet<int>& getSelectedTags() { return selectedTags; }
    SteppedParameter& getColsParameter() { return cols; }
    SteppedParameter& getRowsParameter() { return rows; }
    SimpleParameter& getQualityParameter() { return quality; }
    SimpleParameter& getUnratedParameter() { return unrated; }

    /** Runs the count query for the ids around the filter; the map takes the rows only when the
        whole query ran, and answers that. */
    bool recount (TagCounts& counts, const juce::Array<int>& tagIds, const SortelleFilter& filter);

private:
    juce::OwnedArray<TagList> tagLists;
    TagCounts currentCounts;
    TagCounts totalCounts;
    SimpleParameter quality{"quality", 0.0, 1.0, 0.0};
    SimpleParameter unrated{"unrated", 0.0, 1.0, 0.0};
    juce::SelectedItemSet<int> selectedTags;
    SteppedParameter cols{"cols", 1, maxColumns, 2, false};
    SteppedParameter rows{"rows", 1, maxRows, 15, false};
    Sortelle& sortelle;
    // Before the updater, which refers to the grid weakly from its construction on.
    JUCE_DECLARE_WEAK_REFERENCEABLE (TagGrit)
    CountUpdater countUpdater;

    JUCE_DECLARE_NON_COPYABLE (TagGrit)
};
