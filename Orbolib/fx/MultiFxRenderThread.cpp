#include "MultiFxRenderThread.h"
#include "MultiFXChain.h"

#include "Orbolib/core/ModulationConnection.h"
#include "Orbolib/core/ModulationSource.h"

#include <algorithm>
#include <cstring>

namespace
{
// FNV-1a over the bits of what a render depends on.
struct Digest
{
    std::uint64_t value = 14695981039346656037ull;

    void addBits (std::uint64_t v) noexcept
    {
        for (int i = 0; i < 8; ++i)
        {
            value ^= (v >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }

    void addNumber (double v) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        addBits (bits);
    }

    void addPointer (const void* p) noexcept
    {
        addBits ((std::uint64_t) reinterpret_cast<std::uintptr_t> (p));
    }

    void addParameter (const Parameter& p) noexcept
    {
        addPointer (&p);
        addNumber (p.getValue());

        for (auto* c : p.getSampleConnections())
        {
            auto* source = c->getSource();
            addPointer (c);
            addPointer (source);
            addNumber (source != nullptr && source->isMuted() ? 1.0 : 0.0);
            addNumber ((double)c->getDepthValue());
        }
    }

    void addChain (MultiFXChain& chain)
    {
        const juce::ScopedLock sl (chain.getLock());

        for (auto* e : chain.getActiveItems())
        {
            addPointer (e);

            for (Parameter* p :
                 {(Parameter*)&e->getMono(), (Parameter*)&e->getDry(), (Parameter*)&e->getWet()})
                addParameter (*p);

            for (auto* os : {&e->getRealtimeOverSampler(), &e->getOfflineOverSampler()})
                for (Parameter* p : {(Parameter*)&os->getRatio(), (Parameter*)&os->getType(),
                                     (Parameter*)&os->getMinRate(), (Parameter*)&os->getSync()})
                    addParameter (*p);

            // Meters write display-only values while a render runs; they are no settings.
            auto& list = e->getParameterList();
            for (int i = 0; i < list.getCount(); ++i)
                if (auto* p = list.getParameter (i); p != nullptr && !p->isDisplayOnly())
                    addParameter (*p);

            for (auto* nested : e->getNestedChains())
                if (nested != nullptr)
                    addChain (*nested);
        }
    }
};
} // namespace

MultiFxRenderThread::MultiFxRenderThread (Buffer* source, MultiFXChain* chainToRender,
                                          juce::CriticalSection& lock)
    : juce::Thread ("MultiFxRenderer")
    , input (source)
    , chain (chainToRender)
    , processingLock (lock)
{
}

MultiFxRenderThread::~MultiFxRenderThread()
{
    // Views that show the progress stop reading it before the render ends.
    masterReference.clear();
    stopRender();
    restartRequest.cancelPendingUpdate();
}

void MultiFxRenderThread::changeListenerCallback (juce::ChangeBroadcaster*)
{
    restartIfStale();
}

void MultiFxRenderThread::restartIfStale()
{
    if (chain == nullptr || chain->getActiveItems().isEmpty())
    {
        stopRender();
        started = false;
        return;
    }

    // A chunk holds the chain's lock for as long as it runs, however long that is, so the message
    // thread never waits for it: the render thread asks for this check again once it has let the
    // lock go. Asked for before the attempt, so a chunk that ends meanwhile sees the request.
    bool current = false;
    recheckWanted.store (true, std::memory_order_release);

    {
        const juce::ScopedTryLock tl (chain->getLock());

        if (!tl.isLocked() && isThreadRunning())
            return;

        // Another holder than a render lets the lock go soon.
        const juce::ScopedLock cl (chain->getLock());
        recheckWanted.store (false, std::memory_order_release);

        // The render's own preparation and its meters send change messages too; they change no
        // setting.
        current = started && !abandoned.load (std::memory_order_acquire) &&
                  takeFingerprint() == startedFingerprint;
    }

    // Not under the chain's lock: a render being stopped may want it to finish its chunk.
    if (current && (isThreadRunning() || completed.load (std::memory_order_acquire)))
        return;

    startRender();
}

void MultiFxRenderThread::passOnRecheck()
{
    // A stop is the stopper's to follow up.
    if (!threadShouldExit() && recheckWanted.exchange (false, std::memory_order_acq_rel))
        restartRequest.triggerAsyncUpdate();
}

void MultiFxRenderThread::stopRender()
{
    // A chunk may take longer than any timeout; a killed thread would leave the chain's lock held.
    signalThreadShouldExit();
    waitForThreadToExit (-1);

    // A render stopped for a new sample must never look complete.
    completed.store (false, std::memory_order_release);
    abandoned.store (false, std::memory_order_release);
    progress.store (0.0, std::memory_order_release);
}

void MultiFxRenderThread::startRender()
{
    stopRender();

    if (chain != nullptr)
    {
        const juce::ScopedLock cl (chain->getLock());
        chain->releaseResources();

        // Prepared for the chunk it will run, so no element grows its buffers per chunk. What the
        // preparation changes belongs to the settings the render starts with.
        chain->prepare (chunkSize, chain->getSampleRate());
    }

    startedDigest = chain != nullptr ? digestSettings (*chain) : 0;
    startedFingerprint = takeFingerprint();
    started = true;

    restartRequest.cancelPendingUpdate();
    rendersStarted.fetch_add (1, std::memory_order_acq_rel);
    startThread();
}

std::uint64_t MultiFxRenderThread::digestSettings (MultiFXChain& c)
{
    Digest d;
    d.addChain (c);
    return d.value;
}

std::uint64_t MultiFxRenderThread::takeFingerprint() const
{
    if (chain == nullptr)
        return 0;

    Digest d;
    d.addBits (digestSettings (*chain));
    d.addNumber (chain->getSampleRate());
    d.addNumber (chain->isEnabled() ? 1.0 : 0.0);
    return d.value;
}

//==============================================================================
MultiFxRenderThread::Buffer* MultiFxRenderThread::acquireRenderBuffer()
{
    const auto* current = published.load (std::memory_order_acquire);
    const auto finished = blocksFinished.load (std::memory_order_acquire);
    Buffer* chosen = nullptr;

    for (auto it = storage.begin(); it != storage.end();)
    {
        auto* b = it->buffer.get();
        const bool unheld = b != current && (!it->everPublished || finished > it->swappedOutAt);

        if (!unheld)
        {
            ++it;
        }
        else if (chosen == nullptr)
        {
            chosen = b;
            it->everPublished = false;
            ++it;
        }
        else
        {
            // A spare that no player can hold any more.
            it = storage.erase (it);
        }
    }

    if (chosen == nullptr)
    {
        storage.push_back ({std::make_unique<Buffer>(), false, 0});
        chosen = storage.back().buffer.get();
    }

    return chosen;
}

void MultiFxRenderThread::publish (Buffer* rendered)
{
    auto* old = published.exchange (rendered, std::memory_order_acq_rel);

    // Read after the swap: a block that may still hold the old buffer ends after this count.
    const auto now = blocksFinished.load (std::memory_order_acquire);

    for (auto& s : storage)
    {
        if (s.buffer.get() == old)
            s.swappedOutAt = now;

        if (s.buffer.get() == rendered)
            s.everPublished = true;
    }
}

//==============================================================================
void MultiFxRenderThread::run()
{
    progress.store (0.0, std::memory_order_release);

    if (chain == nullptr)
        return;

    // Read once; the owner stops the render before it repoints or refills the input.
    int n = 0;
    const float* first = nullptr;
    const float* second = nullptr;

    if (input != nullptr && input->getNumDescriptors() > 0 && input->getChannelData (0) != nullptr)
    {
        first = input->getChannelData (0);
        second = first;
        n = std::min (input->getNumSamples(), input->getChannelLength (0));

        if (input->getNumChannels() >= 2 && input->getNumDescriptors() >= 2 &&
            input->getChannelData (1) != nullptr)
        {
            second = input->getChannelData (1);
            n = std::min (n, input->getChannelLength (1));
        }

        n = std::max (0, n);
    }

    auto* out = acquireRenderBuffer();
    const int outFrames = n + 2 * guardFrames;
    out->setSize (2, outFrames);

    for (int ch : {1, 0})
        if (auto* d = out->getChannelData (ch))
            std::fill (d, d + std::min (outFrames, out->getChannelLength (ch)), 0.0f);

    const int latency = std::max (0, chain->getLatencySamples());

    Buffer work;
    work.prepare (2, chunkSize);
    float* work0 = work.getChannelData (0);
    float* work1 = work.getChannelData (1);
    std::fill (work0, work0 + chunkSize, 0.0f);
    std::fill (work1, work1 + chunkSize, 0.0f);

    float* out0 = out->getChannelData (0);
    float* out1 = out->getChannelData (1);

    const juce::int64 total = (juce::int64)n + latency;
    juce::int64 r = 0, w = 0, p = 0, remaining = total;
    bool stale = false;

    while (remaining > 0)
    {
        const int chunk = (int)std::min<juce::int64> (remaining, chunkSize);

        for (int l = 0; l < chunk; ++l)
        {
            if (r < n)
            {
                work0[l] = first[r];
                work1[l] = second[r];
                ++r;
            }
            else
            {
                // The latency tail is fed silence.
                work0[l] = 0.0f;
                work1[l] = 0.0f;
            }
        }

        // The constants first, under the processing lock; the chain's lock only afterwards and
        // never while the processing lock is wanted. The owner may stop the render while it holds
        // the processing lock (a sound removed under it), so the wait for it gives way to a stop.
        bool exitAsked = false;

        while (!processingLock.tryEnter())
        {
            if (threadShouldExit())
            {
                exitAsked = true;
                break;
            }

            wait (1);
        }

        if (exitAsked)
            break;

        snapshot.take (*chain);
        const std::uint64_t settings = digestSettings (*chain);
        processingLock.exit();

        // An edit since the start: what was rendered so far belongs to other settings.
        if (settings != startedDigest)
        {
            stale = true;
            break;
        }

        {
            const juce::ScopedLock cl (chain->getLock());
            const ModulationSnapshot::ScopedUse use (snapshot);
            chain->processFloatBlock (work);
        }

        for (int l = 0; l < chunk; ++l)
        {
            if (p + l >= latency && w < n)
            {
                out0[guardFrames + w] = work0[l];
                out1[guardFrames + w] = work1[l];
                ++w;
            }
        }

        p += chunk;
        remaining -= chunk;

        if (remaining == 0)
        {
            // The buffer first, then the progress the players test before they read it.
            publish (out);
            completed.store (true, std::memory_order_release);
            progress.store (1.0, std::memory_order_release);
        }
        else
        {
            progress.store ((double)p / (double)total, std::memory_order_release);
        }

        sendChangeMessage();
        passOnRecheck();

        if (threadShouldExit())
            break;
    }

    if (stale)
    {
        progress.store (0.0, std::memory_order_release);
        abandoned.store (true, std::memory_order_release);
        restartRequest.triggerAsyncUpdate();
        return;
    }

    // Nothing to render: ten zero frames, progress stays 0, so the players keep the input.
    if (total == 0)
    {
        publish (out);
        completed.store (true, std::memory_order_release);
    }

    passOnRecheck();
}
