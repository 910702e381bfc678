#pragma once

#include "TestDataFolders.h"
#include "TestHelpers.h"
#include "instrument/PadFakes.h"
#include "instrument/SoundFixtures.h"

#include "product/VornStandalone.h"

#include "instrument/Layer.h"
#include "instrument/LayerList.h"
#include "instrument/SamplerResources.h"
#include "instrument/VoiceGroup.h"
#include "instrument/VornPad.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboStudioFrame.h"

#include <memory>

namespace productFixtures
{
inline juce::MidiMessage on (int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity);
}

/** A one-frame click (then silence) of the given length: its peak marks where it was played. */
inline juce::AudioBuffer<float> click (int frames)
{
    juce::AudioBuffer<float> signal (2, frames);
    signal.clear();
    signal.setSample (0, 0, 0.5f);
    signal.setSample (1, 0, 0.5f);
    return signal;
}

/** Reads the bus back from its own element with "out" stored as the value, as a state would. */
inline void restoreBusOut (Bus& bus, double out)
{
    auto xml = bus.createXml();
    bus.writeXml (xml.get(), XmlFlags::fullState);
    for (auto* p : xml->getChildWithTagNameIterator ("parameter"))
        if (p->getStringAttribute ("name") == "out")
            p->setAttribute ("value", out);
    bus.readXml (xml.get(), XmlFlags::fullState, nullptr);
}

/**
    The main product on a studio frame, in temporary data folders, with the host's buffers made
    once, so that rendered blocks allocate nothing of their own.
*/
class ProductTest : public soundFixtures::SoundTestBase
{
protected:
    ProductTest()
    {
        frame = std::make_unique<OrboStudioFrame>();
        product = new VornStandalone (frame.get(), false);
        audio.setSize (32, 8192);
        midi.ensureSize (8192);
    }

    void TearDown() override
    {
        frame.reset();
        product = nullptr;
        SoundTestBase::TearDown();
    }

    SamplerInstrumentModule& instrument() { return product->getInstrument(); }
    SamplerResources& resources() { return instrument().getOwnedResources(); }
    VornPadGrid& grid() { return instrument().getPadGrid(); }
    BusList& busses() { return *instrument().getBusList(); }
    VoiceGroup& group() { return *resources().getVoiceGroups().getTypedItems()[0]; }

    /** The oversampler's settings first (as a state would set them), then the host's prepare. */
    void prepare (int block, double rate = 48000.0, int ratio = 0,
                  int mode = MultiOverSampler::linearPhaseMode)
    {
        auto& os = product->getOverSampler();
        os.getType().setValue (mode);
        os.getRatio().setValue (ratio);
        frame->setRateAndBufferSizeDetails (rate, block);
        frame->prepareToPlay (rate, block);
    }

    /** One host block of n frames and the given channels, holding the host's input (0.25). */
    void render (int n, int channels = 32)
    {
        audio.setSize (channels, n, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.25f, n);
        frame->processBlock (audio, midi);
        midi.clear();
    }

    void add (const juce::MidiMessage& m, int at) { midi.addEvent (m, at); }

    BriskoSound* addSound (const juce::AudioBuffer<float>& signal)
    {
        auto file = folder.audio ("s" + juce::String (++files) + ".wav", signal, 32, 48000.0);
        auto* s = new BriskoSound (file);
        s->moveToList (&resources().getSoundList(), -1, nullptr);
        soundFixtures::readInto (*s, soundXml(), XmlFlags::soundSetupPreset);
        return s;
    }

    static juce::String soundXml()
    {
        return "<briskosound type=\"briskosound\" reversed=\"0\" loopmode=\"1\"><region start=\"0\" "
               "length=\"1\"/><loop start=\"0\" length=\"1\"/></briskosound>";
    }

    SoundSetup& addLayer (VornPad& pad, BriskoSound* sound)
    {
        auto* layer = new SoundSetup (instrument().getLayerResources());
        layer->getVoiceGroupLink().setItem (&group(), nullptr);
        layer->setSound (sound, nullptr);
        layer->moveToList (&pad.getLayers(), -1, nullptr);
        return *layer;
    }

    /** Pad (column, 0) on its note, playing a click. */
    VornPad& clickPad (int column, int note)
    {
        auto* pad = grid().getVornPad (column, 0);
        pad->setNoteNumber (note);
        addLayer (*pad, addSound (click (4000)));
        return *pad;
    }

    bool fillPools() { return fillPadPools (grid().getVornPads()); }

    float peak (int channel) const { return audio.getMagnitude (channel, 0, audio.getNumSamples()); }

    TestDataFolders folders;
    std::unique_ptr<OrboStudioFrame> frame;
    VornStandalone* product = nullptr;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    int files = 0;
};
} // namespace productFixtures
