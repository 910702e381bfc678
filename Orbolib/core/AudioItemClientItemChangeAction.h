#pragma once

#include <juce_data_structures/juce_data_structures.h>

class AudioItem;
class AudioItemClient;

/** The undoable change of a reference's item; a vanished item counts as none. */
class AudioItemClientItemChangeAction : public juce::UndoableAction
{
public:
    /** The old item is the reference's item now. */
    AudioItemClientItemChangeAction (AudioItemClient& client, AudioItem* newItem);

    /** False once the reference is gone. */
    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool apply (const juce::WeakReference<AudioItem>& target);

    juce::WeakReference<AudioItemClient> client;
    juce::WeakReference<AudioItem> oldItem;
    juce::WeakReference<AudioItem> newItem;
};
