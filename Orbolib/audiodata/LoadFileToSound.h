#pragma once

#include <juce_data_structures/juce_data_structures.h>

class AudioDataClient;

/** The undoable choice of a sample file for a client; does nothing once the client is gone. */
class LoadFileToSound : public juce::UndoableAction
{
public:
    /** Remembers the file of the part the client holds now (or the empty file) for undo. */
    LoadFileToSound (const juce::File& newFile, AudioDataClient* client);

    bool perform() override;
    bool undo() override;

private:
    juce::WeakReference<AudioDataClient> client;
    juce::File previousFile;
    juce::File newFile;
};
