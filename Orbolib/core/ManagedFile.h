#pragma once

#include "FileReciever.h"

#include <juce_events/juce_events.h>

/** A file holder that broadcasts every change of its file. JUCE 7's File is final, so the file is
    held as a member and the holder converts to it. */
class ManagedFile : public juce::ChangeBroadcaster, public FileReciever
{
public:
    ManagedFile() = default;
    explicit ManagedFile (const juce::File& f) : file (f) {}
    ~ManagedFile() override = default;

    /** Assigns the file and sends a change message. */
    virtual void setFile (const juce::File& newFile);
    juce::File getFile() const override { return file; }
    void receiveFile (const juce::File& newFile) override { setFile (newFile); }

    operator const juce::File&() const noexcept { return file; }

private:
    juce::File file;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ManagedFile)
};
