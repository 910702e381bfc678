#pragma once

#include "AudioDragAndDropTarget.h"
#include "DropZone.h"

/**
    The drop target mixed into item rows, lists, sliders and slots: it registers the first time
    its component is placed inside the editor and lights its zones, or its whole area, while a
    drag it is interested in runs. The drop is recorded in the history found from its component.
*/
class TallmarkDragAndDropTarget : public AudioDragAndDropTarget
{
public:
    explicit TallmarkDragAndDropTarget (juce::Component& targetComponent);
    ~TallmarkDragAndDropTarget() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void componentParentHierarchyChanged (juce::Component& changed) override;
    void componentMovedOrResized (juce::Component& changed, bool wasMoved, bool wasResized) override;

    /** Default: a tagged-item handler takes a payload holding an entry it accepts. */
    virtual bool canAcceptPayload (TallmarkTreeItemDragAndDropComponent& payload);
    virtual bool acceptsTreeItems() { return true; }

    /** The zones are owned by the subclass that adds them. */
    void addZone (DropZone* zone) { zones.addIfNotAlreadyThere (zone); }
    void removeZone (DropZone* zone) { zones.removeAllInstancesOf (zone); }
    void clearZones() { zones.clear(); }

protected:
    juce::Array<DropZone*> getEffectiveZones() override;

private:
    juce::Array<DropZone*> zones;
    DropZone wholeArea{{}, {}};
};
