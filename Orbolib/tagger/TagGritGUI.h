#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TagGrit;
class TagListGUI;

/** The tag grid: one column list per column of the grid model, side by side, rebuilt on every
    change of the model. Holds the model weakly. Message thread only. */
class TagGritGUI : public juce::Component, public juce::ChangeListener
{
public:
    explicit TagGritGUI (TagGrit& grid);
    ~TagGritGUI() override;

    /** Rebuilds the columns and takes the height of the grid's rows. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    int getNumColumns() const { return columns.size(); }
    TagListGUI* getColumn (int index) const { return columns[index]; }

private:
    juce::WeakReference<TagGrit> grid;
    juce::OwnedArray<TagListGUI> columns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagGritGUI)
};
