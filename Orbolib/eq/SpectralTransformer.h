#pragma once

#include "Orbolib/core/AsyncNotifier.h"
#include "Orbolib/core/ParamaterRecalculator.h"
#include "Orbolib/core/SSE2Buffer.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/fx/DelaySS2E.h"
#include "Orbolib/fx/FFTWrapper.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class SpectralTransformer;

/**
    One worker of a SpectralTransformer (thread "fft"): transforms the window it was handed,
    multiplies it by the engine's gain spectra and transforms back, at the order it was prepared for.
*/
class FFTRenderer : public juce::Thread
{
public:
    explicit FFTRenderer (SpectralTransformer& engine);
    ~FFTRenderer() override;

    /** Message thread, engine's process lock held: stops the thread, sizes the buffers for the order
        (empty for 0), clears the flags, and starts the thread again when asked. */
    void prepare (int order, bool start);

    /** Stops the thread by signal and wait; the thread checks the request after every window. */
    void stop();

    /** Makes the transforms of an order ahead, so that running allocates nothing: message thread. */
    void prepareTransform (int order) { fft.prepare (order); }

    int getPreparedOrder() const noexcept { return preparedOrder; }

    void run() override;

private:
    friend class SpectralTransformer;

    // Audio thread, process lock held: hands over the window ending at the ring's position.
    void handOver (const DelaySS2E& ring) noexcept;

    // Audio thread: waits for the window handed over one block earlier; true when there was one.
    bool waitUntilDone() noexcept;

    SpectralTransformer& engine;
    std::mutex mutex;
    std::condition_variable wake; // worker waits for a window or the exit request
    std::condition_variable done; // the audio thread waits for busy to clear
    FFTWrapper fft;
    SSE2Buffer input, spectrum, output;
    bool pending = false; // a window was handed over and its result not collected yet
    bool busy = false;    // the worker has a window to transform
    int preparedOrder = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTRenderer)
};

/**
    The linear-phase filter engine: filters a stereo stream through real gain spectra (per lane and
    per mid/side) in overlapping windows of N = 2^order frames, transformed on two worker threads,
    crossfaded over blocks of B = N / 2. The delay is 3B - 1 frames for every pattern of call sizes.
*/
class SpectralTransformer : public ParamaterRecalculator,
                            public DelaySS2E::ConstantBlockListener,
                            private AsyncNotifier::Receiver
{
public:
    /** Gives the gain spectra. */
    class Source
    {
    public:
        virtual ~Source() = default;

        /** Both arrays arrive with getSize() pairs set to 1.0, in the FFT wrapper's element order.
            leftRight: (gain of the first lane = right, gain of the second = left); midSide: (side, mid). */
        virtual void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide) = 0;
    };

    static constexpr int minOrder = 10;
    static constexpr int maxOrder = 16;
    static constexpr int numRenderers = 2;

    /** An engine, off, with "order" at defaultOrder (limited to 10..16). */
    explicit SpectralTransformer (int defaultOrder = 13);
    ~SpectralTransformer() override;

    /** Audio thread: filters the frames in place while on; leaves them untouched while off. Allocates nothing. */
    void processBlock (__m128d* frames, int numFrames) noexcept;
    void processBlock (SSE2Buffer& block) noexcept { processBlock (block.getData(), block.getSize()); }

    /** Float blocks are not filtered. */
    void processFloatBlock (juce::AudioBuffer<float>&) noexcept {}

    /** Resets both spectra to unity at N pairs and lets the source fill them, aside, so the workers never
        wait for the fill; non-finite gains are taken as 0. Off the message thread the fill is done by the
        next notification (the source must outlive the engine). */
    void updateFilterSpectrum (Source& source);

    /** Switching on clears the rings and starts the workers, switching off stops them and frees the rings
        and worker buffers. Off the message thread this happens at the next notification. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active.load(); }

    /** The state asked for last: a switch still waiting for the notifier counts as done. */
    bool isActiveRequested() const noexcept
    {
        const int pendingState = activePending.load();
        return pendingState >= 0 ? pendingState == 1 : active.load();
    }

    /** Message thread: called after the notifier carried out requests made off the message thread
        (the owner may resize what follows the engine's state). */
    std::function<void()> onDeferredChange;

    /** Stored and readable only: the delay does not depend on the caller's block size. */
    void setLatencyOffset (int offset) noexcept { latencyOffset.store (offset); }
    int getLatencyOffset() const noexcept { return latencyOffset.load(); }

    /** B x (1 + renderers) - 1: the delay of every frame through the engine. */
    int getLatency() const noexcept { return getConstantBlockSize() * (1 + numRenderers) - 1; }

    /** B = N / 2 of the order that runs. */
    int getConstantBlockSize() const override { return getSize() / 2; }
    double getConstantBlockSizeDouble() const noexcept { return (double)getConstantBlockSize(); }

    /** N = 2^order of the order that runs. */
    int getSize() const noexcept { return 1 << runningOrder.load(); }

    /** The order that runs: "order" limited to 10..16. */
    int getOrder() const noexcept { return runningOrder.load(); }

    /** Asks for an order; one above 16 runs at 16 and is reported by isOrderLimited. Any thread. */
    void setOrder (int requestedOrder);

    /** True when the order asked (through setOrder or a restored "order") is above what runs. */
    bool isOrderLimited() const noexcept { return orderLimited.load(); }

    SimpleParameter& getOrderParameter() noexcept { return order; }

    /** Restarts from silence: stops the workers under the process lock alone, then sizes spectra, rings
        and worker buffers under the filter lock and starts the workers when on. Off the message thread
        this happens at the next notification. */
    void resizeBuffers();

    /** "order" changed: rebuilds at the new order with unity spectra. */
    void recalculate (Parameter& parameter) override;

    /** Audio thread, process lock held: hands the last N frames to a worker and blends in the previous
        worker's result. */
    void handleConstantBlock (DelaySS2E& ring) override;

    /** How many workers run now (0 while off). */
    int getNumRunningWorkers() const;

    /** The frames of storage the rings and worker buffers hold (0 while off). */
    int getBufferedFrames() const;

    juce::CriticalSection& getProcessLock() noexcept { return processLock; }
    juce::CriticalSection& getFilterLock() noexcept { return filterLock; }

private:
    friend class FFTRenderer;

    void handleNotification() override;
    static bool onMessageThread();
    void rebuild (bool on); // message thread
    void fillNow (Source& source);
    int orderFromParameter() const noexcept;

    SimpleParameter order;
    juce::CriticalSection processLock;
    juce::CriticalSection filterLock;
    std::atomic<int> latencyOffset{0};
    std::atomic<bool> active{false};
    SSE2Buffer midSideSpectrum;
    SSE2Buffer leftRightSpectrum;
    SSE2Buffer spareMidSide, spareLeftRight; // message thread: filled, then swapped in
    DelaySS2E inputRing;
    DelaySS2E outputRing;
    std::unique_ptr<FFTRenderer> renderers[numRenderers];
    int currentRenderer = 0;
    int framesToBoundary = 0; // audio thread, process lock held

    std::atomic<int> runningOrder{13};
    std::atomic<int> requestedOrder{0}; // 0: none asked through setOrder
    std::atomic<bool> orderLimited{false};

    // Requests made off the message thread, done by the next notification.
    std::atomic<bool> rebuildPending{false};
    std::atomic<int> activePending{-1}; // -1 none, else 0 / 1
    std::atomic<Source*> spectrumPending{nullptr};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralTransformer)
};
