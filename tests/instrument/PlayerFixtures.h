#pragma once

#include "SoundFixtures.h"
#include "fx/ChainTestTypes.h"

#include "instrument/SamplerSoundSource.h"
#include "instrument/SamplerSoundSourceProvider.h"

#include <vector>

namespace playerFixtures
{
/** A sound pool with one provider on it, in one modulation context with a source list. */
struct PlayerRig
{
    PlayerRig()
    {
        sounds.prepare (512, 44100.0);
        provider.setModulationInfo (rig.context);
    }

    ~PlayerRig()
    {
        // Connections go before the sources they name.
        for (auto* p : provider.getParameters())
            p->removeAllConnections (nullptr);
    }

    /** The sound of the file in the pool (prepared by it at 44.1 kHz), referenced. */
    BriskoSound& addSound (const juce::File& file, const juce::String& xml = {})
    {
        // The pool prepares it before it is published there.
        auto* s = new BriskoSound (file);
        s->moveToList (&sounds, -1, nullptr);

        if (xml.isNotEmpty())
            soundFixtures::readInto (*s, xml, XmlFlags::soundSetupPreset);

        provider.getSoundClient().setItem (s, nullptr);
        return *s;
    }

    /** A per-sample connection from a new LFO whose buffers hold value for n frames. */
    ModulationConnection* connect (Parameter& target, double value, double depth, int n = 4096)
    {
        auto* lfo = rig.sources.addSource();
        auto* c = target.createConnection (lfo, 0, nullptr);
        if (c == nullptr)
            return nullptr;

        c->getDepth().setValue (depth);
        c->reevaluate();
        setBuffers (*lfo, value, n);
        return c;
    }

    /** A voice-constant connection from a new LFO with the given value. */
    ModulationConnection* connectConstant (Parameter& target, float value, double depth)
    {
        auto* c = connect (target, 0.0, depth);
        if (c == nullptr)
            return nullptr;

        c->setVoiceConstant (true);
        c->reevaluate();
        c->value = value;
        return c;
    }

    static void setBuffers (ModulationSource& source, double value, int n)
    {
        for (auto* b : {&source.buffer, &source.polyBuffer})
        {
            b->ensure (n);
            std::fill (b->data, b->data + n, value);
        }
    }

    ModulationRig rig;
    SoundList sounds;
    SamplerSoundSourceProvider provider{sounds};
};

struct Rendered
{
    SSE2Buffer frames;
    bool ended = false;

    double first (int k) const { return soundFixtures::firstLane (frames[k]); }
    double second (int k) const { return soundFixtures::secondLane (frames[k]); }
    int size() const { return frames.getSize(); }
};

/** n frames in slices of at most blockSize; ended tells whether the last slice ended. */
inline Rendered renderFrames (SamplerSoundSource& player, int n, int blockSize = 512)
{
    Rendered r;
    r.frames.setSize (n);
    for (int k = 0; k < n; ++k)
        r.frames[k] = _mm_set1_pd (99.0);

    for (int done = 0; done < n;)
    {
        const int slice = juce::jmin (blockSize, n - done);
        r.ended = player.render (r.frames.getData() + done, slice);
        done += slice;
    }

    return r;
}

/** A sound element that sets regions, mode, reversed, a raw x-fade and the scratch marker (normalised). */
inline juce::String soundXml (float rangeStart, float rangeLength, float loopStart, float loopLength,
                              int mode, bool reversed, double crossfade, double scratchMarker = 0.0)
{
    return "<briskosound type=\"briskosound\" reversed=\"" + juce::String (reversed ? 1 : 0) +
           "\" loopmode=\"" + juce::String (mode) + "\"><parameter name=\"\" value=\"" +
           juce::String (scratchMarker) + "\"/><region start=\"" + juce::String (rangeStart) +
           "\" length=\"" + juce::String (rangeLength) + "\"/><loop start=\"" + juce::String (loopStart) +
           "\" length=\"" + juce::String (loopLength) + "\"/><parameter name=\"x-fadecrossfade\" value=\"" +
           juce::String (crossfade) + "\"/></briskosound>";
}

/** Stores a raw value into a parameter as a restore would: unclamped. */
inline void restoreRaw (Parameter& p, double value)
{
    juce::XmlElement parent ("parent");
    auto element = p.createParameterXml ({}, XmlFlags::fullState);
    element->setAttribute ("value", value);
    parent.addChildElement (element.release());
    p.restoreFromParentXml (parent, XmlFlags::fullState, nullptr);
}
} // namespace playerFixtures
