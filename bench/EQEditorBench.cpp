// The EQ editor at its default size and rows, each figure next to the floor of one path through
// as many points as the graph is wide, stroked into the same image; the counters put a frame
// beside the repaint interval at the default refresh rate (50 ms) and at 100.
//
// A band drag frame: sixteen bands, eight of them dynamic, one (or three selected) moving; their
// change messages delivered, then the whole editor painted (the curves and static fills
// recomputed, the dynamic fills drawn). A reference overlay tick: three references' eight
// channels each drawn over the graph, with their rows' meters.

#include "BenchHelpers.h"

#include "Orbolib/eq/EQMasterGUI.h"
#include "Orbolib/eq/EQScene.h"
#include "Orbolib/eq/EQSceneReferenceGUI.h"
#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/eq/EQScenesChildren.h"
#include "Orbolib/eq/EQScenesGUI.h"
#include "Orbolib/eq/ReferenceGUI.h"
#include "Orbolib/fx/MeterGUI.h"
#include "Orbolib/gui/WidgetKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
/** The data folders in a temporary place for the run: the instances read and write their lists. */
struct TemporaryDataFolders
{
    TemporaryDataFolders()
    {
        root.createDirectory();
        setenv ("ORBO_USER_DATA_DIR", root.getChildFile ("user").getFullPathName().toRawUTF8(), 1);
        setenv ("ORBO_COMMON_DATA_DIR", root.getChildFile ("common").getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryDataFolders()
    {
        unsetenv ("ORBO_USER_DATA_DIR");
        unsetenv ("ORBO_COMMON_DATA_DIR");
        root.deleteRecursively();
    }
    juce::File root =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("eq-editor-bench-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
};

/** One path through as many points as the graph is wide, the floor of any curve drawn on it. */
juce::Path floorPathOf (int width)
{
    juce::Path path;
    path.startNewSubPath (0.0f, 200.0f);
    for (int x = 1; x < width; ++x)
        path.lineTo ((float)x, 200.0f + 80.0f * std::sin (0.01f * (float)x));
    return path;
}

void frameCounters (benchmark::State& state, const char* rateCounter)
{
    const double frameSeconds = 1.0 / state.counters[rateCounter].value;
    state.counters["frame ms"] = frameSeconds * 1000.0;
    state.counters["share of 50 ms"] = frameSeconds / 0.050;
    state.counters["share of 10 ms"] = frameSeconds / 0.010;
}

/** Sixteen bands over the range, eight of them dynamic, on every channel. */
juce::Array<EQSceneBand*> sixteenBands (EQScene& scene)
{
    juce::Array<EQSceneBand*> bands;
    for (int i = 0; i < 16; ++i)
    {
        auto* band =
            scene.addBand (nullptr, i % 4 == 0 ? 1 : 0, 40.0 * std::pow (1.45, i), (i % 3 - 1) * 0.4);
        band->getChannelParameter().setValue (i % 5);
        if (i % 2 == 1)
            band->getRatio().setValue (0.5);
        band->handleNotification();
        bands.add (band);
    }
    return bands;
}

/** One frame of a drag of the given bands among sixteen: they move, their messages are delivered,
    the editor is painted whole. */
void bandDragFrame (benchmark::State& state, std::initializer_list<int> moving)
{
    constexpr int width = 900, height = 556;
    TemporaryDataFolders folders;
    WidgetKit::install();

    EQScenes instance (false);
    instance.prepare (512, 48000.0);
    const auto bands = sixteenBands (instance.getScene());

    EQScenesGUI editor (&instance);
    editor.setSize (width, height);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    auto* graph = editor.getGraph();
    if (graph == nullptr || graph->getHeight() < 300)
    {
        state.SkipWithError ("the editor shows no graph row");
        return;
    }

    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto floorPath = floorPathOf (graph->getWidth());
    int step = 0;

    bench::versus (
        state, 2, 1,
        [&]
        {
            const double offset = 0.2 * std::abs (std::sin (0.05 * ++step));
            for (int n : moving)
            {
                auto* band = bands.getUnchecked (n);
                band->getFrequency().setValue (0.3 + 0.05 * (n - 2) + offset);
                band->getFrequency().dispatchPendingMessages();
                band->dispatchPendingMessages();
            }
            juce::Graphics g (image);
            editor.paintEntireComponent (g, true);
        },
        [&]
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.strokePath (floorPath, juce::PathStrokeType (1.5f));
        },
        {"frames/s", "floor paths/s"});

    frameCounters (state, "frames/s");
}

void eqEditorBandDragFrame (benchmark::State& state)
{
    bandDragFrame (state, {2});
}

// Three selected handles dragged together, as the forwarded gesture moves them.
void eqEditorThreeHandleDragFrame (benchmark::State& state)
{
    bandDragFrame (state, {2, 7, 11});
}

/** Every overlay under the component, in child order. */
void collectOverlays (juce::Component& c, juce::Array<EQSceneReferenceGUI*>& found)
{
    for (auto* child : c.getChildren())
    {
        if (auto* overlay = dynamic_cast<EQSceneReferenceGUI*> (child))
            found.add (overlay);
        collectOverlays (*child, found);
    }
}

// One tick of the reference overlays: three references shown with all eight channels each at
// order 14 over the editor's graph, and their rows' meters, painted into the editor's image.
void eqEditorReferenceOverlayTick (benchmark::State& state)
{
    constexpr int width = 900, height = 556, numInstances = 3;
    TemporaryDataFolders folders;
    WidgetKit::install();

    std::vector<std::unique_ptr<EQScenes>> instances;
    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (std::make_unique<EQScenes> (true));
        instances.back()->setName ("bench " + juce::String (i), true);
        instances.back()->prepare (512, 48000.0);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

    auto& own = *instances.front();
    auto& references = own.getReferences();
    own.getTaps().getSettings().getAnalyserSettings().getOrderParameter().setValue (14.0);
    if (references.size() != numInstances)
    {
        state.SkipWithError ("the instances do not reference each other");
        return;
    }
    for (int n = 0; n < references.size(); ++n)
        if (auto* r = dynamic_cast<EQScenesInstanceReference*> (references.getItem (n)))
        {
            for (int c = 0; c < EQScenesInstanceReference::numClientChannels; ++c)
                r->getClientChannel (c)->getEnableParameter().setValue (1.0);
            references.getAnalyserSelection().addToSelection (r);
        }

    EQScenesGUI editor (&own);
    editor.setSize (width, height);
    std::vector<std::unique_ptr<ReferenceGUI>> rows;
    for (int n = 0; n < references.size(); ++n)
        if (auto* r = dynamic_cast<EQScenesInstanceReference*> (references.getItem (n)))
        {
            rows.push_back (std::make_unique<ReferenceGUI> (*r));
            rows.back()->setSize (width, 38);
        }

    // Spectra in every channel and levels in every meter: noise through each instance on the
    // routing path, where the taps are fed.
    juce::AudioBuffer<float> block (2, 512);
    juce::Random random (1);
    for (int k = 0; k < 64; ++k)
        for (auto& i : instances)
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < block.getNumSamples(); ++n)
                    block.setSample (c, n, random.nextFloat() - 0.5f);
            i->processRoutingBlock (block);
        }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    juce::Array<EQSceneReferenceGUI*> overlays;
    collectOverlays (editor, overlays);
    if (overlays.size() != numInstances || overlays.getFirst()->getClients().size() != 8)
    {
        state.SkipWithError ("the graph shows no overlay per reference");
        return;
    }

    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto floorPath = floorPathOf (overlays.getFirst()->getWidth());
    const auto origin = overlays.getFirst()->getScreenPosition() - editor.getScreenPosition();

    bench::versus (
        state, 2, 1,
        [&]
        {
            juce::Graphics g (image);
            for (auto* overlay : overlays)
            {
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (origin);
                overlay->paintEntireComponent (g, true);
            }
            for (auto& row : rows)
                if (auto* meter = row->getMeter())
                {
                    juce::Graphics::ScopedSaveState save (g);
                    g.setOrigin (meter->getPosition());
                    meter->paintEntireComponent (g, true);
                }
        },
        [&]
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.strokePath (floorPath, juce::PathStrokeType (1.5f));
        },
        {"ticks/s", "floor paths/s"});

    frameCounters (state, "ticks/s");
}

} // namespace

BENCHMARK (eqEditorBandDragFrame)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);

BENCHMARK (eqEditorReferenceOverlayTick)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);

BENCHMARK (eqEditorThreeHandleDragFrame)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
