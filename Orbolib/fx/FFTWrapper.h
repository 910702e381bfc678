#pragma once

#include "Orbolib/core/SSE2Buffer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>

/** A real FFT of one fixed length on interleaved stereo pairs, both lanes at once. */
class FFTRealFixLenInterface
{
public:
    /** Forward transform of N frames into N spectrum values, unscaled. */
    virtual void doFFT (__m128d* spectrum, const __m128d* frames) noexcept = 0;

    /** Inverse transform of N spectrum values into N frames multiplied by N; the spectrum stays as it is. */
    virtual void doIFFT (const __m128d* spectrum, __m128d* frames) noexcept = 0;

    /** Multiplies N frames by 1 / N. */
    virtual void rescale (__m128d* frames) noexcept = 0;

    virtual ~FFTRealFixLenInterface() = default;
};

/**
    Real FFTs of 2^order stereo frames (order 1 to 18), both lanes at once; the lanes never mix.

    Spectrum layout per lane, X[k] = sum x[n] e^(-2 pi i k n / N): value k for k = 0..N/2 is
    Re X[k], value N/2 + k for k = 1..N/2 - 1 is -Im X[k].

    The transform of an order is made ahead of time by prepare(), on the message thread, or else
    when it is first used; once it is made, doFFT, doIFFT and rescale allocate nothing and take no
    lock, on any thread. A first use without prepare makes it on the calling thread: by estimate
    (unless this process has measured that length already), touching no file, but it allocates and
    waits for the process-wide planning lock, which a prepare measuring on another thread may hold
    for a long time. So code that transforms on the audio thread prepares every order it uses
    before. Each transform has its own work buffers, so one wrapper must not transform on two
    threads at once.
*/
class FFTWrapper
{
public:
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 18;

    FFTWrapper();
    virtual ~FFTWrapper();

    /** The process-wide wrapper (the analysers share it), made on first use; released at shutdown. */
    static FFTWrapper* getInstance();

    /** Makes the transform of this order now, so that its first use allocates nothing: message thread.
        Plans are measured, with FFTW's wisdom kept in the user data folder ("fftw-wisdom"). */
    void prepare (int order);

    /** Forward transform of 2^order frames into the spectrum, unscaled. */
    void doFFT (SSE2Buffer& spectrum, const SSE2Buffer& frames, int order);

    /** The same as doFFT. */
    void fft (SSE2Buffer& spectrum, const SSE2Buffer& frames, int order) { doFFT (spectrum, frames, order); }

    /** Inverse transform of 2^order spectrum values into frames multiplied by 2^order; the spectrum stays as
     * it is. */
    void doIFFT (const SSE2Buffer& spectrum, SSE2Buffer& frames, int order);

    /** Multiplies 2^order values by 1 / 2^order, in place. */
    void rescale (SSE2Buffer& values, int order) noexcept;

private:
    /** The transform of this order, made when missing (measured when prepared); null for an order
        outside 1 to 18. */
    FFTRealFixLenInterface* getTransform (int order, bool prepared = false);

    static bool isUsable (int order, int size) noexcept;

    std::array<std::atomic<FFTRealFixLenInterface*>, maxOrder> transforms{};
    std::mutex creationLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTWrapper)
};
