// A stored voice group or layer (host state, presets, templates) read through the guarded reader.
#include "FuzzChecks.h"
#include "../instrument/LayerFakes.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
// Gives getTargetPoolSize a source whose preferred count is the group's clamped voice count. It
// makes no voices itself, and it holds the group by reference, so the group must outlive it.
class CountingSource : public VoiceSource
{
public:
    explicit CountingSource (VoiceGroup& g)
        : group (g)
    {
    }
    Voice* createVoice() override { return nullptr; }
    int getPreferredVoiceCount() override { return group.getClampedVoiceCount(); }
    VoiceGroup& group;
};

// Kept for the whole process (never torn down after JUCE at exit).
FakeInstrument& instrument()
{
    static auto* shared = new FakeInstrument();
    return *shared;
}

void checkGroup (VoiceGroup& group)
{
    // Preparing at 44100 Hz makes the upper bound of 44100 on the fade length below equal to one
    // second.
    group.prepare (512, 44100.0);
    require (group.getVoiceLimit() >= 1 && group.getVoiceLimit() <= VoiceGroup::maxVoiceLimit,
             "a restored voice limit is used outside 1..128");
    // The length is counted in samples and must be at least 1, so even a choke time of 0 s has to
    // give a one-sample fade.
    require (group.getFadeLength() >= 1 && group.getFadeLength() <= 44100, "a restored choke time is used outside 0..1 s");
    require (std::isfinite (group.getFadeStep()) && group.getFadeStep() > 0.0f, "the fade step is not a positive number");

    CountingSource source (group);
    require (source.getTargetPoolSize() <= VoiceSource::maxPoolSize, "a restored limit sizes a pool past its ceiling");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto element = readGuardedXml (data, size);
    if (element == nullptr)
        return 0;

    {
        // The root is read as a group whatever its tag, then each direct child tagged "voicegroup"
        // is read into a fresh group of its own. Deeper ones are not visited here.
        VoiceGroup group;
        group.readXml (element.get(), XmlFlags::fullState, nullptr);
        checkGroup (group);
        for (auto* child : element->getChildIterator())
            if (child->hasTagName ("voicegroup"))
            {
                VoiceGroup nested;
                nested.readXml (child, XmlFlags::fullState, nullptr);
                checkGroup (nested);
            }
    }

    auto& r = instrument();
    for (const int flags : {XmlFlags::fullState, XmlFlags::preset})
    {
        // Both layers live inside the loop body, so they are destroyed before the shared
        // instrument's lists are cleared below.
        SoundSetup layer (r);
        layer.readXml (element.get(), flags, nullptr);

        const auto predelay = layer.getPredelay().getValue();
        // This must come before the round trip: a NaN never equals itself, so the comparison at
        // the end would fail for the wrong reason.
        require (std::isfinite (predelay), "a restored predelay is not a number");
        if (auto* group = layer.getVoiceGroup())
        {
            require (r.groups.getTypedItems().contains (group), "a layer links a group outside the instrument");
            checkGroup (*group);
        }

        // What was read writes and reads back.
        juce::XmlElement parent ("p");
        // Writing uses the full state in both passes, while reading back uses the pass's own
        // flags.
        layer.addToXml (&parent, XmlFlags::fullState);
        SoundSetup again (r);
        again.readXml (parent.getChildByName ("soundsetup"), flags, nullptr);
        require (again.getPredelay().getValue() == predelay, "a layer's predelay changes when written and read");
    }

    // Migrated sources and linked groups do not pile up across inputs.
    r.envelopes.clear (nullptr);
    r.lfos.clear (nullptr);
    r.sounds.clear (nullptr);
    r.groups.clear (nullptr);
    // The instrument is static and serves the next input too, so the group minimum is restored
    // after the clear.
    r.groups.ensureMinimumItems();
    return 0;
}
