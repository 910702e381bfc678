#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Message-thread objects (change broadcasters, timers) need JUCE initialised, also headless.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
