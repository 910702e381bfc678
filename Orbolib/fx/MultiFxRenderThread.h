#pragma once

#include "ModulationSnapshot.h"

#include "Orbolib/frame/MultiClientAudioSampleBuffer.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class MultiFXChain;

/**
    Renders a sound's whole sample through its effect chain on a background thread: the chain's
    latency is trimmed and the result padded with five zero guard frames on either side (two
    channels of n + 10 frames for n input frames).

    What the players use, on the audio thread, without a lock:
    - getProgress: 0 to 1; play the input while it is below 1.0.
    - getPublishedOutput: once getProgress has reached 1.0, the completed render. Every render
      writes a private buffer and publishes it by an atomic swap when its last frame is written, so
      a player never sees a buffer being resized or cleared.
    - audioBlockFinished: the owner calls it after every audio block in which a player may have
      read the published output; a buffer swapped out is reused or freed only after such a block.

    The owner creates the thread with its chain, the input (a copy of the sample) and the
    processing lock (the frame's callback lock), registers it as a listener of the chain's change
    relay and of the chain's own change messages, and calls stopRender before it repoints or
    refills the input, prepares the chain itself, or lets the chain or the input go, and
    startRender once the input is ready again.

    What a render depends on is kept as a digest of the settings (the chain's rate and enablement,
    its active elements in order, their parameters and oversamplers, their per-sample connections,
    nested chains alike; display-only values such as meters are left out). A change message
    restarts the render only when the digest differs from the one the render started with, or
    when no render for it has completed: the change messages that a render's own preparation or
    its meters cause are not edits. A render also compares the digest before every chunk and
    starts over when an edit has come between its chunks, so a completed render is one of a
    single setting.
*/
class MultiFxRenderThread : public juce::Thread, public juce::ChangeBroadcaster, public juce::ChangeListener
{
public:
    using Buffer = MultiClientAudioSampleBuffer<float>;

    static constexpr int chunkSize = 512;
    static constexpr int guardFrames = 5;

    MultiFxRenderThread (Buffer* input, MultiFXChain* chain, juce::CriticalSection& processingLock);

    /** Stops a running render (signal and wait). */
    ~MultiFxRenderThread() override;

    /** A change of the chain: without active elements the render stops and progress returns to 0;
        else a render starts over when the settings differ from the current render's, or when none
        has completed for them. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Asks a running render to end after its current chunk and waits until it has; never kills.
        The progress returns to 0, so the players use the input. */
    void stopRender();

    /** Stops a running render, prepares the chain for the render's chunks and starts a render from
        the beginning. Message thread. */
    void startRender();

    /** How many renders startRender has started. Any thread. */
    int getNumRendersStarted() const noexcept { return rendersStarted.load (std::memory_order_acquire); }

    /** The rendered fraction, 0 to 1. Any thread. */
    double getProgress() const noexcept { return progress.load (std::memory_order_acquire); }

    /** The last completed render, or null before the first. Any thread; see the class comment. */
    const Buffer* getPublishedOutput() const noexcept { return published.load (std::memory_order_acquire); }

    /** Audio thread, after each block in which players may have read the published output. */
    void audioBlockFinished() noexcept { blocksFinished.fetch_add (1, std::memory_order_acq_rel); }

    /** Buffers the thread holds: the published one, the one being rendered, those swapped out. */
    int getNumBuffers() const { return (int)storage.size(); }

    void run() override;

private:
    struct Storage
    {
        std::unique_ptr<Buffer> buffer;
        bool everPublished = false;
        std::uint64_t swappedOutAt = 0;
    };

    /** A buffer no player can hold: never published, or swapped out before an audio block ended. */
    Buffer* acquireRenderBuffer();
    void publish (Buffer* rendered);

    /** The settings digest of the chain; takes each chain's lock while it reads it. */
    static std::uint64_t digestSettings (MultiFXChain& chain);

    /** The digest with the chain's rate; what a render is started for. Message thread. */
    std::uint64_t takeFingerprint() const;

    /** Starts the render over unless the current one is of the settings as they are now; while a
        chunk holds the chain's lock it leaves the check to the render thread. */
    void restartIfStale();

    /** Render thread, not holding the chain's lock: asks the message thread for a check that a
        chunk put off. */
    void passOnRecheck();

    // A render that saw an edit between its chunks asks the message thread to start over.
    struct RestartRequest : public juce::AsyncUpdater
    {
        explicit RestartRequest (MultiFxRenderThread& t)
            : owner (t)
        {
        }
        void handleAsyncUpdate() override { owner.restartIfStale(); }
        MultiFxRenderThread& owner;
    };

    Buffer* input;
    MultiFXChain* chain;
    juce::CriticalSection& processingLock;

    std::atomic<double> progress{0.0};
    std::atomic<Buffer*> published{nullptr};
    std::atomic<std::uint64_t> blocksFinished{0};
    std::atomic<int> rendersStarted{0};

    // Set by the render thread when a render of the started settings is complete, or when it
    // gave a render up because of an edit; cleared by startRender and stopRender.
    std::atomic<bool> completed{false};
    std::atomic<bool> abandoned{false};

    // Set by a change check of the message thread, cleared once it has run; a check that found a
    // chunk holding the chain's lock leaves it set for the render thread to pass on.
    std::atomic<bool> recheckWanted{false};

    // Written by the message thread before the render thread starts.
    std::uint64_t startedFingerprint = 0;
    std::uint64_t startedDigest = 0;
    bool started = false;

    RestartRequest restartRequest{*this};

    // Touched by the render thread while it runs, else by the message thread.
    std::vector<Storage> storage;
    ModulationSnapshot snapshot;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFxRenderThread)
    JUCE_DECLARE_NON_COPYABLE (MultiFxRenderThread)
};
