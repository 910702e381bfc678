#pragma once

#include "Orbolib/core/DragPayload.h"
#include "Orbolib/core/IconSource.h"
#include "Orbolib/core/TaggedItemBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrboHistory;
class TaggedItemHandler;
class TaggedItemSource;

/**
    The payload of every internal drag: the dragged objects, files and tagged items, the history
    the drop is performed in and the modifiers of the gesture. It is the drag's source component
    and paints the drag image. One instance per process, deleted when the framework shuts down.
    Message thread only.

    The dragged objects are held weakly: an object deleted while the payload holds it is skipped
    by every query.
*/
class TallmarkTreeItemDragAndDropComponent : public juce::Component,
                                             public juce::DeletedAtShutdown,
                                             public DragPayload
{
public:
    TallmarkTreeItemDragAndDropComponent();
    ~TallmarkTreeItemDragAndDropComponent() override;

    JUCE_DECLARE_SINGLETON (TallmarkTreeItemDragAndDropComponent, false)

    /** The payload, emptied; every drag source calls it before filling it. */
    static TallmarkTreeItemDragAndDropComponent* beginNewDrag();

    /** Deletes the owned tagged items and chain elements and empties the files and dragged objects;
        the target, source, history and modifiers stay. */
    void clear();

    template <class T> void addDraggable (T* object) { addDraggablePointer (object); }

    void addDraggablePointer (DraggableObject* object);
    void addFile (const juce::String& path);

    /** Takes a copy of a browser entry for the drag: its file when it exists, else the chain
        element its file holds, if any. */
    void addOwnedTaggedItem (TaggedItemBase& entry);

    void setHistory (OrboHistory* history);
    OrboHistory* getHistory() const override;

    void setTargetComponent (juce::Component* component);
    juce::Component* getTargetComponent() const { return targetComponent.get(); }
    juce::Component* getSourceComponent() const { return sourceComponent.get(); }

    juce::ModifierKeys getDragModifiers() const override { return dragModifiers; }
    void setDragModifiers (juce::ModifierKeys mods) { dragModifiers = mods; }

    /** The most recently added live dragged object that is an AudioItem, or null. */
    AudioItem* getFirstAudioItem() const override;

    /** The live dragged tagged items, the most recently added first. */
    juce::Array<TaggedItemBase*> getTaggedItems() const override;

    /** Every live dragged tagged item in the order added, each offered to the handler first. */
    juce::Array<TaggedItemBase*> convertTaggedItems (TaggedItemHandler& handler) const;

    bool isAnyTaggedItemAccepted (TaggedItemHandler& handler) const;
    TaggedItemSource* getFirstTaggedItemSource() const;
    bool containsTaggedItemOfType (const juce::String& type) const;

    /** The file of the earliest added tagged item of the type, read through the guarded reader;
        null when there is none or it is refused. The caller owns it. */
    std::unique_ptr<juce::XmlElement> getTaggedItemXml (const juce::String& type) const;

    /** The full path of that item's file, or an empty string. */
    juce::String getTaggedItemText (const juce::String& type) const;

    juce::StringArray getFiles() const { return files; }
    juce::StringArray getDroppedFiles() const override { return files; }

    juce::CriticalSection& getDropLock() const override;

    /** The files, then the files of the owned tagged items, most recently added first. */
    juce::StringArray getFilesAndItemTexts() const;

    /** The chain elements read from dragged tagged items; owned until the next clear. */
    const juce::OwnedArray<juce::XmlElement>& getChainElementDescriptions() const
    {
        return chainElementDescriptions;
    }

    /** Stops the preview of the earliest added tagged item. */
    void notifyLastTaggedItem();

    /** The component's own painting in a cleared image of its size. */
    static juce::Image createDragImage (juce::Component& component);

    /** Starts the drag through the outermost drag container above the source; false without one
        or while a drag runs. */
    bool startDrag (juce::Component* sourceComponent);

    /** The number of dragged objects still alive. */
    int getNumDraggedObjects() const;

    /** The dragged objects still alive, in the order added. */
    juce::Array<DraggableObject*> getLiveDraggedObjects() const { return liveDraggedObjects(); }

    void paint (juce::Graphics& g) override;

    static constexpr const char* description = "orbodndsource";

private:
    juce::Array<DraggableObject*> liveDraggedObjects() const;
    TaggedItemBase* findEarliestTaggedItemOfType (const juce::String& type) const;

    juce::CriticalSection lock;
    juce::ModifierKeys dragModifiers;
    juce::OwnedArray<juce::XmlElement> chainElementDescriptions;
    juce::WeakReference<juce::Component> targetComponent;
    juce::WeakReference<juce::Component> sourceComponent;
    juce::WeakReference<OrboHistory> history;
    juce::Array<juce::WeakReference<DraggableObject>> draggedObjects;
    juce::StringArray files;
    juce::OwnedArray<TaggedItemBase> ownedTaggedItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TallmarkTreeItemDragAndDropComponent)
};
