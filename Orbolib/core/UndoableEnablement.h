#pragma once

#include "EnableAbleObject.h"

#include <juce_data_structures/juce_data_structures.h>

/** Switches an object on or off; does nothing once the object is gone. */
class UndoableEnablement : public juce::UndoableAction
{
public:
    /** The old flag is the object's flag now. */
    UndoableEnablement (EnableAbleObject& object, bool newFlag);

    bool perform() override;
    bool undo() override;

private:
    bool apply (bool flag);

    juce::WeakReference<EnableAbleObject> object;
    bool oldFlag;
    bool newFlag;
};
