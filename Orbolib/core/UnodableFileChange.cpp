/*
 * Hands one of two files to a receiver; the old one is read at construction, so create the action
 * before changing the receiver's file.
 */
#include "UnodableFileChange.h"

UnodableFileChange::UnodableFileChange (FileReciever& r, const juce::File& f)
    : receiver (&r)
    , oldFile (r.getFile())
    , newFile (f)
{
}

bool UnodableFileChange::perform()
{
    return handOver (newFile);
}

bool UnodableFileChange::undo()
{
    return handOver (oldFile);
}

bool UnodableFileChange::handOver (const juce::File& file)
{
    auto* r = receiver.get();
    if (r == nullptr)
        return false;

    r->receiveFile (file);
    return true;
}
