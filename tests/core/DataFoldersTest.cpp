#include "TestDataFolders.h"

#include <Orbolib/core/DataFolders.h>

#include <gtest/gtest.h>

TEST (DataFolders, environmentReplacesTheWholeRoot)
{
    TestDataFolders folders;

    // The variable is the root itself: no "Orbo" below it.
    EXPECT_EQ (folders.common, getCommonDataFolder());
    EXPECT_EQ (folders.user, getUserDataFolder());
}

TEST (DataFolders, withoutEnvironmentTheMakerFolderOfTheSystemLocations)
{
    TestDataFolders folders;
    unsetenv ("ORBO_COMMON_DATA_DIR");
    setenv ("ORBO_USER_DATA_DIR", "", 1);

    // Only paths are compared; nothing is created there.
    EXPECT_EQ (
        juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Orbo"),
        getCommonDataFolder());
    EXPECT_EQ (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Orbo"),
        getUserDataFolder());
}

TEST (DataFolders, relativeRootIsTakenFromTheWorkingDirectory)
{
    TestDataFolders folders;
    setenv ("ORBO_USER_DATA_DIR", "some/relative", 1);
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory().getChildFile ("some/relative"), getUserDataFolder());
}

TEST (DataFolders, everyTestRunsWithTemporaryRoots)
{
    // Set by the test main for the whole run, also where a test makes no folders of its own.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    EXPECT_TRUE (getCommonDataFolder().isAChildOf (temp)) << getCommonDataFolder().getFullPathName();
    EXPECT_TRUE (getUserDataFolder().isAChildOf (temp)) << getUserDataFolder().getFullPathName();
    EXPECT_TRUE (getUserDataFolder().isDirectory());
}
