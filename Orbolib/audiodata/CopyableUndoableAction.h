#pragma once

#include "CopyableObject.h"

#include <juce_data_structures/juce_data_structures.h>

/**
    Makes an edit of a marker or a region undoable: it keeps copies of the state before and after
    and applies one or the other to the target while the target lives.
*/
template <class T> class CopyableUndoableAction : public juce::UndoableAction
{
public:
    CopyableUndoableAction (T& targetObject, const T& oldStateToKeep, const T& newStateToKeep)
        : target (&targetObject)
    {
        oldState.copyFrom (oldStateToKeep);
        newState.copyFrom (newStateToKeep);
    }

    bool perform() override
    {
        auto* t = target.get();

        if (t == nullptr)
            return false;

        t->copyFrom (newState);
        t->afterPerform();
        return true;
    }

    bool undo() override
    {
        auto* t = target.get();

        if (t == nullptr)
            return false;

        t->copyFrom (oldState);
        t->afterUndo();
        return true;
    }

    int getSizeInUnits() override { return 10; }

    const T& getOldState() const noexcept { return oldState; }
    const T& getNewState() const noexcept { return newState; }

private:
    T oldState, newState;
    juce::WeakReference<T> target;

    JUCE_DECLARE_NON_COPYABLE (CopyableUndoableAction)
};
