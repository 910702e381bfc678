#pragma once

#include "Orbolib/core/HeldModifiers.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioDragAndDropContainer;
class DropZone;
class TallmarkTreeItemDragAndDropComponent;

/**
    A drop target of the editor: it registers with a drag container, takes internal drags and
    files from the operating system, and hands every drop to payloadDropped. Message thread only.
*/
class AudioDragAndDropTarget : public juce::DragAndDropTarget,
                               public juce::FileDragAndDropTarget,
                               public juce::ComponentListener
{
public:
    /** Told of every drop that reaches the default payloadDropped. */
    struct DropListener
    {
        virtual ~DropListener() = default;
        virtual void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload) = 0;
    };

    AudioDragAndDropTarget();
    ~AudioDragAndDropTarget() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    virtual bool acceptsFiles (const juce::StringArray& files);

    /** A fresh payload with the files, last first, goes to payloadDropped. */
    virtual void browserFilesDropped (const juce::StringArray& files, int x, int y);

    /** Remembers whether the popup modifiers are held now and answers the keys held. */
    virtual HeldModifiers::Keys captureModifiers();

    virtual bool acceptsChainElements() { return true; }
    virtual bool acceptsBrowserFiles() { return true; }

    /** Every drop listener, last to first. */
    virtual void payloadDropped (int x, int y, TallmarkTreeItemDragAndDropComponent& payload);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Leaves the old container and joins the new one (null: none). */
    void setContainer (AudioDragAndDropContainer* newContainer);
    AudioDragAndDropContainer* getContainer() const;

    void addDropListener (DropListener* listener) { dropListeners.addIfNotAlreadyThere (listener); }
    void removeDropListener (DropListener* listener) { dropListeners.removeAllInstancesOf (listener); }

    /** Draws the zones while a drag runs that this target is interested in. */
    void paintDropZones (juce::Graphics& g);

    bool isDragging() const { return dragging; }
    bool isInterested() const { return interested; }
    bool isPopupDrag() const { return popupDrag; }
    DropZone* getActiveZone() const;

    juce::Component* getTargetComponent() const { return component.get(); }

protected:
    /** The zones tested and drawn: the subclass's zones, or one covering the whole component. */
    virtual juce::Array<DropZone*> getEffectiveZones() { return {}; }

    void repaintTarget();

    juce::WeakReference<juce::Component> component;
    juce::String lastDescription;
    bool lastAnswer = false;
    bool popupDrag = false;
    bool interested = false;
    bool dragging = false;
    juce::WeakReference<DropZone> activeZone;

private:
    friend class AudioDragAndDropContainer;

    juce::WeakReference<AudioDragAndDropContainer> container;
    juce::Array<DropListener*> dropListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDragAndDropTarget)
    JUCE_DECLARE_NON_COPYABLE (AudioDragAndDropTarget)
};
