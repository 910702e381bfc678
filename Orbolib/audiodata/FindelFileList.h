#pragma once

#include "FindelFile.h"

/**
    The process-wide list of missing-file records, shown by the missing-files dialog while it is
    not empty. It owns its records.
*/
class FindelFileList : public juce::ChangeBroadcaster, public juce::DeletedAtShutdown
{
public:
    ~FindelFileList() override;

    /** The list, created on first use. */
    static FindelFileList* getInstance();

    /** Takes the record over, appends it and sends a change message. */
    void add (FindelFile* record);

    /** Deletes every record, last first. */
    void clear();

    int getNumRecords() const;
    bool isEmpty() const { return getNumRecords() == 0; }

    /** The record at the index, or null. */
    FindelFile* getRecord (int index) const;

private:
    FindelFileList() = default;

    juce::OwnedArray<FindelFile, juce::CriticalSection> records;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FindelFileList)
    JUCE_DECLARE_NON_COPYABLE (FindelFileList)
};
