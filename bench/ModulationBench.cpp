/*
 * Times how a modulation source processes its connections, against plain memory copies and against
 * a bare loop that only stores each connection's value. Each timed run first builds a Setup, which
 * ties one source to n parameters and fills the source's buffers once, so every pass repeats the
 * same work on the same input. The connection kind and sizes arrive as integer arguments from the
 * registrations at the end. The memcpy benchmark stands alone and gives the copy rate for the same
 * connection counts and block sizes.
 */
#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationList.h"
#include "Orbolib/core/ModulationSource.h"
#include "Orbolib/core/SimpleParameter.h"

#include "BenchHelpers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class BenchSource : public ModulationSource
{
public:
    explicit BenchSource (bool isBlockRate) { blockRate = isBlockRate; }

    ModulationConnection* createConnection (ModulationTarget* target, int targetIndex) override
    {
        return new ModulationConnection (this, target, targetIndex);
    }

    // The benchmarks call processConnections on the source directly, so there is no renderer to
    // supply.
    ModulationSourceRenderer* createRenderer() override { return nullptr; }
};

// The values pass through the benchmark's integer arguments and show up in the row names: kind:0
// is laggedPerSample, kind:4 is plainMono. Reordering them renames the rows.
enum Kind
{
    laggedPerSample,
    laggedVoiceConstant,
    blockRateFill,
    laggedBlockRate,
    plainMono,
    plainPoly
};

// One source with n connections of one kind, prepared for the block size.
struct Setup
{
    Setup (Kind kind, int n, int blockSize)
        : source (kind == blockRateFill || kind == laggedBlockRate)
    {
        list.prepare (blockSize, 48000.0);

        for (int i = 0; i < n; ++i)
        {
            // Each connection gets a target of its own. The unique_ptr keeps a parameter at a
            // fixed address while the vector grows, as its connection was made with that target.
            auto& t = targets.emplace_back (std::make_unique<SimpleParameter> ("p", 0.0, 1.0, 0.5));
            t->setModulationList (&list);
            auto* c = t->createConnection (&source, i, nullptr);
            // Only the three lagged kinds get a nonzero speed. blockRateFill and laggedBlockRate
            // share a block-rate source and differ in this value alone.
            c->getLag().speed.setValue (
                kind == blockRateFill || kind == plainMono || kind == plainPoly ? 0.0 : 0.01);
            c->setVoiceConstant (kind == laggedVoiceConstant);
            c->setPoly (kind == plainPoly);
            c->value = 0.5f;
            connections.push_back (c);
        }

        // The ramp is written once the source is prepared for the block size. Both buffers get the
        // same values: sample 0 is 0.0, sample 511 is 0.511.
        source.prepare (blockSize, 48000.0);
        for (int i = 0; i < blockSize; ++i)
            source.buffer.data[i] = source.polyBuffer.data[i] = 0.001 * i;
    }

    // Members are destroyed in reverse order, so the source would go before the list. Doing it
    // here clears the list after the targets are gone but while the source still exists.
    ~Setup()
    {
        targets.clear();
        list.clear (nullptr);
    }

    ModulationList list;
    BenchSource source;
    std::vector<std::unique_ptr<SimpleParameter>> targets;
    std::vector<ModulationConnection*> connections;
};

