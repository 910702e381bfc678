#include "SampleReducer.h"
#include "MultiFXChainElemtentManager.h"

#include <cmath>

SampleRateParameter::SampleRateParameter()
    : SimpleParameter ("rate", 0.0, 44100.0, 44100.0)
{
    // The base constructor already set the value, before this kind's conversion existed.
    setValue (44100.0);
    computeAudioValue (getValue());
}

void SampleRateParameter::computeAudioValue (double v)
{
    lastValue.store (v, std::memory_order_relaxed);
    const double sr = getSampleRate();
    increment.store (sr > 0.0 ? v / sr : 0.0, std::memory_order_relaxed);
}

void SampleRateParameter::setSampleRate (double newSampleRate)
{
    if (newSampleRate == getSampleRate())
        return;

    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    computeAudioValue (getValue());
}

SampleReducer::Factory* SampleReducer::registerFactory()
{
    return MultiFXChainElemtentManager::getInstance()->registerOnce<Factory> ("distortion");
}

SampleReducer::SampleReducer()
    : MultiFXChainElement (2)
{
    setName ("Reducer");
    parameters.addParameter (&rate, {});
}

SampleReducer::~SampleReducer()
{
    // The parameter is a member: the list must not delete it.
    parameters.clear();
}

void SampleReducer::prepare (int newBlockSize, double newSampleRate)
{
    MultiFXChainElement::prepare (newBlockSize, newSampleRate);

    // The base prepare reports the processing rate; this also covers an unchanged one.
    rate.setSampleRate (getProcessingRate());
}

void SampleReducer::processingRateChanged (double processingRate)
{
    rate.setSampleRate (processingRate);
}

void SampleReducer::processStereoFrames (SSE2Buffer& frames, __m128d* state)
{
    if (state == nullptr)
        return;

    const __m128d inc = _mm_set1_pd (rate.getIncrement());
    __m128d held = state[0];
    __m128d phase = state[1];

    const int n = frames.getSize();
    for (int i = 0; i < n; ++i)
    {
        phase = _mm_add_pd (phase, inc);
        if (_mm_cvtsd_f64 (phase) >= 1.0)
        {
            // The whole part in double: no integer conversion to overflow.
            alignas (16) double p[2];
            _mm_store_pd (p, phase);
            phase = _mm_set_pd (p[1] - std::trunc (p[1]), p[0] - std::trunc (p[0]));
            held = frames[i];
        }

        frames[i] = held;
    }

    state[0] = held;
    state[1] = phase;
}
