/*
 * Stores the file before broadcasting; an equal file broadcasts too.
 */
#include "ManagedFile.h"

void ManagedFile::setFile (const juce::File& newFile)
{
    file = newFile;
    sendChangeMessage();
}
