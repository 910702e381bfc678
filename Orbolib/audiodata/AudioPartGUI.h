#pragma once

#include "AudioLoopGUI.h"
#include "AudioPart.h"

#include "Orbolib/gui/TallmarkDragAndDropTarget.h"

#include <functional>

/**
    The editor of a sample slot: its waveform, a drop target for audio files and a right-click
    menu that loads or clears the sample. Every change is one undoable "load sample" or "clear
    sample" step; a slot that has gone draws nothing and takes no input. Message thread only.
*/
class AudioPartGUI : public juce::Component, public TallmarkDragAndDropTarget, public juce::ChangeListener
{
public:
    enum MenuIds
    {
        loadSampleId = 1,
        clearSampleId = 2
    };

    explicit AudioPartGUI (AudioPart* slot);
    ~AudioPartGUI() override;

    AudioPart* getSlot() const { return slot.get(); }
    AudioLoopGUI& getWaveView() { return waveView; }

    /** The slot's menu: "load sample" and "clear" with their icons; empty once the slot has gone. */
    void buildMenu (juce::PopupMenu& menu) const;

    /** Acts on a menu id: 1 asks the chooser for a file, 2 clears; others do nothing. */
    void menuResult (int id);

    /** Where the slot's menu goes instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    /** Loads the first readable of the paths as one "load sample" step; false when none is readable. */
    bool loadFirstReadable (const juce::StringArray& paths);

    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

    /** Internal drags (the preview strip, the browser) that carry a readable file. */
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

private:
    void change (const juce::String& transaction, const juce::File& file);
    void showMissingFilesAndRebind();
    int runMenu (juce::PopupMenu& menu);

    juce::WeakReference<AudioPart> slot;
    AudioLoopGUI waveView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPartGUI)
};
