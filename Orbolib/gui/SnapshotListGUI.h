#pragma once

#include "ContentSizedComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Preset;
class PresetListBase;

/**
    The row of numbered snapshot buttons of a preset list, the newest at the left. A click recalls
    a snapshot in the transaction "load snapshot", an Alt-click deletes it. The list is held
    weakly: once it is gone the row does nothing. Message thread only.
*/
class SnapshotListGUI : public ContentSizedComponent, public juce::ChangeListener
{
public:
    explicit SnapshotListGUI (PresetListBase& list);
    ~SnapshotListGUI() override;

    /** Deletes the buttons and makes one per snapshot, then sizes the row to them. */
    void rebuild();

    /** More buttons than fit in the widest view (16384 pixels, at least 24 each) could never
        show: a row of more snapshots has no buttons, and the bar then hides it. */
    static constexpr int maxButtons = 16384 / 24;

    /** The button of snapshot i (0 the oldest), or null. */
    juce::Button* getSnapshotButton (int index) const;

    /**
        Hands snapshot i to the list's listeners in the transaction "load snapshot" of the history
        found from the component, holding the processing lock found from it around the change only.
    */
    static void recallSnapshot (PresetListBase& list, int index, const juce::Component* from);

    /** The list's snapshots now, held weakly, oldest first. */
    static juce::Array<juce::WeakReference<Preset>> snapshotsOf (const PresetListBase& list);

    /** Where the snapshot is in the list now, or -1. */
    static int indexOfSnapshot (const PresetListBase& list, const Preset* snapshot);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    bool showsSnapshotsOf (const PresetListBase& l) const;

    juce::WeakReference<PresetListBase> list;
    juce::Array<juce::WeakReference<Preset>> shown;
    int buttonSide = 0;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotListGUI)
};
