/*
 * Carries a file choice into the record and from there to a weakly held receiver. Storing a choice
 * tells the change listeners, but the receiver gets the file when apply runs.
 */
#include "FindelFile.h"

FindelFile::FindelFile (FileReciever* r)
    : receiver (r)
{
}

FindelFile::~FindelFile() = default;

void FindelFile::filenameComponentChanged (juce::FilenameComponent* component)
{
    if (component == nullptr)
        return;

    if (const auto chosen = component->getCurrentFile(); canAccept (chosen))
        setFile (chosen);
}

bool FindelFile::canAccept (const juce::File& candidate)
{
    if (! candidate.existsAsFile())
        return false;

    if (auto* r = receiver.get())
        return r->acceptsFile (candidate);

    return true;
}

void FindelFile::setFile (const juce::File& newFile)
{
    // Setting the same file again sends no message, so listeners are not refreshed for nothing.
    if (newFile == file)
        return;

    file = newFile;
    sendChangeMessage();
}

void FindelFile::apply()
{
    if (auto* r = receiver.get())
        r->receiveFile (file);

    sendChangeMessage();
}
