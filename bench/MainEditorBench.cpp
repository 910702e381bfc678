// One frame of the product's whole editor at 900 x 556 with the busses shown: sixteen pads
// sounding, each on a bus of its own (activity lights and meters repainting), while searches
// stream their results into the browser's list. Per frame, untimed: a host block of note pairs
// renders, a new search starts (on the benchmark library of 100 000 files) and the message loop
// runs one 60 Hz slice (the lights' and meters' timers, the rows arriving from the search
// thread); timed: the editor paints itself whole into an image, as a window repaints it after a
// full invalidation. Next to the same area filled once (the floor), alternating; the counters put
// the frame beside a 16.7 ms frame.

#include "PadKit.h"
#include "TaggerLibrary.h"

#include "../tests/TestDataFolders.h"

#include "product/VornStandalone.h"

#include "Orbolib/frame/OrboFrameGUI.h"
#include "Orbolib/gui/WidgetKit.h"
#include "Orbolib/tagger/Results.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

using namespace padKit;

namespace
{
constexpr int hostFrames = 512;
constexpr int editorWidth = 900;
constexpr int editorHeight = 556;
constexpr int sliceMs = 16;

/** The product on a studio frame at 48 kHz, every pad of the kit on its own bus, the browser on
    the benchmark library, its editor open. */
struct EditorSide
{
    EditorSide()
        : buffer (2 * numPads, hostFrames)
    {
        WidgetKit::install();
        kit = std::make_unique<Kit> (product->getInstrument(), 0, hostFrames, fileRate);
        frame.setRateAndBufferSizeDetails (fileRate, hostFrames);
        frame.prepareToPlay (fileRate, hostFrames);
        ready = kit->waitUntilReady() && !product->isPreparePending();
        midi.ensureSize (8192);

        product->setBrowserVisible (true);
        product->setMixerVisible (true);
        if (auto* browser = product->getSortelle())
            browser->getDatabase().switchToFile (taggerLibrary::library().file);

        editor.reset (dynamic_cast<OrboFrameGUI*> (frame.createEditor()));
        if (editor != nullptr)
            editor->setSize (editorWidth, editorHeight);
    }

    ~EditorSide()
    {
        if (auto* browser = product->getSortelle())
            browser->getResults().stopSearch();
        editor.reset();
        frame.releaseResources();
    }

    void render (const juce::MidiBuffer& events) { renderHostBlock (frame, buffer, midi, events); }

    bool everyPairSounds() const { return firstSilentChannel (buffer, hostFrames) < 0; }

    /** A new search every frame (about 11 000 rows each, the two texts in turn), so the list gets
        new rows in every frame. */
    void startSearch()
    {
        if (auto* browser = product->getSortelle())
            browser->getSearchText().setName ((++searches % 2) != 0 ? "sample 1" : "sample 2");
    }

    int shownResults() const
    {
        auto* browser = product->getSortelle();
        return browser != nullptr ? browser->getResults().getNumRows() : 0;
    }

    TestDataFolders folders; // no "default.xml" of the user's own
    OrboStudioFrame frame;
    VornStandalone* product = new VornStandalone (&frame, false); // the frame owns it
    std::unique_ptr<Kit> kit;                                     // before the frame ends
    std::unique_ptr<OrboFrameGUI> editor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int searches = 0;
    bool ready = false;
};

void mainEditorFrame (benchmark::State& state)
{
    // The library first: it points the data folders at its own, which the product's replace.
    taggerLibrary::library();
    EditorSide side;
    if (!side.ready)
    {
        state.SkipWithError (("the kit is not ready: " + side.kit->notReady).toRawUTF8());
        return;
    }
    if (side.editor == nullptr)
    {
        state.SkipWithError ("the frame makes no editor");
        return;
    }

    const auto events = notePairs (hostFrames, 16);
    side.render (allNotesOn());
    juce::Image image (juce::Image::ARGB, editorWidth, editorHeight, true);

    const auto nextFrame = [&]
    {
        side.render (events);
        side.startSearch();
        pumpMessages (sliceMs);
    };
    for (int i = 0; i < 10; ++i)
    {
        nextFrame();
        juce::Graphics warmUp (image);
        side.editor->paintEntireComponent (warmUp, true);
    }
    if (!side.everyPairSounds())
    {
        state.SkipWithError ("a pad is silent on its output pair");
        return;
    }

    double paintTime = 0.0, floorTime = 0.0;
    int64_t frames = 0;
    int64_t rowsShown = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        nextFrame();
        rowsShown += side.shownResults();
        state.ResumeTiming();

        const auto t0 = bench::Clock::now();
        {
            juce::Graphics g (image);
            side.editor->paintEntireComponent (g, true);
        }
        const auto t1 = bench::Clock::now();
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::grey);
        }
        const auto t2 = bench::Clock::now();

        paintTime += bench::seconds (t1 - t0);
        floorTime += bench::seconds (t2 - t1);
        ++frames;
        state.SetIterationTime (bench::seconds (t1 - t0));
    }

    const double frameSeconds = paintTime / (double)frames;
    state.counters["paint ms"] = 1000.0 * frameSeconds;
    state.counters["floor ms"] = 1000.0 * floorTime / (double)frames;
    state.counters["paint/floor"] = paintTime / floorTime;
    state.counters["share of 16.7 ms frame"] = frameSeconds / (1.0 / 60.0);
    state.counters["result rows per frame"] = (double)rowsShown / (double)frames;
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}
} // namespace

BENCHMARK (mainEditorFrame)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (30)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum)
    ->ReportAggregatesOnly (true);
