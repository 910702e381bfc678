/*
 * Measures the cost of running 256 envelopes block by block, once with FlexibleEnvelope's
 * renderers and once with juce::ADSR. Both benchmarks follow the same 200-block cycle, releasing
 * after block 150 and restarting after block 200, and count one item per envelope and sample, so
 * their item rates can be compared. One iteration is one block of all the envelopes.
 */
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/modulation/FlexibleEnvelope.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int numVoices = 128;
constexpr int envelopesPerVoice = 2;
constexpr int blockSize = 512;
constexpr double rate = 48000.0;

// An ADSR-like flexible envelope: attack, decay, a sustain loop and a release.
std::unique_ptr<FlexibleEnvelope> makeEnvelope()
{
    auto env = std::make_unique<FlexibleEnvelope>();
    env->prepare (blockSize, rate);
    env->addNode (false, nullptr, 0.0f, 0.05f);
    env->addNode (false, nullptr, 0.4f, 0.2f);
    env->addNode (false, nullptr, 0.4f, 0.6f);
    env->addNode (false, nullptr, 1.0f, 1.0f);
    env->getSegment (2)->setSustainStart (true);
    env->getSegment (3)->setSustainEnd (true);
    env->getSegment (3)->setRelease (true);
    env->loopChanged();
    return env;
}

void EnvelopeRenderer (benchmark::State& state)
{
    // Declared before the targets, which are given its address, so it is destroyed after them.
    ModulationList list;
    list.prepare (blockSize, rate);
    std::vector<std::unique_ptr<FlexibleEnvelope>> envelopes;
    std::vector<std::unique_ptr<SimpleParameter>> targets;
    std::vector<std::unique_ptr<ModulationSourceRenderer>> renderers;

    for (int e = 0; e < envelopesPerVoice; ++e)
    {
        auto& env = envelopes.emplace_back (makeEnvelope());
        auto& t = targets.emplace_back (std::make_unique<SimpleParameter> ("p", 0.0, 1.0, 0.5));
        t->setModulationList (&list);
        t->createConnection (env.get(), 0, nullptr);

        // The voices share one FlexibleEnvelope; only the renderer is per voice.
        for (int v = 0; v < numVoices; ++v)
        {
            renderers.emplace_back (env->createRenderer());
            renderers.back()->start();
        }
    }

    // A block lasts about 10.7 ms at 48 kHz, so notes are held for 1.6 s and released for about
    // 0.53 s.
    int block = 0;
    for (auto _ : state)
    {
        for (auto& r : renderers)
            r->render (blockSize, 0, nullptr);

        // Notes come and go so every stage is measured.
        if (++block % 200 == 0)
            for (auto& r : renderers)
                r->start();
        else if (block % 200 == 150)
            for (auto& r : renderers)
                r->release();

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * (int64_t)renderers.size() * blockSize);
    // The renderers go first, while the envelopes that created them still exist.
    renderers.clear();
}

void JuceADSR (benchmark::State& state)
{
    std::vector<juce::ADSR> adsrs ((size_t)(numVoices * envelopesPerVoice));
    for (auto& a : adsrs)
    {
        a.setSampleRate (rate);
        // Attack and decay end after 0.2 s, about 19 blocks; the 0.4 s release takes 37.5 of the
        // 50 blocks before the restart, and the ADSR idles for the rest.
        a.setParameters ({0.05f, 0.15f, 0.6f, 0.4f});
        a.noteOn();
    }

    std::vector<double> out ((size_t)blockSize);
    int block = 0;
    for (auto _ : state)
    {
        // Each ADSR is run sample by sample and overwrites the same buffer.
        for (auto& a : adsrs)
            for (int i = 0; i < blockSize; ++i)
                out[(size_t)i] = a.getNextSample();

        if (++block % 200 == 0)
            for (auto& a : adsrs)
                a.noteOn();
        else if (block % 200 == 150)
            for (auto& a : adsrs)
                a.noteOff();

        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * (int64_t)adsrs.size() * blockSize);
}
} // namespace

BENCHMARK (EnvelopeRenderer)->Unit (benchmark::kMicrosecond);
BENCHMARK (JuceADSR)->Unit (benchmark::kMicrosecond);
