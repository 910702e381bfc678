#pragma once

#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/SimpleParameter.h"

#include <atomic>

/**
    The capture rate in Hz, 0..44100. Its audio value is the phase increment per processed frame,
    value / the rate it divides by; the single-precision copy is not used, so modulation of it has
    no effect.
*/
class SampleRateParameter : public SimpleParameter
{
public:
    SampleRateParameter();

    /** Stores the value and the increment; no increment (0) before a rate is known. */
    void computeAudioValue (double v) override;

    /** Takes a new rate to divide by and recomputes the increment; the value stays. */
    void setSampleRate (double newSampleRate);

    double getIncrement() const noexcept { return increment.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

private:
    std::atomic<double> increment{0.0};
    std::atomic<double> lastValue{0.0};
    std::atomic<double> sampleRate{0.0};
};

/**
    Sample and hold: a phase advances by the increment per frame, and each time it passes 1 the
    current frame is captured and repeated until the next capture. State: the held frame and the
    phase, so every voice of a per-voice chain holds its own.
*/
class SampleReducer : public MultiFXChainElement
{
public:
    /** "Sample Reducer", allowed in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<SampleReducer, true>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName)
        {
        }
    };

    static constexpr const char* typeName = "Sample Reducer";

    /** The factory in the process registry, filed under "distortion"; the first call registers it. */
    static Factory* registerFactory();

    SampleReducer();
    ~SampleReducer() override;

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Captures by the phase and writes the held frame into every frame. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The increment follows the processing rate, so oversampling keeps the capture rate. */
    void processingRateChanged (double rate) override;

    SampleRateParameter& getRate() { return rate; }

private:
    SampleRateParameter rate;

    JUCE_DECLARE_NON_COPYABLE (SampleReducer)
};
