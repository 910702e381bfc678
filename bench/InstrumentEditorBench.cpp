// One activity-light tick of the instrument editor at 900 x 556: sixteen pads sounding, every
// light re-lit and fading, each light repainting through its buffered tile, the editor painted
// over the lights' area as a window would; next to one plain fill of the same area (the floor).
// The counters put the tick beside the lights' 41 ms timer tick and a 16.7 ms frame.

#include "PadKit.h"

#include "instrument/MultiSamplerEditor.h"
#include "instrument/PadGUI.h"
#include "instrument/PadGridGUI.h"

#include "Orbolib/gui/WidgetKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void instrumentEditorLightTick (benchmark::State& state)
{
    constexpr int frames = 512;
    WidgetKit::install();

    padKit::BareInstrument bare (frames, padKit::fileRate, 1);
    if (!bare.ready)
    {
        const auto reason = "the kit is not ready: " + bare.kit->whatIsMissing();
        state.SkipWithError (reason.toRawUTF8());
        return;
    }
    bare.render (padKit::allNotesOn());

    std::unique_ptr<juce::Component> editorComponent (bare.product->instrument.createEditor());
    auto* editor = dynamic_cast<MultiSamplerEditor*> (editorComponent.get());
    if (editor == nullptr)
    {
        state.SkipWithError ("the instrument makes no instrument editor");
        return;
    }
    editor->setSize (900, 556);

    auto& gridView = editor->getPadGridView();
    juce::Array<PadGUI*> tiles;
    for (int c = 0; c < gridView.getNumColumns(); ++c)
        for (int r = 0; r < gridView.getNumRows(); ++r)
            if (auto* tile = dynamic_cast<PadGUI*> (gridView.getTile (c, r)))
                tiles.add (tile);
    if (tiles.size() != padKit::numPads)
    {
        state.SkipWithError ("the grid view shows no sixteen tiles");
        return;
    }

    juce::RectangleList<int> lightArea;
    for (auto* tile : tiles)
        lightArea.add (
            editor->getLocalArea (&tile->getActivityLight(), tile->getActivityLight().getLocalBounds()));

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics warmUp (image);
        editor->paintEntireComponent (warmUp, true);
    }

    int tick = 0;
    const auto lightTick = [&]
    {
        // What the pads' triggers and the shared timer do: each light flashes at its level,
        // fades and asks for a repaint, which dirties its tile's buffered image.
        ++tick;
        for (int p = 0; p < tiles.size(); ++p)
        {
            auto* pad = tiles.getUnchecked (p)->getPad();
            if (pad == nullptr)
                continue;
            pad->signalActivity (0.5f + 0.5f * (float)std::abs (std::sin (0.37 * tick + 0.61 * p)));
            pad->getActivityBroadcaster().sendSynchronousChangeMessage();
        }
        for (auto* tile : tiles)
        {
            auto& light = tile->getActivityLight();
            light.prepareRepaint();
            light.repaint();
        }

        juce::Graphics g (image);
        g.reduceClipRegion (lightArea);
        editor->paintEntireComponent (g, true);
    };

    bench::versus (state, 4, 1, lightTick,
                   [&]
                   {
                       juce::Graphics g (image);
                       g.reduceClipRegion (lightArea);
                       g.fillAll (juce::Colours::grey);
                   },
                   {"ticks/s", "floor fills/s"});

    const double tickSeconds = 1.0 / state.counters["ticks/s"].value;
    state.counters["tick ms"] = tickSeconds * 1000.0;
    state.counters["share of 41 ms tick"] = tickSeconds / 0.041;
    state.counters["share of 16.7 ms frame"] = tickSeconds / (1.0 / 60.0);
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}
} // namespace

BENCHMARK (instrumentEditorLightTick)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
