#pragma once

#include "LockSource.h"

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

    /** The dragged file paths; none by default. */
    virtual juce::StringArray getDroppedFiles() const { return {}; }

    /** The processing lock a drop's change holds: the one found from the drag's source
        component, or, once that is gone (a view rebuilt during the drag), from the component
        dropped on; the default lock without either. */
    virtual juce::CriticalSection& getDropLock() const { return getDefaultLock(); }
};
