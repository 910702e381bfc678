#pragma once

#include "Orbolib/gui/TallmarkDragAndDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Results;

/**
    The browser's result list: one row per found item, multiple selection, and a target for
    files dropped from the desktop. It holds the results weakly and forwards the list-box model
    to them, with no rows once they are gone. Message thread only.
*/
class FileList : public juce::ListBox,
                 public juce::ListBoxModel,
                 public TallmarkDragAndDropTarget,
                 public juce::ChangeListener
{
public:
    explicit FileList (Results& results);
    ~FileList() override;

    /** Null once the results are gone. */
    Results* getResults() const { return results.get(); }

    /** Updates the rows and takes the results' selection over without a notification. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Internal drags of tags, chain elements and tree items are welcome; dropping them does
        nothing. */
    bool isInterestedInDragSource (const SourceDetails& details) override;
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** The paths go to the browser in one call, tagged with the grid's selected tags. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void browserFilesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRow) override;
    void deleteKeyPressed (int lastRow) override;

    static constexpr const char* emptyText = "no search results";

private:
    void addPaths (const juce::StringArray& files);

    juce::WeakReference<Results> results;
    // Set while the list takes the results' selection over, which is no user's choice.
    bool takingSelection = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileList)
};
