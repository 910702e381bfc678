// One host block of the product through the studio frame (the MIDI re-timed to the oversampled
// positions, the instrument at the processing rate, every used pair down-sampled back) next to
// the instrument's block alone at the same processing rate: the same kit on a bare instrument,
// prepared at factor x 48 kHz for factor x the host block, with the same events at the
// oversampled positions. The kit is 16 pads of 2 layers, each pad on a list bus with "out" 1..16;
// 16 events per host block (note-off and note-on pairs). The difference is what re-timing and
// down-sampling cost. Printed: each side's time per host block as a share of its real-time
// period, and product/instrument (the inverse of "speedup").
#include "PadKit.h"

#include "../tests/TestDataFolders.h"

#include "product/VornStandalone.h"

#include <memory>

using namespace padKit;

namespace
{
constexpr double hostRate = fileRate;
constexpr int eventsPerBlock = 16;

/** The product on a studio frame, every pad of the kit on its own list bus, prepared by the
    host at 48 kHz for the host's blocks with the oversampler at the ratio (linear phase). */
struct ProductSide
{
    ProductSide (int hostFrames, int ratio)
        : frames (hostFrames)
        , buffer (2 * numPads, hostFrames)
        , factor (1 << ratio)
    {
        auto& os = product->getOverSampler();
        os.getType().setValue (MultiOverSampler::linearPhaseMode);
        os.getRatio().setValue (ratio);

        kit = std::make_unique<Kit> (product->getInstrument(), 0, factor * frames, factor * hostRate);
        frame.setRateAndBufferSizeDetails (hostRate, frames);
        frame.prepareToPlay (hostRate, frames);
        ready = kit->waitUntilReady() && !product->isPreparePending() && os.getFactor() == factor;
        midi.ensureSize (8192);
    }

    ~ProductSide() { frame.releaseResources(); }

    void render (const juce::MidiBuffer& events) { renderHostBlock (frame, buffer, midi, events); }

    bool everyPairSounds() const { return firstSilentChannel (buffer, frames) < 0; }

    const int frames;
    TestDataFolders folders; // no "default.xml" of the user's own
    OrboStudioFrame frame;
    VornStandalone* product = new VornStandalone (&frame, false); // the frame owns it
    std::unique_ptr<Kit> kit;                                     // before the frame ends
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    const int factor;
    bool ready = false;
};

void productBlock (benchmark::State& state)
{
    const int frames = (int)state.range (0);
    const int ratio = (int)state.range (1);

    ProductSide product (frames, ratio);
    if (!product.ready)
    {
        state.SkipWithError (("the product is not ready: " + product.kit->notReady).toRawUTF8());
        return;
    }

    const int factor = product.factor;
    BareInstrument instrument (factor * frames, factor * hostRate, 0);
    if (!instrument.ready)
    {
        state.SkipWithError (("the instrument is not ready: " + instrument.kit->notReady).toRawUTF8());
        return;
    }

    const auto hostEvents = notePairs (frames, eventsPerBlock);
    juce::MidiBuffer oversampledEvents;
    for (const auto event : hostEvents)
        oversampledEvents.addEvent (event.data, event.numBytes, event.samplePosition * factor);

    const auto start = allNotesOn();
    product.render (start);
    instrument.render (start);
    for (int done = frames; done < warmUpFrames; done += frames)
    {
        product.render (hostEvents);
        instrument.render (oversampledEvents);
    }

    // Outside the timing: every pad sounds on its own pair on both sides.
    if (!product.kit->everyPadOnItsPair() || !product.everyPairSounds())
    {
        static juce::String why;
        why = "a pad of the product is silent on its output pair; channel " +
              juce::String (firstSilentChannel (product.buffer, frames));
        state.SkipWithError (why.toRawUTF8());
        return;
    }
    if (!instrument.kit->everyPadOnItsPair() || !instrument.everyPairSounds())
    {
        state.SkipWithError ("a pad of the bare instrument is silent on its output pair");
        return;
    }
    const int voicesBefore = product.kit->layerVoices();

    const int callsPerBatch = framesPerBatch / frames;
    bench::versus (
        state, callsPerBatch, frames, [&] { product.render (hostEvents); },
        [&] { instrument.render (oversampledEvents); }, {"product frames/s", "instrument frames/s"});

    // Frames are host frames on both sides: the instrument's block holds factor x as many.
    const double period = frames / hostRate;
    state.counters["factor"] = factor;
    state.counters["product share"] = frames / state.counters["product frames/s"].value / period;
    state.counters["instrument share"] = frames / state.counters["instrument frames/s"].value / period;
    state.counters["product/instrument"] = 1.0 / state.counters["speedup"].value;
    state.counters["layer voices before"] = voicesBefore;
    state.counters["layer voices"] = product.kit->layerVoices();
    state.counters["instrument layer voices"] = instrument.kit->layerVoices();
    state.counters["all pairs sound"] = product.everyPairSounds() && instrument.everyPairSounds() ? 1 : 0;
}
} // namespace

BENCHMARK (productBlock)
    ->ArgNames ({"frames", "ratio"})
    ->ArgsProduct ({{64, 512}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations (timedBatches)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum)
    ->ReportAggregatesOnly (true);
