// The instrument's shared resources read from outside XML (a state or a preset): sources, sounds
// and voice groups act clamped, every connection joins a source the resources hold or waits, and
// a slice renders finite output.
#include "FuzzSoundFiles.h"

#include "instrument/SamplerResources.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
// Items are compared by pointer identity, so a source that merely carries the same id as a held
// one fails the check. The host list holds a derived type, hence the cast. For an LFO or another
// kind of source it yields null and the earlier lists must hold it.
void checkConnections (SamplerResources& resources)
{
    auto& list = resources.getSoundModulationList();

    for (auto* c : list.getTypedItems())
    {
        auto* source = c->getSource();
        require (source != nullptr, "a listed connection has no source");
        require (resources.getLFOList().getTypedItems().contains (source) ||
                     resources.getEnvelopeList().getTypedItems().contains (source) ||
                     resources.getFollowerList().getTypedItems().contains (source) ||
                     resources.getMidiSources().getMidiSourceSet().getTypedItems().contains (source) ||
                     resources.getHostModulationSources().getTypedItems().contains (
                         dynamic_cast<HostModulationSource*> (source)),
                 "a connection joins a source the resources do not hold");
    }
}

// Runs after each load, on the fresh copy as well. Groups and connections are checked before
// anything is rendered, so a bad link is reported by name before the slice uses it.
void checkResources (SamplerResources& resources)
{
    require (!resources.getVoiceGroups().getTypedItems().isEmpty(),
             "the resources are left without a voice group");

    for (auto* group : resources.getVoiceGroups().getTypedItems())
        require (group->getVoiceLimit() >= 1 && group->getVoiceLimit() <= VoiceGroup::maxVoiceLimit,
                 "a restored voice limit is used outside 1..128");

    checkConnections (resources);
    // The 64 frames prepared here are the same 64 that processSlice renders below.
    resources.prepare (64, 44100.0);

    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (120.0);
    {
        // The lock covers the slice alone and is released before sounds and LFO buffers are
        // inspected.
        const juce::ScopedLock rl (resources.getRenderLock());
        resources.processSlice (64, position);
    }

    for (auto* sound : resources.getSoundList().getTypedItems())
        checkSound (*sound);

    // An LFO buffer may be shorter than the slice, so the smaller of the two bounds the loop. A
    // buffer of size 0 is skipped.
    for (auto* lfo : resources.getLFOList().getTypedItems())
        for (int k = 0; k < juce::jmin (64, lfo->buffer.size); ++k)
            require (std::isfinite (lfo->buffer.data[k]), "an LFO renders a value that is not a number");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto element = readConfinedXml (data, size);
    if (element == nullptr)
        return 0;
    // Any root name the input carries is replaced, so documents of every kind get as far as the
    // loader.
    element->setTagName ("samplerresources");
    juce::XmlElement parent ("instrument");
    // The parent deletes its children, so it receives a copy. Adding the element itself would free
    // it twice, as the local pointer owns it too.
    parent.addChildElement (new juce::XmlElement (*element));
    // The input's length picks the flags: 10 bytes load as a full state, 11 as a preset.
    const int flags = size % 2 == 0 ? XmlFlags::fullState : XmlFlags::preset;

    {
        SamplerResources resources (nullptr);

        // Twice: the second read replaces sources that share the first one's ids.
        for (int read = 0; read < 2; ++read)
        {
            resources.loadFromXml (&parent, flags, nullptr);
            checkResources (resources);
        }

        // What was read writes and reads back into fresh resources.
        juce::XmlElement written ("instrument");
        // Written as a full state even when the input was loaded as a preset, and read back with
        // the same flags.
        resources.addToXml (&written, XmlFlags::fullState);
        SamplerResources again (nullptr);
        again.loadFromXml (&written, XmlFlags::fullState, nullptr);
        // Counts are compared, not contents.
        require (again.getSoundList().getTypedItems().size() ==
                     resources.getSoundList().getTypedItems().size(),
                 "sounds are lost when written and read");
        require (again.getSoundModulationList().getTypedItems().size() ==
                     resources.getSoundModulationList().getTypedItems().size(),
                 "connections are lost when written and read");
        checkResources (again);
        resources.releaseResources();
    }

    // Both resources are destroyed with the scope above before this runs.
    finishSoundRun();
    return 0;
}
