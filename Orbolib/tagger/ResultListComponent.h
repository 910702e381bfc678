#pragma once

#include "Orbolib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Results;
class TaggedItem;

/**
    One row of the result list: the item's icon (a press opens it), its name as stored in the
    database (a double click edits it) and a delete button. The list reuses rows, rebinding them
    with setRow. Holds the item and the results weakly. Message thread only.
*/
class ResultListComponent : public juce::Component,
                            public juce::Label::Listener,
                            public juce::Button::Listener
{
public:
    ResultListComponent (Results& results, int row);
    ~ResultListComponent() override;

    /** Binds the row to the item at the index; a selected row takes the keyboard focus, but only
        while the list has it. */
    void setRow (int row);

    /** Reads the item's name from its row into the label. */
    void loadNameFromDatabase();

    /** The item shown, or null. */
    TaggedItem* getItem() const { return item.get(); }

    juce::Label& getNameLabel() { return nameLabel; }
    IconButton& getIconButton() { return iconButton; }
    IconButton& getDeleteButton() { return deleteButton; }

    /** The last name read from the database. */
    const juce::String& getStoredName() const { return storedName; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** An edited name is the undoable "rename tagged item". */
    void labelTextChanged (juce::Label* label) override;

    /** The delete button removes this row's item as "delete tagged items". */
    void buttonClicked (juce::Button* button) override;

private:
    int positionOfItem() const;
    bool isItemSelected() const;

    juce::WeakReference<TaggedItem> item;
    juce::WeakReference<Results> results;
    IconButton iconButton{"star"};
    IconButton deleteButton{"delete"};
    juce::Label nameLabel{"name"};
    juce::String storedName;
    int boundRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultListComponent)
};
