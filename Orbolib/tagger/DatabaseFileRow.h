#pragma once

#include "Orbolib/core/FileReciever.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The property row "db" of the browser's database file; it holds the database weakly and shows
    no chooser until the widget kit's file row takes its place. */
class DatabaseFileRow : public juce::PropertyComponent
{
public:
    explicit DatabaseFileRow (FileReciever& database);

    /** Null once the database is gone. */
    FileReciever* getReceiver() const { return receiver.get(); }

    void refresh() override {}

private:
    juce::WeakReference<FileReciever> receiver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DatabaseFileRow)
};
