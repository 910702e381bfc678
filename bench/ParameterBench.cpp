/*
 * Measures what SimpleParameter::setValue costs with no listener and with one that reads the value
 * back; both benchmarks run the same loop and differ only in the flag that registers the listener.
 */
#include "Orbolib/core/SimpleParameter.h"

#include <benchmark/benchmark.h>

namespace
{
struct ReadingListener : ParameterListener
{
    void parameterChanged (Parameter& p, juce::UndoManager*) override
    {
        benchmark::DoNotOptimize (p.getValue());
    }
};

// Alternates between two values, so that every call takes effect; the audio copy is a relaxed store.
void setValueCalls (benchmark::State& state, bool withListener)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.0);
    ReadingListener listener;
    if (withListener)
        p.addParameterListener (&listener);

    double v = 0.25;
    for (auto _ : state)
    {
        p.setValue (v);
        // Gives 0.25, 0.75, 0.25 and so on; both are exact in binary, so the values never drift.
        v = 1.0 - v;
    }

    benchmark::DoNotOptimize (p.getAudioValue());
    state.SetItemsProcessed (state.iterations());
}

void BM_SetValueNoListeners (benchmark::State& state)
{
    setValueCalls (state, false);
}

void BM_SetValueOneListener (benchmark::State& state)
{
    setValueCalls (state, true);
}
} // namespace

BENCHMARK (BM_SetValueNoListeners);
BENCHMARK (BM_SetValueOneListener);
