/*
 * Links a file chooser to one of two targets, told apart by editsValue: a receiver held weakly, or
 * a shared juce::Value. Both constructors set the chooser's starting file and then listen to it;
 * filenameComponentChanged() carries each later choice to the target.
 */
#include "FilePropertyComp.h"

#include "Orbolib/core/HistorySource.h"
#include "Orbolib/core/OrboHistory.h"
#include "Orbolib/core/UnodableFileChange.h"

FilePropertyComp::FilePropertyComp (const juce::String& name, FileReciever& r, bool canEditFileName,
                                    bool isDirectory, bool isForSaving, const juce::String& wildcard,
                                    const juce::String& suffix, const juce::String& textWhenNothingSelected)
    : juce::PropertyComponent (name, 25)
    , chooser (name, r.getFile(), canEditFileName, isDirectory, isForSaving, wildcard, suffix,
               textWhenNothingSelected)
    , receiver (&r)
{
    addAndMakeVisible (chooser);
    chooser.addListener (this);
}

FilePropertyComp::FilePropertyComp (const juce::String& name, const juce::Value& pathValue, bool canEditFileName,
                                    bool isDirectory, bool isForSaving, const juce::String& wildcard,
                                    const juce::String& suffix, const juce::String& textWhenNothingSelected)
    : juce::PropertyComponent (name, 25)
    , chooser (name, juce::File::isAbsolutePath (pathValue.toString()) ? juce::File (pathValue.toString()) : juce::File(),
               canEditFileName, isDirectory, isForSaving, wildcard, suffix, textWhenNothingSelected)
    , editsValue (true)
{
    // Sharing the caller's value source, not copying its content, is what makes a later assignment
    // reach the caller.
    value.referTo (pathValue);
    addAndMakeVisible (chooser);
    chooser.addListener (this);
}

FilePropertyComp::~FilePropertyComp()
{
    chooser.removeListener (this);
}

void FilePropertyComp::filenameComponentChanged (juce::FilenameComponent*)
{
    const auto f = chooser.getCurrentFile();

    if (editsValue)
    {
        value = f.getFullPathName();
        return;
    }

    auto* r = receiver.get();

    // The receiver may be deleted before the row; the choice then goes nowhere.
    if (r == nullptr)
        return;

    // A refused file must not stay on show as if it had been taken.
    if (!r->acceptsFile (f))
    {
        // Without a notification the reset does not come back here as a new choice.
        chooser.setCurrentFile (r->getFile(), false, juce::dontSendNotification);
        return;
    }

    // Without a history the change applies at once and leaves no undo step.
    beginTransaction ("change file", &chooser);
    // The transaction is begun first, so the change gets a step of its own instead of joining the
    // previous one.
    performUndoable (std::make_unique<UnodableFileChange> (*r, f), &chooser);
}
