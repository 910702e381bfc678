#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileReciever;

/** A property row choosing the file of a receiver. Each accepted choice is one undoable step
    "change file" in the history above the row; without a history the file is handed over at once. */
class FilePropertyComp : public juce::PropertyComponent, public juce::FilenameComponentListener
{
public:
    FilePropertyComp (const juce::String& name, FileReciever& receiver, bool canEditFileName,
                      bool isDirectory, bool isForSaving, const juce::String& fileBrowserWildcard,
                      const juce::String& enforcedSuffix, const juce::String& textWhenNothingSelected);
    ~FilePropertyComp() override;

    juce::FilenameComponent& getChooser() { return chooser; }

    void refresh() override {}
    void filenameComponentChanged (juce::FilenameComponent* component) override;

private:
    juce::FilenameComponent chooser;
    juce::WeakReference<FileReciever> receiver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropertyComp)
};
