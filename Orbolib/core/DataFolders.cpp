#include "DataFolders.h"

namespace
{
// Tests and packaging point the roots elsewhere; an empty variable counts as unset.
juce::File folderFromEnvironment (const char* variable, juce::File::SpecialLocationType location)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (variable, {});

    if (path.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);

    return juce::File::getSpecialLocation (location).getChildFile ("Orbo");
}
} // namespace

juce::File getCommonDataFolder()
{
    return folderFromEnvironment ("ORBO_COMMON_DATA_DIR", juce::File::commonApplicationDataDirectory);
}

juce::File getUserDataFolder()
{
    return folderFromEnvironment ("ORBO_USER_DATA_DIR", juce::File::userApplicationDataDirectory);
}
