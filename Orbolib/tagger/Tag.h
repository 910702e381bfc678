#pragma once

#include "Orbolib/audiodata/CopyableObject.h"
#include "Orbolib/core/IconSource.h"
#include "Orbolib/core/NamableObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Sortelle;
class TagGrit;

/**
    One row of the table tags held in memory: id, column of the tag grid, name and sort position.
    The browser model's tag collection owns the tags; buttons and undo actions hold them weakly.
    Message thread; the query builders are pure and called on any thread.
*/
class Tag : public juce::TreeViewItem,
            public CopyableObject<Tag>,
            public juce::Timer,
            public SimpleNamableObject,
            public DraggableObject
{
public:
    Tag (Sortelle& sortelle, int id, int column, const juce::String& name, int sortPosition);

    /** Takes the model, grid, id, column and name; the sort position starts at 0. */
    Tag (const Tag& other);

    ~Tag() override;

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override { return nullptr; }
    void paintItem (juce::Graphics&, int, int) override {}

    /** Keeps the grid's set of selected tag ids in step, then sends the tag's change message. */
    void itemSelectionChanged (bool isNowSelected) override;

    /** Takes the other's model, id, column and name (a new name sends the change message); the
        sort position stays. */
    void copyFrom (const Tag& other) override;

    void timerCallback() override { stopTimer(); }
    juce::String getIconName() const override { return "tag"; }

    int getId() const { return id; }
    int getColumn() const { return column; }
    int getSortPosition() const { return sortPosition; }
    void setSortPosition (int newSortPosition) { sortPosition = newSortPosition; }

    /** Null once the model is gone. */
    Sortelle* getSortelle() const { return sortelle.get(); }
    TagGrit* getGrid() const { return grid.get(); }

    /** Writes name, column and sort position to the tag's row and commits; false when it was not
        stored, with SQLite's message in error. */
    bool writeToDatabase (juce::String* error = nullptr) const;

    /** Links the tag to every selected result when not all carry it, else unlinks it from all. */
    void assignToSelection();

    /** "empty", "checked" or "semiChecked": how many of the selected results carry the tag. */
    juce::String getSelectionState() const;

    /** How many files carry the tag overall and in the current search; 0 without an entry. */
    int getTotalCount() const;
    int getResultCount() const;

    /** The tag's view; the caller owns it. */
    juce::Component* createComponent();

    /** The search: every file that carries all the tags (ids ascending) with all its tags. */
    static juce::String buildTagQuery (const juce::Array<int>& tagIds, const juce::String& filter);

    /** Per tag id, the number of files of the tag query that carry it. */
    static juce::String buildCountQuery (const juce::Array<int>& tagIds, const juce::String& filter);

    class UndoableChange;

private:
    int id;
    int column;
    int sortPosition;
    juce::WeakReference<TagGrit> grid;
    juce::WeakReference<Sortelle> sortelle;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Tag)
};

/**
    Gives a tag another state and writes it: to the live tag, or, once the tag is gone, to its
    row through the model the state names, which then reads its tags again. A write that fails
    leaves memory as it was, shows the error and answers false, so no undo step is kept.
*/
class Tag::UndoableChange : public juce::UndoableAction
{
public:
    UndoableChange (Tag& tag, const Tag& newState);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool apply (const Tag& state);

    juce::WeakReference<Tag> tag;
    Tag oldState;
    Tag newState;
    // The copies take no sort position: a write after the tag is gone needs the tag's own.
    int sortPosition;

    JUCE_DECLARE_NON_COPYABLE (UndoableChange)
};
