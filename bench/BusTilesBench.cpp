// One meter tick of the mixer: sixteen bus tiles of 72 x 160 in one list view, every meter
// moving, each tile repainting through its buffered image; next to a plain fill of the same area
// (the floor). The counters put the tick beside the meters' 50 ms interval and a 16.7 ms frame.

#include "BenchHelpers.h"

#include "Orbolib/fx/BusGUI.h"
#include "Orbolib/fx/BusList.h"
#include "Orbolib/gui/ListComp.h"
#include "Orbolib/gui/ListCompViewPort.h"
#include "Orbolib/gui/WidgetKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** A list that makes busses without asking for an effect. */
class QuietBusList : public BusList
{
protected:
    MultiFXChainElement* chooseEffect() override { return nullptr; }
};

void busTilesMeterTick (benchmark::State& state)
{
    constexpr int numBusses = 16, tileWidth = 72, tileHeight = 160, frames = 512;
    WidgetKit::install();

    QuietBusList list;
    for (int i = 0; i < numBusses; ++i)
        list.addNewItem (nullptr);
    list.getTypedItems().getFirst()->AudioItem::select (true);

    ListCompViewPort view (list, ContentSizedComponent::horizontal);
    view.setSize (numBusses * tileWidth, tileHeight);

    juce::Array<BusGUI*> tiles;
    if (auto* row = view.getListComp())
        for (auto* child : row->getChildren())
            if (auto* tile = dynamic_cast<BusGUI*> (child))
                tiles.add (tile);
    if (tiles.size() != numBusses)
    {
        state.SkipWithError ("the list view shows no sixteen tiles");
        return;
    }

    for (auto* tile : tiles)
        tile->setSize (tileWidth, tileHeight);

    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    SSE2Buffer block (frames);
    int tick = 0;

    const auto moveMeters = [&]
    {
        // Each tick every level jumps somewhere else, so every bar and readout changes.
        ++tick;
        for (int b = 0; b < tiles.size(); ++b)
        {
            const double level = 0.05 + 0.9 * std::abs (std::sin (0.37 * tick + 0.61 * b));
            for (int k = 0; k < frames; ++k)
                block[k] = _mm_set_pd (level, 0.8 * level);
            auto* bus = tiles.getUnchecked (b)->getBus();
            bus->getMeter().reset();
            bus->getMeter().process (block);
            tiles.getUnchecked (b)->getMeterView().timerCallback();
        }
    };

    {
        juce::Graphics warmUp (image);
        view.paintEntireComponent (warmUp, true);
    }

    bench::versus (
        state, 4, 1,
        [&]
        {
            moveMeters();
            juce::Graphics g (image);
            view.paintEntireComponent (g, true);
        },
        [&]
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::grey);
        },
        {"ticks/s", "floor fills/s"});

    const double tickSeconds = 1.0 / state.counters["ticks/s"].value;
    state.counters["tick ms"] = tickSeconds * 1000.0;
    state.counters["share of 50 ms"] = tickSeconds / 0.050;
    state.counters["share of 16.7 ms frame"] = tickSeconds / (1.0 / 60.0);
}
} // namespace

BENCHMARK (busTilesMeterTick)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.2)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
