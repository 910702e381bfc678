// Loading a 60 s stereo 24-bit WAV into a sample part through the cache (and whole through the
// checked reader), against reading the same file's bytes, and the MD5 of the whole file (what a
// sample reference computes) against the same. Every row reports "audio_s_per_s" (seconds of audio
// per second) and bytes per second. The file is written once and read from the page cache, so the
// byte rows measure memory, not the disk. The "VersusReadingBytes" rows time each against reading
// the bytes in alternation, each freeing what it made; "ratio" is their time over the reading's
// (median and minimum).

#include "Orbolib/audiodata/AudioDataClient.h"
#include "Orbolib/audiodata/AudioFormatManagerEx.h"
#include "Orbolib/audiodata/ResourceManager.h"

#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int seconds = 60;

const juce::File& sixtySecondWav()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = []
    {
        juce::WavAudioFormat wav;
        auto* out = new juce::FileOutputStream (file.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out, sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
        {
            delete out;
            return false;
        }

        juce::AudioBuffer<float> second (2, (int) sampleRate);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < second.getNumSamples(); ++i)
                second.setSample (c, i, 0.5f * (float) std::sin (0.01 * (c + 1) * i));

        for (int s = 0; s < seconds; ++s)
            writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples());

        return true;
    }();

    jassert (written);
    juce::ignoreUnused (written);
    return file.getFile();
}

void readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    benchmark::DoNotOptimize (bytes.getData());
}

/** Times ours against reading the file's bytes, alternating, and reports ours over the reading. */
template <typename Ours> void versusReadingBytes (benchmark::State& state, Ours&& ours)
{
    const auto& file = sixtySecondWav();
    bench::versus (state, 1, (int) file.getSize(), ours, [&] { readBytes (file); },
                   {"ours bytes/s", "reading bytes/s"});
    state.counters["ratio"] = 1.0 / state.counters["speedup"].value;
}

void report (benchmark::State& state)
{
    state.counters["audio_s_per_s"] =
        benchmark::Counter ((double) seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetBytesProcessed ((int64_t) state.iterations() * sixtySecondWav().getSize());
}
} // namespace

// What a sound's request costs: the cache opens the file, makes the part and loads it whole.
static void BM_LoadWavIntoPart (benchmark::State& state)
{
    const auto& file = sixtySecondWav();
    const ResourceManager::Ptr manager (new ResourceManager());
    AudioDataClient client (false, manager.get());
    client.setFile (file, false, false);

    for (auto _ : state)
    {
        client.requestResource (true);
        if (client.getNumSamples() != sampleRate * seconds)
            state.SkipWithError ("the file did not load whole");
        benchmark::DoNotOptimize (client.getChannelPointer (1));

        state.PauseTiming();
        client.releaseResource();
        manager->purge();
        state.ResumeTiming();
    }

    report (state);
}
BENCHMARK (BM_LoadWavIntoPart)->Unit (benchmark::kMillisecond);

static void BM_LoadWavThroughCheckedReader (benchmark::State& state)
{
    const auto& file = sixtySecondWav();

    for (auto _ : state)
    {
        auto loaded = AudioFormatManagerEx::getInstance()->loadFile (file);
        if (loaded.numFrames != (int) sampleRate * seconds)
            state.SkipWithError ("the file did not load whole");
        benchmark::DoNotOptimize (loaded.storage.getReadPointer (0));
    }

    report (state);
}
BENCHMARK (BM_LoadWavThroughCheckedReader)->Unit (benchmark::kMillisecond);

static void BM_ReadWavBytes (benchmark::State& state)
{
    const auto& file = sixtySecondWav();

    for (auto _ : state)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        benchmark::DoNotOptimize (bytes.getData());
    }

    report (state);
}
BENCHMARK (BM_ReadWavBytes)->Unit (benchmark::kMillisecond);

static void BM_Md5OfWholeWav (benchmark::State& state)
{
    const auto& file = sixtySecondWav();

    for (auto _ : state)
    {
        const auto md5 = AudioDataClient::md5OfFile (file);
        benchmark::DoNotOptimize (md5.getCharPointer().getAddress());
    }

    report (state);
}
BENCHMARK (BM_Md5OfWholeWav)->Unit (benchmark::kMillisecond);

static void BM_LoadWavIntoPartVersusReadingBytes (benchmark::State& state)
{
    const ResourceManager::Ptr manager (new ResourceManager());
    AudioDataClient client (false, manager.get());
    client.setFile (sixtySecondWav(), false, false);

    versusReadingBytes (state,
                        [&]
                        {
                            client.requestResource (true);
                            if (client.getNumSamples() != sampleRate * seconds)
                                state.SkipWithError ("the file did not load whole");
                            benchmark::DoNotOptimize (client.getChannelPointer (1));
                            client.releaseResource();
                            manager->purge();
                        });
}
BENCHMARK (BM_LoadWavIntoPartVersusReadingBytes)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);

static void BM_Md5OfWholeWavVersusReadingBytes (benchmark::State& state)
{
    versusReadingBytes (state,
                        []
                        {
                            const auto md5 = AudioDataClient::md5OfFile (sixtySecondWav());
                            benchmark::DoNotOptimize (md5.getCharPointer().getAddress());
                        });
}
BENCHMARK (BM_Md5OfWholeWavVersusReadingBytes)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
