#pragma once

#include "IconButton.h"
#include "Orbolib/core/EditLocker.h"
#include "SnapshotListGUI.h"
#include "TallmarkDragAndDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class OrboHistory;
class Preset;
class PresetListBase;
class PresetListListener;

/**
    The one-row preset bar of a preset list: load, previous, the current preset's name (its menu),
    next, save, the snapshot row and the snapshot button. Loads, steps, recalls and drops change
    the model in the history found from the bar and under the processing lock found from it,
    around the change only: menus, choosers, file reads and alerts come first. The list and the
    history are held weakly; a bar whose list is gone does nothing. Message thread only.
*/
class PresetListGUI : public juce::Component,
                      public juce::Button::Listener,
                      public juce::ChangeListener,
                      public TallmarkDragAndDropTarget
{
public:
    /** Shows a menu and answers the chosen id (0: dismissed); tests answer it instead. */
    using MenuHook = std::function<int (juce::PopupMenu&)>;

    /** Asks for a preset file to open, starting at the folder; empty when cancelled. */
    using LoadChooser = std::function<juce::File (const juce::File& start)>;

    /** The listener, when given, is registered with the list for the bar's lifetime. */
    explicit PresetListGUI (PresetListBase& list, PresetListListener* listener = nullptr);
    ~PresetListGUI() override;

    /** Where the preset and snapshot menus go instead of the screen while set. */
    static MenuHook menuHook;

    /** Where the load button's file chooser goes instead of the dialog while set. */
    static LoadChooser loadChooser;

    PresetListBase* getList() const { return list.get(); }

    /** Loads run under the locker, asked before the lock found from the bar. */
    void setEditLocker (EditLocker locker) { editLocker = std::move (locker); }

    //==============================================================================
    /** Fills the preset menu (ids 1 up) and the files its ids stand for. */
    void buildPresetMenu (juce::PopupMenu& menu, juce::StringArray& files);

    /** Loads the file a preset menu id names, in the transaction "change preset" when there is a
        history, else directly; 0 changes nothing. */
    void handlePresetMenuResult (int result, const juce::StringArray& files);

    /** Fills the snapshot menu: the snapshots newest first (id = index + 1), then "clear". In
        delete mode the items delete instead of recalling. */
    void buildSnapshotMenu (juce::PopupMenu& menu, bool deleteMode);

    /** Acts on a snapshot menu id: clear, delete or recall; 0 changes nothing. */
    void handleSnapshotMenuResult (int result, bool deleteMode);

    /** Loads a file as the load button does after its chooser. */
    void loadFile (const juce::File& file);

    static constexpr int clearSnapshotsId = 10000;

    //==============================================================================
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;
    void componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    IconButton snapshotButton{"snapshot"};
    IconButton loadButton{"load"};
    IconButton saveButton{"save"};
    IconButton nextButton{"right"};
    IconButton prevButton{"left"};
    juce::TextButton nameButton;

    SnapshotListGUI& getSnapshotList() { return *snapshotList; }

private:
    void refresh();
    void linkHistory();
    int runMenu (juce::PopupMenu& menu);
    void step (bool forward);
    void applyLoaded (std::unique_ptr<Preset> preset, const juce::String& transactionName);
    static bool refuses (const PresetListBase& list, const Preset& preset);
    bool ownsPress (const juce::MouseEvent& e, const juce::Component& button) const;

    PresetListListener* registeredListener;
    std::unique_ptr<SnapshotListGUI> snapshotList;
    juce::WeakReference<PresetListBase> list;
    EditLocker editLocker;
    juce::WeakReference<OrboHistory> history;
    bool layingOut = false;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListGUI)
};
