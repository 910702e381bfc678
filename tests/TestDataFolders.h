#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/**
    Points ORBO_COMMON_DATA_DIR and ORBO_USER_DATA_DIR at two fresh temporary folders for the
    object's lifetime, so tests never touch the real data folders. The folders are created; the
    previous values come back and the folders are deleted at the end.
*/
class TestDataFolders
{
public:
    TestDataFolders()
        : root (juce::File::createTempFile ("orbo-data"))
        , common (root.getChildFile ("common"))
        , user (root.getChildFile ("user"))
    {
        common.createDirectory();
        user.createDirectory();
        save ("ORBO_COMMON_DATA_DIR", previousCommon, hadCommon);
        save ("ORBO_USER_DATA_DIR", previousUser, hadUser);
        setenv ("ORBO_COMMON_DATA_DIR", common.getFullPathName().toRawUTF8(), 1);
        setenv ("ORBO_USER_DATA_DIR", user.getFullPathName().toRawUTF8(), 1);
    }

    ~TestDataFolders()
    {
        restore ("ORBO_COMMON_DATA_DIR", previousCommon, hadCommon);
        restore ("ORBO_USER_DATA_DIR", previousUser, hadUser);
        root.deleteRecursively();
    }

    const juce::File root, common, user;

private:
    static void save (const char* name, juce::String& value, bool& had)
    {
        const char* current = std::getenv (name);
        had = current != nullptr;
        value = had ? juce::String (current) : juce::String();
    }

    static void restore (const char* name, const juce::String& value, bool had)
    {
        if (had)
            setenv (name, value.toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    juce::String previousCommon, previousUser;
    bool hadCommon = false, hadUser = false;

    JUCE_DECLARE_NON_COPYABLE (TestDataFolders)
};
