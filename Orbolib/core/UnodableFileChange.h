#pragma once

#include "FileReciever.h"

#include <juce_data_structures/juce_data_structures.h>

/** The undoable hand-over of a file to a receiver: perform gives it the new file, undo the file
    it had when the action was made. Both fail once the receiver is gone. */
class UnodableFileChange : public juce::UndoableAction
{
public:
    UnodableFileChange (FileReciever& receiver, const juce::File& newFile);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    bool handOver (const juce::File& file);

    juce::WeakReference<FileReciever> receiver;
    juce::File oldFile;
    juce::File newFile;

    JUCE_DECLARE_NON_COPYABLE (UnodableFileChange)
};
