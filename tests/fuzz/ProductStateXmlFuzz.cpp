// The product's readers of outside bytes: the host's state restored on the frame, a whole-product
// preset applied, and the user's "default.xml" read while a product is built. The first byte
// chooses the reader ('0' the host's state, '1' a preset, '2' the default file), the rest is the
// document. Whatever was read, two small blocks render finite at factor 1 and 2, the latency
// reported is the product's, and the state writes and reads back. A document the reader
// refuses changes nothing.
#include "../StateContent.h"
#include "FuzzSoundFiles.h"

#include "product/VornStandalone.h"

#include "instrument/VornPadGrid.h"

#include "Orbolib/frame/OrboStudioFrame.h"

#include <cmath>

using namespace fuzzChecks;

namespace
{
constexpr int blockSize = 64;
constexpr double rate = 48000.0;

enum class Reader
{
    hostState,
    preset,
    defaultFile
};

/** The host's prepare at the oversampler's ratio (0 factor 1, 1 factor 2), linear phase. */
void prepareAt (OrboStudioFrame& frame, VornStandalone& product, int ratio)
{
    auto& os = product.getOverSampler();
    os.getType().setValue (MultiOverSampler::linearPhaseMode);
    os.getRatio().setValue (ratio);
    frame.setRateAndBufferSizeDetails (rate, blockSize);
    frame.prepareToPlay (rate, blockSize);
}

/** One host block with notes on the first pads' usual keys; every sample must be finite. */
void renderBlock (OrboStudioFrame& frame)
{
    static juce::AudioBuffer<float> buffer (32, blockSize);
    static juce::MidiBuffer midi;
    buffer.clear();
    midi.clear();
    for (int note = 36; note < 40; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), note - 35);

    frame.processBlock (buffer, midi);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < blockSize; ++i)
            require (std::isfinite (buffer.getSample (ch, i)), "a read state renders a non-finite sample");
}

juce::String contentOf (VornStandalone& product)
{
    return stateContent (*product.createPreset (nullptr, XmlFlags::preset));
}

/** What holds after any read: the product renders, reports its own latency, keeps its reference
    inside its busses and writes a state that reads back. */
void checkProduct (OrboStudioFrame& frame, VornStandalone& product)
{
    require (!frame.isSuspended(), "processing stays suspended after a read");

    auto& grid = product.getInstrument().getPadGrid();
    require (grid.getNumColumns() >= 1 && grid.getNumColumns() <= PadGrid::maxSize, "columns outside 1..64");
    require (grid.getNumRowsValue() >= 1 && grid.getNumRowsValue() <= PadGrid::maxSize, "rows outside 1..64");
    require (product.getNumRenderers() == VornStandalone::numOutputPairs, "a read changed the down-samplers");

    if (auto* bus = product.getOutputClient().getTypedItem())
        require (product.getInstrument().getBusList()->getTypedItems().contains (bus),
                 "the output reference holds a bus outside the product");

    for (const int ratio : {0, 1})
    {
        prepareAt (frame, product, ratio);
        // A restored minimum rate may raise the factor, within the oversampler's stages.
        const int factor = product.getOverSampler().getFactor();
        require (factor >= 1 << ratio && factor <= 64, "the ratio does not give its factor");
        renderBlock (frame);
        require (product.getHostLatency() >= 0, "a negative latency");
        require (frame.getLatencySamples() == product.getHostLatency(), "the host is told another latency");
    }

    // What was read is written again as the host saves it, and that reads back. (Writing the
    // content dominates the time per input: it is written once.)
    juce::MemoryBlock written;
    frame.getStateInformation (written);
    require (AudioProcessorLight::parseStateData (written.getData(), (int)written.getSize()) != nullptr,
             "a read state cannot be read once written");
    frame.setStateInformation (written.getData(), (int)written.getSize());
    require (!frame.isSuspended(), "processing stays suspended after restoring a written state");
    renderBlock (frame);
}

struct Rig
{
    Rig()
    {
        product = new VornStandalone (&frame, false);
        freshContent = contentOf (*product);
        prepareAt (frame, *product, 0);
        frame.getStateInformation (cleanState);
    }

    /** Back to the state the rig started with, so inputs do not pile up. */
    void reset()
    {
        frame.setStateInformation (cleanState.getData(), (int)cleanState.getSize());
        prepareAt (frame, *product, 0);
    }

    OrboStudioFrame frame;
    VornStandalone* product = nullptr; // the frame owns it
    juce::MemoryBlock cleanState;
    juce::String freshContent; // of a product just built, before any prepare
};

// Kept for the whole process (never torn down after JUCE at exit).
Rig& rig()
{
    // The singletons and the sample folder (also both data roots) before the product.
    testRoot();
    static auto* shared = new Rig();
    return *shared;
}

/** The bytes in the binary form a host hands back (magic number, length, text). */
juce::MemoryBlock asHostState (const uint8_t* data, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356); // JUCE's magic number of an XML state
    out.writeInt ((int)size);
    out.write (data, size);
    return out.getMemoryBlock();
}

// Each reader returns whether the rig's product may have changed.

bool readHostState (Rig& r, const uint8_t* data, size_t size)
{
    if (auto element = readConfinedXml (data, size))
    {
        juce::MemoryBlock state;
        AudioProcessorLight::writeStateData (*element, state);
        r.frame.setStateInformation (state.getData(), (int)state.getSize());
        checkProduct (r.frame, *r.product);
        return true;
    }

    const auto before = contentOf (*r.product);
    const auto bytes = asHostState (data, size);
    r.frame.setStateInformation (bytes.getData(), (int)bytes.getSize());
    require (contentOf (*r.product) == before, "a refused host state changed the product");
    require (!r.frame.isSuspended(), "a refused host state leaves processing suspended");
    return false;
}

bool readPreset (Rig& r, const uint8_t* data, size_t size)
{
    auto element = readConfinedXml (data, size);
    if (element == nullptr)
        return false;

    r.product->applyPreset (nullptr, element.get(), nullptr, XmlFlags::preset);
    checkProduct (r.frame, *r.product);
    return true;
}

/** On a product of its own: the rig's stays as it is. */
bool readDefaultFile (Rig& r, const uint8_t* data, size_t size)
{
    const auto file = r.product->getDefaultFile();
    require (file.getParentDirectory().createDirectory().wasOk(), "the default folder cannot be made");

    // A document the reader accepts is written with its paths confined; any other goes as it is.
    auto element = readConfinedXml (data, size);
    if (element != nullptr)
        require (element->writeTo (file, {}), "the default file cannot be written");
    else
        require (file.replaceWithData (data, size), "the default file cannot be written");

    {
        OrboStudioFrame frame;
        auto* product = new VornStandalone (&frame, false);
        if (element == nullptr)
            require (contentOf (*product) == r.freshContent, "a refused default file changed a new product");
        else
            checkProduct (frame, *product);
    }

    file.deleteFile();
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    auto& r = rig();
    const auto reader = (Reader)(data[0] % 3);
    const auto* document = data + 1;
    const size_t length = size - 1;

    bool changed = false;
    switch (reader)
    {
        case Reader::hostState:
            changed = readHostState (r, document, length);
            break;
        case Reader::preset:
            changed = readPreset (r, document, length);
            break;
        case Reader::defaultFile:
            changed = readDefaultFile (r, document, length);
            break;
    }

    if (changed)
        r.reset();
    finishSoundRun();
    return 0;
}
