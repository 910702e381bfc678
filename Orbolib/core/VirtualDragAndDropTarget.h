#pragma once

class DragPayload;

/** The model side of an internal drop: the GUI asks the object under the mouse. */
class VirtualDragAndDropTarget
{
public:
    virtual ~VirtualDragAndDropTarget() = default;

    virtual bool isInterestedInDrag (DragPayload* payload)
    {
        (void) payload;
        return false;
    }

    virtual void itemDropped (int x, int y, DragPayload* payload)
    {
        (void) x, (void) y, (void) payload;
    }

    virtual void itemDragMove (int x, int y, DragPayload* payload)
    {
        (void) x, (void) y, (void) payload;
    }
};
