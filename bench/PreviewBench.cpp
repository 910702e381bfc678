// The preview instance's cost. The pull: one host block of 512 frames at 48 kHz of a main product
// whose preview instance plays 1, 2 or 4 previews of a pad (a looping noise sample), next to a
// main product that plays the same pad itself; printed per block and per preview against the
// product playing it. The render: a pad rendered to a file through the render model function
// (building the render's product included) against a plain JUCE WAV writer writing as many
// frames, both in multiples of real time.
#include "BenchHelpers.h"

#include "../tests/TestDataFolders.h"
#include "../tests/TestHelpers.h"

#include "product/PadRender.h"
#include "product/SlaveInstance.h"
#include "product/VornStandalone.h"

#include "instrument/Layer.h"
#include "instrument/SamplerResources.h"
#include "instrument/Sound.h"
#include "instrument/VornPad.h"
#include "instrument/VornPadGrid.h"

#include "Orbolib/core/ErrorAlert.h"
#include "Orbolib/frame/OrboStudioFrame.h"

#include <cmath>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr int note = 36;
constexpr int sampleFrames = 48000;
constexpr int blocksPerBatch = 8;
constexpr int renderSeconds = 10;

// The file is written on the first call, shared by every product in the run and deleted when the
// program exits.
const juce::File& noiseFile()
{
    struct File
    {
        File() { bench::writeNoiseWav (file, sampleFrames, rate, 7u); }
        ~File() { file.deleteFile(); }
        juce::File file = juce::File::createTempFile ("preview-bench.wav");
    };
    static const File file;
    return file.file;
}

/** A main product on its studio frame prepared for 512-frame host blocks at 48 kHz, its first
    pad on a note with one layer looping the noise. */
struct MainProduct
{
    // Leaves ready false when the pad or the sound is missing, and the benchmarks then skip with
    // an error. The layer is in place before the frame is prepared, and the wait for pools and
    // data comes last.
    MainProduct()
    {
        auto& instrument = product->getInstrument();
        auto& resources = instrument.getResources();
        pad = instrument.getPadGrid().getVornPads()[0];
        const auto sounds = resources.createSoundsFromFiles ({noiseFile().getFullPathName()}, nullptr);
        auto* sound = sounds.size() == 1 ? dynamic_cast<BriskoSound*> (sounds.getFirst()) : nullptr;
        if (pad == nullptr || sound == nullptr)
            return;
        // The file lasts one second, about 94 host blocks, so the sample has to loop to keep
        // sounding for longer.
        sound->getMode().setValue ((double)PlayMode::loop);

        auto layer = std::make_unique<SoundSetup> (resources);
        layer->getVoiceGroupLink().setItem (pad->getVoiceGroup(), nullptr);
        layer->setSound (sound, nullptr);
        {
            // The layer joins the pad's list under the callback lock, and release() ends the
            // unique_ptr's ownership at that moment. The scope drops the lock before the note is
            // set.
            const juce::ScopedLock sl (resources.getCallbackLock());
            layer.release()->moveToList (&pad->getLayers(), -1, nullptr);
        }
        pad->setNoteNumber (note);

        frame.setRateAndBufferSizeDetails (rate, hostBlock);
        frame.prepareToPlay (rate, hostBlock);
        midi.ensureSize (8192);
        ready = pumpUntil ([&] { return padReady(); }, 10000) && !product->isPreparePending();
    }

    ~MainProduct() { frame.releaseResources(); }

    // Ready means that each sound has its data and that the pools of the pad and its layers have
    // reached their target sizes. It reads pad unchecked, so it may run only after the
    // constructor's null test.
    bool padReady() const
    {
        for (auto* s : product->getInstrument().getOwnedResources().getSoundList().getTypedItems())
            if (!s->getPlayRecord().hasData())
                return false;
        if (pad->getPoolSize() != pad->getTargetPoolSize())
            return false;
        for (auto* l : pad->getLayers().getTypedItems())
            if (l->getPoolSize() != l->getTargetPoolSize())
                return false;
        return true;
    }

