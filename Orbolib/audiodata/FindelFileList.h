#pragma once

#include "FindelFile.h"

class LayoutSlotProvider;

/**
    The process-wide list of missing-file records, shown by the missing-files dialog while it is
    not empty. It owns its records and keeps the folders the dialog searches, stored in "path.xml":
    read from the user data folder (else the common one) when the list is made, written to the
    user data folder when it goes. Message thread only.
*/
class FindelFileList : public juce::ListBoxModel,
                       public juce::ChangeBroadcaster,
                       public juce::DeletedAtShutdown
{
public:
    /** A list of its own (the process-wide one is getInstance); reads "path.xml". */
    FindelFileList();

    /** Writes "path.xml" and deletes the remaining records. */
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

    /** The folders the dialog searches. */
    juce::FileSearchPath& getSearchPath() noexcept { return searchPath; }

    /** Points every record at the one item of its name in the search folders, when there is
        exactly one and the record accepts it; names are compared exactly. */
    void search (bool includeSubfolders);

    /** Hands every record's file to its receiver, last first, then deletes those records. */
    void applyAll();

    /** Shows the dialog in the provider's modal slot; nothing without a provider, while the list
        is empty, or while a dialog shown before still exists. */
    void showDialog (LayoutSlotProvider* provider);

    /** The dialog shown last, while it exists. */
    juce::Component* getDialog() const { return dialog.getComponent(); }

    /** The file the search folders are stored in (ORBO_USER_DATA_DIR decides where). */
    static juce::File getUserPathFile();

    int getNumRows() override { return getNumRecords(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

private:
    void readPaths();
    void writePaths() const;

    juce::OwnedArray<FindelFile, juce::CriticalSection> records;
    juce::FileSearchPath searchPath;
    juce::Component::SafePointer<juce::Component> dialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FindelFileList)
    JUCE_DECLARE_NON_COPYABLE (FindelFileList)
};
