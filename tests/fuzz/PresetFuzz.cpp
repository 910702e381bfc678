// A preset file read as the preset menu reads it (outer element only) and as loading reads it.
#include "FuzzChecks.h"
#include "Orbolib/core/Preset.h"

using namespace fuzzChecks;

namespace
{
// One file per process, so that parallel fuzzing processes do not share it.
const juce::File& presetFile()
{
    static const juce::TemporaryFile temp (".xml");
    return temp.getFile();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& file = presetFile();
    require (file.replaceWithData (data, size) || size == 0, "the preset file cannot be written");

    juce::String error;
    const auto outer = GuardedReader::parseXml (file, &error, true);
    requireGuardedXml (outer.get(), error);

    const Preset preset (file);

    if (preset.failedToLoad())
    {
        require (preset.getTagName() == "tmp" && preset.getNumChildElements() == 0,
                 "a preset that failed to load holds content");
    }
    else
    {
        require (elementDepth (preset) <= GuardedReader::maxDepth, "a preset deeper than the limit was read");
        require (outer != nullptr && outer->getTagName() == preset.getTagName(),
                 "the menu does not list by its outer element a preset that loads");

        const Preset copy (preset);
        require (copy.equals (preset), "a preset differs from its copy");
    }

    return 0;
}
