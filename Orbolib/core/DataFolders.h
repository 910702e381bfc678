#pragma once

#include <juce_core/juce_core.h>

/** The maker's folder "Orbo" in the system's common application-data folder: factory presets and
    other shared data. ORBO_COMMON_DATA_DIR, when set, replaces the whole path. Not created here. */
juce::File getCommonDataFolder();

/** The maker's folder "Orbo" in the user's application-data folder: user presets and files.
    ORBO_USER_DATA_DIR, when set, replaces the whole path. Not created here. */
juce::File getUserDataFolder();
