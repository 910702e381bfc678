#pragma once

#include "AudioItemCompLight.h"
#include "DropZone.h"
#include "MuteButton.h"
#include "SoloButton.h"
#include "TallmarkDragAndDropTarget.h"

#include <functional>

class AudioItem;
class AudioItemList;
class ContextEditorSourceForwarder;

/**
    The row of one model item in every list of the editor: mute and solo buttons, name, delete
    button, the item's context menu, a drag source and a drop target ("drop before", "drop
    after"). Product rows derive from it and extend the menu. Model changes take the processing
    lock found above the row, around the change only; menus are shown first, outside the lock.
*/
class AudioItemComp : public AudioItemCompLight, public TallmarkDragAndDropTarget
{
public:
    explicit AudioItemComp (AudioItem& item);
    ~AudioItemComp() override;

    AudioItem* getAudioItem() const { return audioItem.get(); }
    AudioItemList* getItemList() const { return itemList.get(); }

    /** Menu ids relative to the base handed to addContextMenuItems. */
    enum MenuIds
    {
        removeId = 1,
        duplicateId = 4,
        insertBeforeId = 5,
        insertAfterId = 6
    };

    /** Adds "remove" (only when the item may be removed; enabled above the list's minimum
        count), "duplicate" and the "insert new" section with "before" and "after". */
    virtual void addContextMenuItems (juce::PopupMenu& menu, int idBase);

    /** Acts on an absolute id in the history above the row, under the processing lock; 0 and
        unknown ids do nothing. */
    virtual void contextMenuResult (int id);

    /** Builds the menu, shows it (through menuHook when set) and acts on the choice. */
    void showContextMenu();

    /** Where menus of rows go instead of the screen while set (tests answer it). */
    static std::function<int (juce::PopupMenu&)> menuHook;

    /** Shows a menu: menuHook, or the screen. */
    int runMenu (juce::PopupMenu& menu);

    // drop target
    bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload) override;
    void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) override;

    /** Handed on to the item's drag-move hook, empty by default. */
    virtual void payloadDraggedOver (int x, int y, TallmarkTreeItemDragAndDropComponent& payload);

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    MuteButton& getMuteButton() { return muteButton; }
    SoloButton& getSoloButton() { return soloButton; }
    DropZone& getDropBeforeZone() { return dropBefore; }
    DropZone& getDropAfterZone() { return dropAfter; }

protected:
    void deleteClicked() override;

    /** The row's own handling, and the context editor is not pointed at this item by them. */
    void ignoreChildMouseEvents (juce::Component& child) override;

    /** Whether a drop of this payload would need to take the item out and the item is locked. */
    virtual bool refusesDrop (TallmarkTreeItemDragAndDropComponent& payload);

private:
    juce::WeakReference<AudioItem> audioItem;
    juce::WeakReference<AudioItemList> itemList;
    MuteButton muteButton;
    SoloButton soloButton;
    DropZone dropBefore{"drop before", {}};
    DropZone dropAfter{"drop after", {}};
    std::unique_ptr<ContextEditorSourceForwarder> contextForwarder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemComp)
};
