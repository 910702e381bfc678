#pragma once

#include "FindelFileList.h"

/**
    The missing-files dialog: one row per record, the folders to search, and the buttons "search",
    "include subfolders", "ok" and "cancel". "ok" and "cancel" empty the list and close the modal
    slot the dialog sits in, which deletes the dialog.
*/
class FindelFileDialog : public juce::Component, public juce::Button::Listener
{
public:
    FindelFileDialog (FindelFileList& list, juce::FileSearchPath& searchPath);

    /** Copies the folders edited here back into the list's search folders. */
    ~FindelFileDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The button with this text ("search", "include subfolders", "ok", "cancel"), or null. */
    juce::Button* getButton (const juce::String& text);

    juce::ListBox& getListBox() { return listBox; }
    juce::FileSearchPathListComponent& getPathComponent() { return pathComponent; }

private:
    void close();

    juce::WeakReference<FindelFileList> list;
    juce::FileSearchPath* searchPath;
    juce::ListBox listBox;
    juce::FileSearchPathListComponent pathComponent;
    juce::TextButton searchButton{"search"}, subfoldersButton{"include subfolders"}, okButton{"ok"},
        cancelButton{"cancel"};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindelFileDialog)
};
