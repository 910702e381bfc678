#include "TestDataFolders.h"

#include <Orbolib/core/ErrorAlert.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <iostream>

// Message-thread objects (change broadcasters, timers) need JUCE initialised, also headless.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    // No test reaches the real data folders, and no test opens a real alert window (a modal loop
    // would hang the run): an "error" alert that no test expects is only printed.
    TestDataFolders dataFolders;
    ErrorAlert::setHandler ([] (const juce::String& message)
                            { std::cerr << "unexpected \"error\" alert: " << message << std::endl; });

    const auto result = RUN_ALL_TESTS();

    // Singletons that write files when they go (the missing-file list's "path.xml") go while the
    // data folders still point at the temporary ones.
    juce::DeletedAtShutdown::deleteAll();
    ErrorAlert::setHandler (nullptr);
    return result;
}
