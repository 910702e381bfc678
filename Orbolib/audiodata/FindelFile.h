#pragma once

#include "Orbolib/core/FileReciever.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A record of a missing file on the missing-file list: first the missing file, then the
    replacement the user or the search found, which apply hands to the object that wants it.
*/
class FindelFile : public juce::FilenameComponentListener, public juce::ChangeBroadcaster, public FileReciever
{
public:
    /** The receiver may be null; it is held weakly. */
    explicit FindelFile (FileReciever* receiver);
    ~FindelFile() override;

    /** Takes a file chosen in a row of the missing-files dialog when canAccept agrees. */
    void filenameComponentChanged (juce::FilenameComponent* component) override;

    /** An existing file that the receiver accepts (any existing file without a receiver). */
    virtual bool canAccept (const juce::File& candidate);

    /** Stores a different file and sends a change message. */
    virtual void setFile (const juce::File& newFile);

    virtual void setName (const juce::String& newName) { name = newName; }
    const juce::String& getName() const noexcept { return name; }

    bool acceptsFile (const juce::File& candidate) override { return canAccept (candidate); }
    void receiveFile (const juce::File& newFile) override { setFile (newFile); }
    juce::File getFile() const override { return file; }

    /** Hands the record's file to the receiver while it lives, then sends a change message. */
    void apply();

    FileReciever* getReceiver() const { return receiver.get(); }

private:
    juce::WeakReference<FileReciever> receiver;
    juce::String name;
    juce::File file;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FindelFile)
    JUCE_DECLARE_NON_COPYABLE (FindelFile)
};