// Samples per second of processConnections; "x_memcpy" is its time over a plain copy of the
// source's buffer into as many buffers of the block size.
void BM_ProcessConnections (benchmark::State& state)
{
    const auto kind = static_cast<Kind> (state.range (0));
    const int n = static_cast<int> (state.range (1));
    const int blockSize = static_cast<int> (state.range (2));

    Setup setup (kind, n, blockSize);

    // The loop is also timed by hand because its total is needed below, to divide by the copy
    // loop's total.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        setup.source.processConnections (blockSize);
        benchmark::ClobberMemory();
    }
    const auto processTime = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    std::vector<std::vector<double>> copies (static_cast<size_t> (n),
                                             std::vector<double> (static_cast<size_t> (blockSize)));
    const auto copyStart = std::chrono::steady_clock::now();
    // Runs as many passes as the measured loop did, so the two totals compare directly. It lies
    // outside the state loop and adds nothing to the row's own time.
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        for (auto& c : copies)
            std::memcpy (c.data(), setup.source.buffer.data,
                         sizeof (double) * static_cast<size_t> (blockSize));
        benchmark::ClobberMemory();
    }
    const auto copyTime =
        std::chrono::duration<double> (std::chrono::steady_clock::now() - copyStart).count();

    state.SetItemsProcessed (state.iterations() * n * blockSize);
    // A value of 2 means processing took twice as long as copying; 0 stands for a copy time too
    // short to measure.
    state.counters["x_memcpy"] = copyTime > 0.0 ? processTime / copyTime : 0.0;
}

// Plain connections need only their flag: the reference visits the same connections, in the same
// order, with one store each. "ratio" is processConnections' time over that loop's.
void plainConnectionsVsFusedLoop (benchmark::State& state)
{
    const auto kind = static_cast<Kind> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));
    const int n = 64;

    Setup setup (kind, n, blockSize);
    auto& source = setup.source;

    const auto visit = [] (const ModulationConnectionArray& connections)
    {
        // Counts down from the last index to 0; an empty array gives no pass.
        for (int i = connections.size(); --i >= 0;)
            connections.getUnchecked (i)->value = 0.5f;
    };

    bench::versus (
        state, 64, n,
        [&]
        {
            source.processConnections (blockSize);
            benchmark::ClobberMemory();
        },
        [&]
        {
            visit (source.getPolyConnections());
            visit (source.getMonoConnections());
            benchmark::ClobberMemory();
        },
        {"ours connections/s", "loop connections/s"});

    // Needs the counter that versus sets: a speedup of 0.5 becomes a ratio of 2.
    state.counters["ratio"] = 1.0 / state.counters["speedup"];
    state.SetLabel (std::string (kind == plainPoly ? "poly" : "mono") + ", 64 connections, " +
                    std::to_string (blockSize) + " frames");
}

void BM_MemcpyBuffers (benchmark::State& state)
{
    const int n = static_cast<int> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));
    std::vector<double> source (static_cast<size_t> (blockSize), 0.25);
    std::vector<std::vector<double>> copies (static_cast<size_t> (n),
                                             std::vector<double> (static_cast<size_t> (blockSize)));

    for (auto _ : state)
    {
        for (auto& c : copies)
            std::memcpy (c.data(), source.data(), sizeof (double) * static_cast<size_t> (blockSize));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * n * blockSize);
}

// Four kinds, four counts and three block sizes make 48 rows, and the plain kinds add two. The
// order in Args must match the range indices that BM_ProcessConnections reads.
void kindArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({"kind", "connections", "block"});
    for (int kind : {laggedPerSample, laggedVoiceConstant, blockRateFill, laggedBlockRate})
        for (int n : {1, 16, 64, 256})
            for (int block : {32, 512, 4096})
                b->Args ({kind, n, block});

    // Plain connections are read in place: only the flag costs.
    for (int kind : {plainMono, plainPoly})
        b->Args ({kind, 64, 512});
}

void copyArgs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({"connections", "block"});
    for (int n : {1, 16, 64, 256})
        for (int block : {32, 512, 4096})
            b->Args ({n, block});
}
} // namespace

BENCHMARK (BM_ProcessConnections)->Apply (kindArgs);
BENCHMARK (BM_MemcpyBuffers)->Apply (copyArgs);
BENCHMARK (plainConnectionsVsFusedLoop)
    ->ArgNames ({"kind", "block"})
    ->ArgsProduct ({{plainMono, plainPoly}, {64, 512}})
    ->UseManualTime()
    ->Repetitions (15)
    ->ComputeStatistics ("min", bench::minimum);
