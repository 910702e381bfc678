#pragma once

class TallmarkTreeItemDragAndDropComponent;

/** The model side of an internal drop: the GUI asks the object under the mouse. */
class VirtualDragAndDropTarget
{
public:
    virtual ~VirtualDragAndDropTarget() = default;

    virtual bool isInterestedInDrag (TallmarkTreeItemDragAndDropComponent* payload)
    {
        (void) payload;
        return false;
    }

    virtual void itemDropped (int x, int y, TallmarkTreeItemDragAndDropComponent* payload)
    {
        (void) x, (void) y, (void) payload;
    }

    virtual void itemDragMove (int x, int y, TallmarkTreeItemDragAndDropComponent* payload)
    {
        (void) x, (void) y, (void) payload;
    }
};
