#pragma once

#include "FloatBuffer.h"
#include "MultiFXChainElementFactory.h"

#include "Orbolib/core/SimpleParameter.h"

#include <cstdint>

/**
    Delays each lane by its own time of up to one second, without feedback or mix (the element's
    "dry" and "wet" give the mix). "left" drives the first lane, which is the right channel; the
    time is the squared value in seconds. The lines are members: one instance has one history.
*/
class StereoDelay : public MultiFXChainElement
{
public:
    /** "StereoDelay", the icon by the base rule, not offered in per-voice chains. */
    class Factory : public MultiFXChainElementFactoryT<StereoDelay>
    {
    public:
        Factory()
            : MultiFXChainElementFactoryT (typeName)
        {
        }
    };

    static constexpr const char* typeName = "StereoDelay";

    /** The factory in the process registry, filed under "util"; the first call registers it. */
    static Factory* registerFactory();

    StereoDelay();
    ~StereoDelay() override;

    void prepare (int blockSize, double sampleRate) override;
    void releaseResources() override {}

    /** Sizes both lines to one second at the new rate and clears them, under the oversampler's lock. */
    void processingRateChanged (double rate) override;

    /** Each lane with a delay of at least one frame comes out that many frames late. Audio thread. */
    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override;

    /** The delay in processing-rate frames that a value of "left" or "right" gives, at most the line. */
    int getDelayFrames (double value) const noexcept;

    /** Entries of each line: one second at the processing rate (0 before prepare). */
    int getLineLength() const noexcept { return firstLine.getCount(); }

    SimpleParameter& getLeft() { return left; }
    SimpleParameter& getRight() { return right; }

private:
    static void delayLane (double* lane, int numFrames, FloatBuffer<double, double>& line, int32_t& position,
                           int delay) noexcept;

    SimpleParameter left{"left", 0.0, 1.0, 0.0};
    SimpleParameter right{"right", 0.0, 1.0, 0.0};

    // The time a value sets must not change with the oversampling factor, so the lines and the
    // delays in frames follow the processing rate, not the base rate.
    double processingRate = 0.0;
    FloatBuffer<double, double> firstLine;
    FloatBuffer<double, double> secondLine;
    int32_t firstPosition = 0;
    int32_t secondPosition = 0;

    JUCE_DECLARE_NON_COPYABLE (StereoDelay)
};
