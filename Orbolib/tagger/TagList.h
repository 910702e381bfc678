#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Sortelle;
class Tag;
class TagGrit;

/** The tags of one grid column, top row first; the tag collection owns them. Message thread. */
class TagList : public juce::Array<Tag*>, public juce::ChangeBroadcaster
{
public:
    /** Empty, column 0. */
    explicit TagList (TagGrit& grid);
    ~TagList() override;

    /** Fills the list with the collection's tags of the column, in ascending sort position, so
        that position 0 is the top row. */
    void setColumn (int column);
    int getColumn() const { return column; }

    /** The grid's row count, whatever the number of tags in the column. */
    int getRowCount() const;

    /**
        A new view of the row's tag, or null for a row without one. The existing component, which
        the caller hands over, is deleted in both cases: views are not reused.
    */
    juce::Component* createComponentForRow (int row, juce::Component* existingComponent);

private:
    int column = 0;
    Sortelle& sortelle;
    TagGrit& grid;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TagList)
    JUCE_DECLARE_NON_COPYABLE (TagList)
};
