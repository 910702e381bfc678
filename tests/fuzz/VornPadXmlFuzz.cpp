// A stored product pad (host state, pad presets) read through the guarded reader into a pad.
#include "../instrument/PadFakes.h"
#include "FuzzChecks.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
// Kept for the whole process (never torn down after JUCE at exit).
VornPadRig& rig()
{
    // The same two pads serve each input, so whatever one run leaves in them is seen by the next;
    // this is why the entry point ends with a cleanup.
    static auto* shared = new VornPadRig (2);
    return *shared;
}

// Counts, for each pad, the notes that point to it, so a stale entry left behind when a pad
// changes its note shows up as a count of 2. A pad may also report -1, which lies outside the
// map's indices.
void checkNoteMap (VornPadRig& r)
{
    for (auto* p : r.pads)
    {
        int held = 0;
        for (int n = 0; n < PadNoteMap::numNotes; ++n)
            held += r.grid.noteMap.getPad (n) == p ? 1 : 0;
        require (held <= 1, "a pad holds two notes");
        const auto note = p->getNoteNumber();
        require (note >= -1 && note < PadNoteMap::numNotes, "a pad reports a note outside the map");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto element = readGuardedXml (data, size);
    if (element == nullptr)
        return 0;

    auto& r = rig();
    auto& pad = r.pad (0);
    // The pad is not reset between passes, so the preset is read over what the full state has just
    // set. That gives the mute and group checks below something to preserve.
    for (const int flags : {XmlFlags::fullState, XmlFlags::preset, XmlFlags::productPreset})
    {
        // Both values must be taken before readXml, since they are the reference for the preset
        // check.
        const bool wasMuted = pad.isMuted();
        auto* groupBefore = pad.getVoiceGroup();
        pad.readXml (element.get(), flags, nullptr);
        checkNoteMap (r);

        if (flags == XmlFlags::preset)
        {
            require (pad.isMuted() == wasMuted, "a preset changes the pad's mute");
            require (pad.getVoiceGroup() == groupBefore, "a preset changes the pad's group");
        }

        if (auto* group = pad.getVoiceGroup())
            require (r.instrument.resources.groups.getTypedItems().contains (group),
                     "a pad links a group outside the instrument");

        const auto predelay = pad.getPredelay().getValue();
        const auto seconds = VoiceParameterSet::predelaySeconds (predelay);
        require (std::isfinite (seconds) && seconds >= -1.0 && seconds <= 1.0,
                 "a restored predelay is used unclamped");

        // What was read writes and reads back into the other pad.
        const auto note = pad.getNoteNumber();
        juce::XmlElement parent ("p");
        pad.addToXml (&parent, XmlFlags::fullState);
        // The second pad now asks for the note the first one may still hold. The map names one pad
        // per note, so the comparison uses the number saved before this read, and the map is
        // checked again afterwards.
        auto& other = r.pad (1);
        other.readXml (parent.getChildByName ("vornpad"), XmlFlags::fullState, nullptr);
        require (other.getNoteNumber() == note, "a pad's note does not survive writing and reading");
        require (other.isMuted() == pad.isMuted(), "host state does not bring the mute back");
        checkNoteMap (r);
    }

    // Layers, sounds and groups made by one input do not pile up across inputs.
    for (auto* p : r.pads)
        p->clear (nullptr);
    r.instrument.resources.envelopes.clear (nullptr);
    r.instrument.resources.lfos.clear (nullptr);
    r.instrument.resources.sounds.clear (nullptr);
    // The links are dropped before the groups they point to are cleared. They are made again only
    // once ensureMinimumItems has refilled the list, so the next input starts with linked pads.
    for (auto* p : r.pads)
        p->getVoiceGroupLink().setItem (nullptr, nullptr);
    r.instrument.resources.groups.clear (nullptr);
    r.instrument.resources.groups.ensureMinimumItems();
    for (auto* p : r.pads)
        p->getVoiceGroupLink().ensureItem();
    return 0;
}
