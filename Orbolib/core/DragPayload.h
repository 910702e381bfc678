#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioItem;
class OrboHistory;
class TaggedItemBase;

/**
    What model-side drop targets read of an internal drag: the process-wide drag component
    implements it, so the model never includes a widget header.
*/
class DragPayload
{
public:
    virtual ~DragPayload() = default;

    /** The history the drop is performed in (the target sets its own just before the drop), or null. */
    virtual OrboHistory* getHistory() const = 0;

    /** The most recently added dragged object that is an AudioItem, or null. */
    virtual AudioItem* getFirstAudioItem() const = 0;

    /** The dragged tagged items, the most recently added first. */
    virtual juce::Array<TaggedItemBase*> getTaggedItems() const = 0;

    /** The mouse modifiers of the gesture that started the drag. */
    virtual juce::ModifierKeys getDragModifiers() const = 0;
};
