#include "Version.h"

// The build system passes the commit and the time of configuration; a build outside it still
// compiles and says so in the commit id.
#ifndef ORBO_BUILD_COMMIT
#define ORBO_BUILD_COMMIT "0000000"
#endif

#ifndef ORBO_BUILD_TIME_MS
#define ORBO_BUILD_TIME_MS 0
#endif

juce::String getVersionText()
{
    return "1.8";
}

double getVersionNumber()
{
    return getVersionText().getDoubleValue();
}

juce::String getBuildText()
{
    const juce::Time buildTime ((juce::int64)ORBO_BUILD_TIME_MS);
    return juce::String (ORBO_BUILD_COMMIT).substring (0, 7) + " built " +
           buildTime.formatted ("%A %d. %B %H:%M:%S");
}
