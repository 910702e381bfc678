#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class TagList;

/** One column of the tag grid: a list box of tag buttons that is its own model. It has as many
    rows as the grid, empty below the column's tags, and none once its tag list is gone. Message
    thread only. */
class TagListGUI : public juce::ListBox, public juce::ChangeListener, public juce::ListBoxModel
{
public:
    explicit TagListGUI (TagList& list);
    ~TagListGUI() override;

    /** Null once the tag list is gone. */
    TagList* getTagList() const { return tagList.get(); }

    int getNumRows() override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The tag buttons draw and handle everything.
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override {}
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

private:
    juce::WeakReference<TagList> tagList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagListGUI)
};
