#pragma once

#include "FindelFile.h"

/**
    One row of the missing-files dialog: a file chooser for one record, highlighted until the
    record points at an existing file. The record may be deleted before the row ("ok" and
    "cancel" delete the records, then the dialog), so the row holds it weakly and touches it only
    while it exists.
*/
class FindelFileComponent : public juce::FilenameComponent,
                            public juce::ChangeListener,
                            private juce::FilenameComponentListener
{
public:
    explicit FindelFileComponent (FindelFile& record);
    ~FindelFileComponent() override;

    void paint (juce::Graphics& g) override;

    /** Shows the record's file (without notifying anyone) and repaints. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    FindelFile* getRecord() const { return record.get(); }

private:
    // The record takes the row's choices through here, so a freed record is never called.
    void filenameComponentChanged (juce::FilenameComponent* component) override;

    juce::WeakReference<FindelFile> record;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindelFileComponent)
};
