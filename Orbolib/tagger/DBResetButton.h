#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Sortelle;

/** The property row "create DB": chooses a file name and switches the browser's database to it,
    as the undoable step "change db" when a history is found above the row. */
class DBResetButton : public juce::ButtonPropertyComponent
{
public:
    explicit DBResetButton (Sortelle& sortelle);

    void buttonClicked() override;
    juce::String getButtonText() const override { return "create DB"; }

    /** Asks for the file to save to, starting in the folder; an empty file when cancelled. Tests
        override it, so no chooser opens. */
    virtual juce::File chooseFile (const juce::File& startFolder);

private:
    juce::WeakReference<Sortelle> sortelle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBResetButton)
};
