#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileReciever;

/** A property row choosing a file. For a receiver each accepted choice is one undoable step
    "change file" in the history above the row (without a history the file is handed over at
    once); for a value the value becomes the chosen file's full path. */
class FilePropertyComp : public juce::PropertyComponent, public juce::FilenameComponentListener
{
public:
    FilePropertyComp (const juce::String& name, FileReciever& receiver, bool canEditFileName,
                      bool isDirectory, bool isForSaving, const juce::String& fileBrowserWildcard,
                      const juce::String& enforcedSuffix, const juce::String& textWhenNothingSelected);

    /** Edits a value holding a file path; the chooser starts at the file it names. */
    FilePropertyComp (const juce::String& name, const juce::Value& pathValue, bool canEditFileName,
                      bool isDirectory, bool isForSaving, const juce::String& fileBrowserWildcard,
                      const juce::String& enforcedSuffix, const juce::String& textWhenNothingSelected);
    ~FilePropertyComp() override;

    /** The edited path value (unused for a receiver). */
    juce::Value& getValue() { return value; }

    juce::FilenameComponent& getChooser() { return chooser; }

    void refresh() override {}
    void filenameComponentChanged (juce::FilenameComponent* component) override;

private:
    juce::FilenameComponent chooser;
    juce::WeakReference<FileReciever> receiver;
    juce::Value value;
    bool editsValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropertyComp)
};
