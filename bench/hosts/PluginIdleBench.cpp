// The plug-in idling in JUCE's hosts, loaded through the host tests' loader: the VST3 and the LV2
// with the 16-pad kit (each pad on a bus to its own output pair), every output bus on, no notes,
// at 48 kHz in blocks of 64 and 512 frames. Beside each block, the floor: a memset of the block's
// 32 x n output floats, timed alternately with it. Printed: each side's time per block as a share
// of the block's real-time period, and plug-in / memset. The kit comes from the kit writer, run
// into a temporary folder with temporary data folders, so no real folder is touched.
#include "KitNames.h"
#include "PluginHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

using namespace pluginHost;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double rate = 48000.0;
constexpr int blocksPerBatch = 64;

double seconds (Clock::duration d)
{
    return std::chrono::duration<double> (d).count();
}

double minimum (const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element (values.begin(), values.end());
}

/** A temporary folder with the data folders and the kits; the environment points at it. */
struct Workspace
{
    Workspace()
    {
        root.createDirectory();
        const auto user = root.getChildFile ("user"), common = root.getChildFile ("common");
        user.createDirectory();
        common.createDirectory();
        ::setenv ("ORBO_USER_DATA_DIR", user.getFullPathName().toRawUTF8(), 1);
        ::setenv ("ORBO_COMMON_DATA_DIR", common.getFullPathName().toRawUTF8(), 1);

        const auto kits = root.getChildFile ("kit");
        juce::ChildProcess writer;
        if (writer.start (juce::StringArray {VORN_KIT_WRITER, kits.getFullPathName()}))
        {
            const auto output = writer.readAllProcessOutput();
            if (writer.getExitCode() != 0)
                error = "the kit writer failed: " + output;
        }
        else
            error = "the kit writer did not start";

        where.vst3Bundle = juce::File (VORN_VST3_DIR).getParentDirectory().getParentDirectory();
        where.lv2Folder = juce::File (VORN_LV2_DIR).getParentDirectory();
        where.lv2Uri = VORN_LV2_URI;
        where.kitFolder = kits;
        if (error.isEmpty())
            error = where.check();
    }

    ~Workspace() { root.deleteRecursively(); }

    juce::File root = juce::File::createTempFile ("vorn-idle-bench");
    Locations where;
    juce::String error;
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

void idle (benchmark::State& state, Format format)
{
    const int frames = (int)state.range (0);
    auto& w = workspace();
    if (w.error.isNotEmpty())
    {
        state.SkipWithError (w.error.toRawUTF8());
        return;
    }

    juce::String error;
    auto plugin = load (format, w.where, rate, frames, error);
    if (plugin == nullptr || !enableAllOutputs (*plugin))
    {
        static juce::String why;
        why = plugin == nullptr ? error : juce::String ("the outputs were refused");
        state.SkipWithError (why.toRawUTF8());
        return;
    }

    juce::MemoryBlock kit;
    w.where.kitFolder.getChildFile (kitNames::idle).loadFileAsData (kit);
    const auto hostState = hostStateFor (*plugin, format, kit);
    plugin->setStateInformation (hostState.getData(), (int)hostState.getSize());
    plugin->setRateAndBufferSizeDetails (rate, frames);
    plugin->prepareToPlay (rate, frames);

    // Loaded once the last pad sounds (its pair 16); then left to fall silent.
    Player player (*plugin, frames);
    const int last = kitNames::noteA + 15;
    const bool ready = plugin->getTotalNumOutputChannels() == 32
                       && pumpUntil ([&] { return onset (player.record (last, 0, 4096)[30]) >= 0; }, 20000);
    player.record (-1, 0, 8192);
    if (!ready)
    {
        state.SkipWithError ("the kit never sounded on pair 16");
        return;
    }

    std::vector<float> floor ((size_t)(32 * frames));
    double pluginTime = 0.0, floorTime = 0.0;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
            player.render();
        const auto t1 = Clock::now();
        for (int i = 0; i < blocksPerBatch; ++i)
        {
            std::memset (floor.data(), 0, floor.size() * sizeof (float));
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        pluginTime += seconds (t1 - t0);
        floorTime += seconds (t2 - t1);
        blocks += blocksPerBatch;
        state.SetIterationTime (seconds (t1 - t0));
    }

    const double period = frames / rate;
    state.counters["plugin share"] = pluginTime / (double)blocks / period;
    state.counters["memset share"] = floorTime / (double)blocks / period;
    state.counters["plugin/memset"] = pluginTime / floorTime;
    state.counters["outputs"] = plugin->getTotalNumOutputChannels();
    plugin->releaseResources();
}

void settings (benchmark::internal::Benchmark* b)
{
    b->ArgName ("frames")
        ->Arg (64)
        ->Arg (512)
        ->UseManualTime()
        ->Iterations (40)
        ->Unit (benchmark::kMicrosecond)
        ->Repetitions (15)
        ->ComputeStatistics ("min", minimum)
        ->ReportAggregatesOnly (true);
}
} // namespace

BENCHMARK_CAPTURE (idle, VST3, Format::vst3)->Apply (settings);
BENCHMARK_CAPTURE (idle, LV2, Format::lv2)->Apply (settings);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::benchmark::Initialize (&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    releaseFormats();
    workspace().root.deleteRecursively();
    return 0;
}
