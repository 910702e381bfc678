#pragma once

#include <juce_data_structures/juce_data_structures.h>

class MuteSoloItem;

/** The undoable change of an item's muted flag. */
class UndoAbleMutoSoloChange : public juce::UndoableAction
{
public:
    /** Toggles the flag. */
    explicit UndoAbleMutoSoloChange (MuteSoloItem& item);

    /** Sets the flag to the given value. */
    UndoAbleMutoSoloChange (MuteSoloItem& item, bool newMuted);

    /** False once the item is gone. */
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool apply (bool value);

    juce::WeakReference<MuteSoloItem> item;
    bool oldMuted;
    bool newMuted;
};
