// Bytes as the render dialog's settings file: the format stays an index of the registry, the
// save mode 0 or 1, and the path an absolute one, whatever the file holds.
#include "FuzzChecks.h"

#include "product/FreezeSettings.h"

#include "Orbolib/audiodata/AudioFormatManagerEx.h"

using namespace fuzzChecks;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const int numFormats = AudioFormatManagerEx::getInstance()->getNumKnownFormats();

    // Also with an empty registry, where no stored index is valid.
    for (const int formats : {numFormats, 0})
    {
        const auto settings = FreezeSettings::parse (data, size, formats);
        require (settings.format == 0 || (settings.format > 0 && settings.format < formats),
                 "a format outside the registry was taken");
        require (settings.write == 0 || settings.write == 1, "a save mode outside 0..1 was taken");
        require (settings.path.isNotEmpty() && juce::File::isAbsolutePath (settings.path),
                 "an empty or relative path was taken");
    }

    return 0;
}
