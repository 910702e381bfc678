// JUCE's LV2 turtle writer with the data folders moved into the build tree: the plug-in it
// loads builds a processor, and that must not create settings or a database in the real folders.
#include <cstdlib>

namespace
{
// Runs before main, so before the plug-in library is loaded and reads the environment.
const bool dataFoldersMoved = []
{
    ::setenv ("ORBO_USER_DATA_DIR", VORN_LV2_HELPER_DATA_DIR "/user", 1);
    ::setenv ("ORBO_COMMON_DATA_DIR", VORN_LV2_HELPER_DATA_DIR "/common", 1);
    // JUCE asks gsettings for the desktop's theme; its default backend keeps a cache under HOME.
    ::setenv ("GSETTINGS_BACKEND", "memory", 1);
    return true;
}();
} // namespace

#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
