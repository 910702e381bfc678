// A stored instrument state (the host's state, the product's presets) read through the guarded
// reader into an instrument on a frame, then one block rendered.
#include "FuzzSoundFiles.h"

#include "instrument/SamplerInstrumentModule.h"
#include "instrument/SamplerResources.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboStudioFrame.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
constexpr int blockSize = 64;
constexpr double rate = 48000.0;

struct Rig
{
    Rig()
    {
        frame.setChannelCount (32);
        module.prepare (blockSize, rate);
        clean = std::make_unique<juce::XmlElement> ("vorn");
        clean->setAttribute ("version", "1.8");
        module.writeXml (clean.get(), XmlFlags::fullState);
    }

    OrboStudioFrame frame;
    SamplerInstrumentModule module{&frame};
    std::unique_ptr<juce::XmlElement> clean;
};

// Kept for the whole process (never torn down after JUCE at exit).
Rig& rig()
{
    // The singletons and the sample folder (also both data roots) before the instrument.
    testRoot();
    static auto* shared = new Rig();
    return *shared;
}

void checkInstrument (SamplerInstrumentModule& m)
{
    auto& grid = m.getPadGrid();
    require (grid.getNumColumns() >= 1 && grid.getNumColumns() <= PadGrid::maxSize, "columns outside 1..64");
    require (grid.getNumRowsValue() >= 1 && grid.getNumRowsValue() <= PadGrid::maxSize, "rows outside 1..64");
    require (m.getMidiChannel() >= 0 && m.getMidiChannel() <= 16, "a channel outside 0..16");
    require (m.getLatencySamples() >= 0 && m.getLatencySamples() <= (int)rate, "a latency beyond one second");
    require (m.getOwnedResources().getVoiceGroups().getTypedItems().size() >= 1, "no voice group left");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Every stored sample path points into the test folder.
    const auto element = readConfinedXml (data, size);
    if (element == nullptr)
        return 0;

    auto& r = rig();
    auto& m = r.module;

    {
        const juce::ScopedLock sl (r.frame.getCallbackLock());
        m.readXml (element.get(), XmlFlags::fullState, nullptr);
    }
    m.prepare (blockSize, rate);
    checkInstrument (m);

    // What was read renders a block of finite samples.
    auto& out = m.getAudioOutput().getBuffer();
    out.setSize (32, blockSize);
    {
        const juce::ScopedLock sl (r.frame.getCallbackLock());
        out.resetCounts();
        m.getMidiInput().getMidiBuffer().clear();
        m.getMidiInput().getMidiBuffer().addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8)100), 3);
        m.processAudio();
    }
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        if (auto* d = out.getChannelData (ch))
            for (int i = 0; i < out.getChannelLength (ch); ++i)
                require (std::isfinite (d[i]), "a restored state renders a non-finite sample");

    // What was read writes and reads back to the same values.
    juce::XmlElement again ("vorn");
    again.setAttribute ("version", "1.8");
    m.writeXml (&again, XmlFlags::fullState);
    const int padMode = m.getPadMode();
    const int columns = m.getPadGrid().getNumColumns();
    {
        const juce::ScopedLock sl (r.frame.getCallbackLock());
        m.readXml (&again, XmlFlags::fullState, nullptr);
    }
    require (m.getPadMode() == padMode, "padmode does not survive writing and reading");
    require (m.getPadGrid().getNumColumns() == columns, "the grid size does not survive writing and reading");
    checkInstrument (m);

    // Inputs do not pile up: back to the clean state.
    {
        const juce::ScopedLock sl (r.frame.getCallbackLock());
        m.readXml (r.clean.get(), XmlFlags::fullState, nullptr);
    }
    finishSoundRun();
    return 0;
}
