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
    refills the input, prepares the chain itself, or lets the chain or the input go.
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

    /** Any change of the chain: stop the running render, then start a new one when the chain has
        active elements, else progress returns to 0. Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Asks a running render to end after its current chunk and waits until it has; never kills. */
    void stopRender();

    /** Starts a render from the beginning (stopping one that runs). */
    void startRender();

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

    Buffer* input;
    MultiFXChain* chain;
    juce::CriticalSection& processingLock;

    std::atomic<double> progress{0.0};
    std::atomic<Buffer*> published{nullptr};
    std::atomic<std::uint64_t> blocksFinished{0};

    // Touched by the render thread while it runs, else by the message thread.
    std::vector<Storage> storage;
    ModulationSnapshot snapshot;

    JUCE_DECLARE_NON_COPYABLE (MultiFxRenderThread)
};
