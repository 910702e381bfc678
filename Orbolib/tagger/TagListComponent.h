#pragma once

#include "Orbolib/core/NamableObject.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/TallmarkDragAndDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Results;
class Sortelle;
class Tag;
class TagGrit;

/**
    The button of one tag in the grid: its counts, its name and whether the selected results
    carry it. A click selects tags for the search, the assign button tags or untags the selected
    results, a tag dropped on it swaps places, files and browser items dropped on it are tagged
    with it. Holds the tag, its grid and its browser weakly. Message thread only.
*/
class TagListComponent : public juce::Component,
                         public TallmarkDragAndDropTarget,
                         public juce::ChangeListener,
                         public juce::Label::Listener,
                         public juce::Button::Listener
{
public:
    explicit TagListComponent (Tag& tag);
    ~TagListComponent() override;

    /** Null once the tag is gone. */
    Tag* getTag() const { return tag.get(); }

    juce::Label& getCountLabel() { return countLabel; }
    juce::Label& getNameLabel() { return *nameLabel; }
    IconButton& getAssignButton() { return assignButton; }

    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;
    void buttonClicked (juce::Button* button) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void browserFilesDropped (const juce::StringArray& files, int x, int y) override;

    /** An edited name is the undoable "rename tag". */
    void labelTextChanged (juce::Label* label) override;

    /** The tag found first when the payload's dragged objects are scanned from the last. */
    static Tag* findDraggedTag (const TallmarkTreeItemDragAndDropComponent& payload);

private:
    void addPaths (const juce::StringArray& files);

    juce::WeakReference<Tag> tag;
    juce::WeakReference<TagGrit> grid;
    juce::WeakReference<Sortelle> browser;
    juce::WeakReference<Results> results;
    juce::Label countLabel;
    std::unique_ptr<NamableObjectLabel> nameLabel;
    IconButton assignButton{"empty"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagListComponent)
};
