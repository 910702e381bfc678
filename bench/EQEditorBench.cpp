// One frame of a band drag in the EQ editor at its default size and rows: sixteen bands, eight of
// them dynamic, one band's frequency moving; its change messages delivered, then the whole editor
// painted (the curves and static fills recomputed, the dynamic fills drawn). Next to the floor of
// one path through as many points as the graph is wide, stroked into the same image. The counters
// put a frame beside the dynamic fills' interval at the default refresh rate (50 ms) and at 100.

#include "BenchHelpers.h"

#include "Orbolib/eq/EQMasterGUI.h"
#include "Orbolib/eq/EQScene.h"
#include "Orbolib/eq/EQScenes.h"
#include "Orbolib/eq/EQScenesGUI.h"
#include "Orbolib/gui/WidgetKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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

void eqEditorBandDragFrame (benchmark::State& state)
{
    constexpr int width = 900, height = 556, numBands = 16;
    TemporaryDataFolders folders;
    WidgetKit::install();

    EQScenes instance (false);
    instance.prepare (512, 48000.0);
    auto& scene = instance.getScene();
    juce::Array<EQSceneBand*> bands;
    for (int i = 0; i < numBands; ++i)
    {
        auto* band =
            scene.addBand (nullptr, i % 4 == 0 ? 1 : 0, 40.0 * std::pow (1.45, i), (i % 3 - 1) * 0.4);
        band->getChannelParameter().setValue (i % 5);
        if (i % 2 == 1)
            band->getRatio().setValue (0.5);
        band->handleNotification();
        bands.add (band);
    }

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
    auto& dragged = bands.getUnchecked (2)->getFrequency();
    int step = 0;

    juce::Path floorPath;
    floorPath.startNewSubPath (0.0f, 200.0f);
    for (int x = 1; x < graph->getWidth(); ++x)
        floorPath.lineTo ((float)x, 200.0f + 80.0f * std::sin (0.01f * (float)x));

    bench::versus (
        state, 2, 1,
        [&]
        {
            dragged.setValue (0.3 + 0.2 * std::abs (std::sin (0.05 * ++step)));
            dragged.dispatchPendingMessages();
            bands.getUnchecked (2)->dispatchPendingMessages();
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

    const double frameSeconds = 1.0 / state.counters["frames/s"].value;
    state.counters["frame ms"] = frameSeconds * 1000.0;
    state.counters["share of 50 ms"] = frameSeconds / 0.050;
    state.counters["share of 10 ms"] = frameSeconds / 0.010;
}
} // namespace

BENCHMARK (eqEditorBandDragFrame)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