    void render()
    {
        frame.processBlock (buffer, midi);
        // Events are played once: a note-on left in the buffer would start the note again in every
        // block.
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    /** Renders blocks (messages delivered in between) until the condition holds; false after 10 s. */
    template <typename Condition> bool renderUntil (Condition&& condition)
    {
        return pumpUntil (
            [&]
            {
                // Rendering comes first, so a condition such as sounds() looks at the block just
                // made.
                render();
                return condition();
            },
            10000, 1);
    }

    bool sounds() const { return buffer.getMagnitude (0, 0, hostBlock) > 0.0f; }

    SlaveInstance& instance() { return *product->getSlaveInstance(); }

    // Declared first, so the folders exist before the frame and product are built and outlast them
    // both.
    TestDataFolders folders; // no "default.xml" of the user's own
    OrboStudioFrame frame;
    VornStandalone* product = new VornStandalone (&frame, false); // the frame owns it
    VornPad* pad = nullptr;
    juce::AudioBuffer<float> buffer{VornStandalone::numChannels, hostBlock};
    juce::MidiBuffer midi;
    bool ready = false;
};

void previewPull (benchmark::State& state)
{
    const int previews = (int)state.range (0);

    MainProduct withPreviews;
    MainProduct playingItself;
    if (!withPreviews.ready || !playingItself.ready)
    {
        state.SkipWithError ("the pad does not get ready");
        return;
    }

    for (int i = 0; i < previews; ++i)
        withPreviews.instance().previewPad (withPreviews.pad);
    // Waits first for the number of active previews and then for a signal, since an active preview
    // need not have reached the output yet. No note is sent to this product.
    if (!withPreviews.renderUntil ([&]
                                   { return withPreviews.instance().getNumActivePreviews() == previews; }) ||
        !withPreviews.renderUntil ([&] { return withPreviews.sounds(); }))
    {
        state.SkipWithError ("the previews do not sound");
        return;
    }

    // No note-off follows, so the looping pad is still held while the blocks are timed.
    playingItself.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)80), 0);
    if (!playingItself.renderUntil ([&] { return playingItself.sounds(); }))
    {
        state.SkipWithError ("the product's own pad does not sound");
        return;
    }

    bench::versus (
        state, blocksPerBatch, hostBlock, [&] { withPreviews.render(); }, [&] { playingItself.render(); },
        {"pull frames/s", "main frames/s"});

    // Turns frames per second into time per block: at 5,120,000 frames/s, a block of 512 takes
    // 100,000 ns.
    const double pullNs = 1.0e9 * hostBlock / state.counters["pull frames/s"].value;
    const double mainNs = 1.0e9 * hostBlock / state.counters["main frames/s"].value;
    state.counters["pull ns/block"] = pullNs;
    state.counters["main ns/block"] = mainNs;
    // The cost of one preview as a share of the product playing the pad: 200,000 ns for 4 previews
    // against 100,000 ns gives 0.5.
    state.counters["per preview/main"] = pullNs / previews / mainNs;
    // Read after the timing, so a count below the argument shows that previews ended along the
    // way.
    state.counters["previews playing"] = withPreviews.instance().getNumActivePreviews();
}

void renderSpeed (benchmark::State& state)
{
    MainProduct main;
    if (!main.ready)
    {
        state.SkipWithError ("the pad does not get ready");
        return;
    }

    const int frames = renderSeconds * (int)rate;
    main.instance().setMaximumRenderLength (frames);
    const auto rendered = main.folders.root.getChildFile ("render.wav");
    const auto written = main.folders.root.getChildFile ("writer.wav");
    juce::AudioBuffer<float> block (2, SlaveInstance::renderBlockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (ch, i, 0.5f * (float)std::sin (0.01 * (i + 7 * ch)));

    bool failed = false;
    // The handler refers to the local failed, so the previous one must be put back before this
    // function returns.
    const auto previousAlert = ErrorAlert::setHandler ([&] (const juce::String&) { failed = true; });

    bench::versus (
        state, 1, frames,
        [&]
        {
            PadRender::render (*main.product, main.pad, rendered, 0, PadRender::overwriteSilently);
            // The wait stands before "|| failed" on purpose: it always runs, and an alert raised
            // during it still counts. With failed first, an earlier failure would skip the wait.
            failed = !pumpUntil ([&] { return main.instance().getNumJobs() == 0; }, 60000, 1) || failed;
        },
        [&]
        {
            // A FileOutputStream appends to an existing file, so the one from the previous pass
            // has to go first.
            written.deleteFile();
            juce::WavAudioFormat wav;
            // The writer owns the stream and completes the file when it is destroyed at the end of
            // the lambda, so that work is timed too.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (written, 32768), rate, 2, 24, {}, 0));
            for (int done = 0; done < frames; done += block.getNumSamples())
                writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        },
        {"render frames/s", "writer frames/s"});

    ErrorAlert::setHandler (previousAlert);
    // Two channels of 24 bits take 6 bytes a frame, so 480,000 frames need at least 2,880,000
    // bytes; the header comes on top.
    if (failed || rendered.getSize() < (juce::int64)frames * 6)
    {
        state.SkipWithError ("the render did not write the whole length");
        return;
    }
    state.counters["render x real time"] = state.counters["render frames/s"].value / rate;
    state.counters["writer x real time"] = state.counters["writer frames/s"].value / rate;
}
} // namespace

// A fixed iteration count spares the library's trial runs, each of which would build both products
// again.
BENCHMARK (previewPull)
    ->ArgName ("previews")
    ->Arg (1)
    ->Arg (2)
    ->Arg (4)
    ->UseManualTime()
    ->Iterations (64)
    ->Unit (benchmark::kMicrosecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum)
    ->ReportAggregatesOnly (true);

// Each pass renders ten seconds of audio to a file, hence only two iterations per repetition.
BENCHMARK (renderSpeed)
    ->UseManualTime()
    ->Iterations (2)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum)
    ->ReportAggregatesOnly (true);
