#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class AudioDataClient;

/**
    The undoable choice of a sample file for a client; does nothing once the client is gone.

    The first perform applies at once (the drop, the menu and the sound's load wait for it). Undo
    and every later perform run inside the history's processing lock, where reading and hashing a
    file would make the audio wait for the disk: they post the change and return, and the change
    arrives with the next message loop. A new action, or a first perform, on the message thread
    applies the changes still posted first, so that they keep their order. Message thread.
*/
class LoadFileToSound : public juce::UndoableAction
{
public:
    /** Remembers the client's reference as it is now (path and md5, even of a missing file) for undo. */
    LoadFileToSound (const juce::File& newFile, AudioDataClient* client);

    bool perform() override;
    bool undo() override;

    /** Releases the client's data and restores it from a stored "audiodataclient" reference, then
        requests the data; a missing file files its missing-file record again. */
    static void restoreReference (AudioDataClient& client, const juce::XmlElement& reference);

private:
    juce::WeakReference<AudioDataClient> client;
    std::shared_ptr<const juce::XmlElement> previousReference;
    juce::File newFile;
    bool performedOnce = false;
};
