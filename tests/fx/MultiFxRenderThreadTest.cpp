#include "NestedChainTypes.h"

#include "Orbolib/fx/CompStrip.h"
#include "Orbolib/fx/EQBand.h"
#include "Orbolib/fx/LumoStrip.h"
#include "Orbolib/fx/MultiFxRenderThread.h"
#include "Orbolib/fx/TOLMA.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using Buffer = MultiClientAudioSampleBuffer<float>;

// Channel c, frame k: a distinct value on every frame and channel, exact in float.
float sampleAt (int c, int k)
{
    return (float)((k + 1) * (c == 0 ? 1 : -1));
}

std::unique_ptr<Buffer> makeInput (int channels, int frames)
{
    auto b = std::make_unique<Buffer>();
    b->setSize (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < frames; ++k)
            b->getChannelData (c)[k] = sampleAt (c, k);
    return b;
}

// Keeps, per call, the render's progress and whether its gain curve was one constant.
class WatchingElement : public CurveElement
{
public:
    WatchingElement()
    {
        progressSeen.reserve (256);
        curveValues.reserve (256);
    }

    void processStereoFrames (SSE2Buffer& frames, __m128d* state) override
    {
        entered.fetch_add (1);

        if (entered.load() == gateAt)
        {
            if (reachedGate != nullptr)
                reachedGate->signal();
            if (gate != nullptr)
                gate->wait (10000);
        }

        if (sleepMs > 0)
            juce::Thread::sleep (sleepMs);

        const double p = watched != nullptr ? watched->getProgress() : 0.0;
        if (p == 0.0 && !progressSeen.empty() && progressSeen.back() > 0.0)
            restarts.fetch_add (1);
        progressSeen.push_back (p);

        CurveElement::processStereoFrames (frames, state);

        const auto& curve = gain->buffer;
        bool constant = curve.size > 0;
        for (int k = 1; k < curve.size; ++k)
            constant = constant && curve.data[k] == curve.data[0];
        curveValues.push_back (constant ? curve.data[0] : -1.0);

        left.fetch_add (1);
    }

    const MultiFxRenderThread* watched = nullptr;
    std::vector<double> progressSeen;
    std::vector<double> curveValues;
    std::atomic<int> entered{0};
    std::atomic<int> left{0};
    std::atomic<int> restarts{0};
    // Stands for a chunk whose work takes that long.
    int sleepMs = 0;

    // On the call numbered gateAt: reachedGate is signalled, then the call waits for gate.
    int gateAt = 1;
    juce::WaitableEvent* gate = nullptr;
    juce::WaitableEvent* reachedGate = nullptr;
};

// Delivers messages for the given time; false as soon as the condition stops holding.
bool holdsWhilePumping (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages (5);
        if (!condition())
            return false;
    }
    return true;
}

struct RenderRig
{
    explicit RenderRig (std::unique_ptr<Buffer> in)
        : input (std::move (in))
    {
        chain.prepare (512, 44100.0);
        static_cast<ModulationInfo&> (chain).setFrom (modulation.context);
    }

    WatchingElement* addWatcher()
    {
        auto* e = new WatchingElement();
        e->watched = &thread;
        e->moveToList (&chain, -1, nullptr);
        return e;
    }

    bool finish() { return thread.waitForThreadToExit (20000); }

    // The owner's wiring: the thread hears the chain's relay and the chain itself.
    void listen()
    {
        chain.getChangeRelay().addChangeListener (&thread);
        chain.addChangeListener (&thread);
    }

    void stopListening()
    {
        chain.getChangeRelay().removeChangeListener (&thread);
        chain.removeChangeListener (&thread);
    }

    bool isIdleAndComplete() const { return !thread.isThreadRunning() && thread.getProgress() == 1.0; }

    // Starts the render, makes the edit while the render waits in the given chunk, then lets it on.
    bool editDuringChunk (WatchingElement& watcher, int chunk, const std::function<void()>& edit)
    {
        watcher.gateAt = chunk;
        watcher.gate = &gate;
        watcher.reachedGate = &reached;

        thread.startRender();
        if (!reached.wait (10000))
            return false;
        edit();
        gate.signal();
        return true;
    }

    ModulationRig modulation;
    juce::CriticalSection processingLock;
    std::unique_ptr<Buffer> input;
    MultiFXChain chain{0};
    // Before the thread, which may still hold them as it ends.
    juce::WaitableEvent gate, reached;
    MultiFxRenderThread thread{input.get(), &chain, processingLock};
};

// Frames 5 + j hold input frame j; the five frames on either side are zero.
void expectTrimmedCopy (const Buffer& out, const Buffer& in, int inputChannelOfSecond)
{
    const int n = in.getNumSamples();
    ASSERT_EQ (out.getNumChannels(), 2);
    ASSERT_EQ (out.getNumSamples(), n + 10);

    for (int c = 0; c < 2; ++c)
    {
        const int source = c == 0 ? 0 : inputChannelOfSecond;
        const float* o = out.getChannelData (c);
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ (o[k], 0.0f);
            EXPECT_EQ (o[n + 5 + k], 0.0f);
        }
        for (int j = 0; j < n; ++j)
            ASSERT_EQ (o[5 + j], in.getChannelData (source)[j]) << "channel " << c << " frame " << j;
    }
}
} // namespace

TEST (MultiFxRenderThread, rendersInChunksAndTrimsTheLatency)
{
    struct Case
    {
        int latency;
        std::vector<double> progressBeforeChunks;
    };

    const std::vector<Case> cases{{0, {0.0, 0.512}}, {64, {0.0, 512.0 / 1064.0, 1024.0 / 1064.0}}};

    for (const auto& c : cases)
    {
        RenderRig rig (makeInput (2, 1000));
        auto* watcher = rig.addWatcher();
        if (c.latency > 0)
            (new FixedLatencyElement (c.latency))->moveToList (&rig.chain, -1, nullptr);

        rig.thread.startRender();
        ASSERT_TRUE (rig.finish());

        EXPECT_EQ (watcher->progressSeen, c.progressBeforeChunks) << "latency " << c.latency;
        EXPECT_EQ (watcher->framesSeen, 512);
        EXPECT_EQ (rig.thread.getProgress(), 1.0);

        const auto* out = rig.thread.getPublishedOutput();
        ASSERT_NE (out, nullptr);
        expectTrimmedCopy (*out, *rig.input, 1);
    }
}

TEST (MultiFxRenderThread, aMonoInputFeedsBothChannels)
{
    RenderRig rig (makeInput (1, 700));
    rig.addWatcher();

    rig.thread.startRender();
    ASSERT_TRUE (rig.finish());
    const auto* out = rig.thread.getPublishedOutput();
    ASSERT_NE (out, nullptr);
    expectTrimmedCopy (*out, *rig.input, 0);
}

TEST (MultiFxRenderThread, anEmptyInputOrAChainWithoutElementsIsNotPlayed)
{
    RenderRig empty (std::make_unique<Buffer>());
    empty.addWatcher();
    empty.thread.startRender();
    ASSERT_TRUE (empty.finish());
    EXPECT_EQ (empty.thread.getProgress(), 0.0);
    ASSERT_NE (empty.thread.getPublishedOutput(), nullptr);
    EXPECT_EQ (empty.thread.getPublishedOutput()->getNumSamples(), 10);

    // Without active elements a change leaves progress at 0 and starts nothing.
    RenderRig none (makeInput (2, 100));
    none.thread.changeListenerCallback (nullptr);
    EXPECT_FALSE (none.thread.isThreadRunning());
    EXPECT_EQ (none.thread.getProgress(), 0.0);
    EXPECT_EQ (none.thread.getPublishedOutput(), nullptr);
}

TEST (MultiFxRenderThread, aParameterChangeRestartsTheRenderFromTheBeginning)
{
    RenderRig rig (makeInput (2, 512 * 40));
    auto* watcher = rig.addWatcher();
    rig.listen();

    // The render waits in its third chunk until the edit is made.
    ASSERT_TRUE (rig.editDuringChunk (*watcher, 3, [&] { watcher->gain->setValue (0.5); }));

    // The change reaches the thread through the chain's relay on the message thread.
    ASSERT_TRUE (pumpUntil ([&] { return watcher->restarts.load() > 0 && rig.isIdleAndComplete(); }));
    rig.stopListening();

    EXPECT_EQ (rig.thread.getNumRendersStarted(), 2);

    // The completed render is the one with the new value.
    const auto* out = rig.thread.getPublishedOutput();
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out->getChannelData (0)[5 + 100], 0.5f * sampleAt (0, 100));
    EXPECT_EQ (out->getChannelData (1)[5 + 20000], 0.5f * sampleAt (1, 20000));
}

TEST (MultiFxRenderThread, anEditUndoneBeforeItsMessageStillGivesARenderOfOneSetting)
{
    // The render sees the edit between two chunks; it is undone before the message thread hears
    // of it, so the settings are the start's again, but a chunk was rendered with the edit.
    RenderRig rig (makeInput (2, 512 * 8));
    auto* watcher = rig.addWatcher();
    rig.listen();

    ASSERT_TRUE (rig.editDuringChunk (*watcher, 2, [&] { watcher->gain->setValue (0.5); }));

    // The render gives up at its next chunk, without publishing.
    ASSERT_TRUE (rig.thread.waitForThreadToExit (10000));
    EXPECT_EQ (rig.thread.getProgress(), 0.0);
    EXPECT_EQ (rig.thread.getPublishedOutput(), nullptr);
    watcher->gain->setValue (1.0);

    ASSERT_TRUE (pumpUntil ([&] { return rig.isIdleAndComplete(); }));
    EXPECT_TRUE (holdsWhilePumping ([&] { return rig.thread.getNumRendersStarted() == 2; }, 200));
    rig.stopListening();

    ASSERT_NE (rig.thread.getPublishedOutput(), nullptr);
    expectTrimmedCopy (*rig.thread.getPublishedOutput(), *rig.input, 1);
}

TEST (MultiFxRenderThread, theRenderOfEachBandUnitCompletesOnceIdlesAndRendersAgainAfterAnEdit)
{
    struct Case
    {
        const char* unit;
        std::function<MultiFXChainElement*()> make;
        std::function<void (MultiFXChainElement&)> edit;
    };

    const Case cases[] = {
        {"EQ band", [] { return new EQBand(); },
         [] (MultiFXChainElement& e) { dynamic_cast<EQBand&> (e).setGain (0.5); }},
        {"TOLMA", [] { return new TOLMA(); },
         [] (MultiFXChainElement& e) { dynamic_cast<TOLMA&> (e).getHighPass().setValue (0.5); }},
        {"KA-V-E-L",
         []
         {
             // Compressing, so its reduction meter moves while the render runs.
             auto* strip = new CompStrip();
             auto& threshold = strip->getCompressor().getThreshold();
             strip->getCompressorState().setValue (1.0);
             threshold.setValue (threshold.getMinimum());
             return strip;
         },
         [] (MultiFXChainElement& e) { dynamic_cast<CompStrip&> (e).getPeak1().setGain (0.5); }},
        {"Lumofex", [] { return new LumoStrip(); },
         [] (MultiFXChainElement& e) { dynamic_cast<LumoStrip&> (e).getThreshold().setValue (-20.0); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.unit);
        auto input = std::make_unique<Buffer>();
        input->setSize (2, 4096);
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 0; k < 4096; ++k)
                input->getChannelData (ch)[k] = 0.8f * (float)std::sin (0.07 * k + ch);

        RenderRig rig (std::move (input));
        auto* unit = c.make();
        unit->moveToList (&rig.chain, -1, nullptr);
        rig.listen();

        rig.thread.startRender();
        ASSERT_TRUE (pumpUntil ([&] { return rig.isIdleAndComplete(); }));
        const auto* first = rig.thread.getPublishedOutput();
        ASSERT_NE (first, nullptr);

        // Its own preparation and its meters tell the relay things; none of them is an edit.
        EXPECT_TRUE (holdsWhilePumping (
            [&]
            { return rig.thread.getNumRendersStarted() == 1 && rig.thread.getPublishedOutput() == first; },
            400));

        c.edit (*unit);
        ASSERT_TRUE (
            pumpUntil ([&] { return rig.thread.getNumRendersStarted() == 2 && rig.isIdleAndComplete(); }));
        EXPECT_NE (rig.thread.getPublishedOutput(), first);
        EXPECT_TRUE (holdsWhilePumping (
            [&] { return rig.thread.getNumRendersStarted() == 2 && rig.isIdleAndComplete(); }, 200));

        rig.stopListening();
    }
}

TEST (MultiFxRenderThread, onlyAPreparationAtANewRateRendersAgain)
{
    RenderRig rig (makeInput (2, 1000));
    auto* band = new EQBand();
    band->setGain (0.5);
    band->moveToList (&rig.chain, -1, nullptr);
    rig.listen();

    rig.thread.startRender();
    ASSERT_TRUE (pumpUntil ([&] { return rig.isIdleAndComplete(); }));

    // Prepared again at the same rate: nothing changed, so nothing is told.
    rig.chain.prepare (512, 44100.0);
    EXPECT_TRUE (holdsWhilePumping ([&] { return rig.thread.getNumRendersStarted() == 1; }, 200));

    // At a new rate the band's coefficients move, and the render follows them.
    rig.thread.stopRender();
    rig.chain.prepare (512, 48000.0);
    ASSERT_TRUE (pumpUntil ([&] { return rig.isIdleAndComplete(); }));
    EXPECT_EQ (rig.thread.getNumRendersStarted(), 2);
    EXPECT_EQ (band->BiquadPeakEQCoeffs::getSampleRate(), 48000.0);
    rig.stopListening();
}

TEST (MultiFxRenderThread, aSlowChunkIsWaitedForNeverKilled)
{
    RenderRig rig (makeInput (2, 2000));
    auto* watcher = rig.addWatcher();
    watcher->sleepMs = 400;
    juce::WaitableEvent reached;
    watcher->reachedGate = &reached;

    rig.thread.startRender();
    ASSERT_TRUE (reached.wait (10000));

    // Longer than both waits the chain's change used to allow.
    rig.thread.stopRender();
    EXPECT_FALSE (rig.thread.isThreadRunning());
    EXPECT_EQ (watcher->left.load(), watcher->entered.load());

    // The first chunk was done, but a stopped render never looks even partly done.
    EXPECT_EQ (watcher->progressSeen, std::vector<double>{0.0});
    EXPECT_EQ (rig.thread.getProgress(), 0.0);
    EXPECT_EQ (rig.thread.getPublishedOutput(), nullptr);

    // The chain's lock is free again.
    EXPECT_TRUE (rig.chain.getLock().tryEnter());
    rig.chain.getLock().exit();
}

TEST (MultiFxRenderThread, aChangeMessageDuringAHeldChunkDoesNotWaitForTheChunk)
{
    RenderRig rig (makeInput (2, 2000));
    auto* watcher = rig.addWatcher();
    rig.listen();

    // The first chunk holds the chain's lock until the gate opens.
    watcher->gate = &rig.gate;
    watcher->reachedGate = &rig.reached;
    rig.thread.startRender();
    ASSERT_TRUE (rig.reached.wait (10000));

    // Should the message thread wait for the chunk, the gate opens after two seconds, so that
    // the test ends and fails instead of hanging.
    std::mutex mutex;
    std::condition_variable delivered;
    bool done = false;
    std::thread opener (
        [&]
        {
            std::unique_lock<std::mutex> lock (mutex);
            if (!delivered.wait_for (lock, std::chrono::milliseconds (2000), [&] { return done; }))
                rig.gate.signal();
        });

    // A meter of the chain, say, sends a change message while the chunk runs.
    const auto start = juce::Time::getMillisecondCounter();
    rig.chain.sendChangeMessage();
    pumpMessages (50);
    const auto took = juce::Time::getMillisecondCounter() - start;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    delivered.notify_one();
    opener.join();

    EXPECT_LT (took, 1000u) << "the message thread waited for the chunk";
    EXPECT_TRUE (rig.thread.isThreadRunning());

    // The check put off is made after the chunk; the settings did not change, so the render goes on.
    rig.gate.signal();
    ASSERT_TRUE (pumpUntil ([&] { return rig.isIdleAndComplete(); }));
    EXPECT_EQ (rig.thread.getNumRendersStarted(), 1);
    rig.stopListening();
}

TEST (MultiFxRenderThread, aCompletedRenderStoppedForANewSampleNoLongerLooksComplete)
{
    RenderRig rig (makeInput (2, 300));
    rig.addWatcher();
    rig.thread.startRender();
    ASSERT_TRUE (rig.finish());
    ASSERT_EQ (rig.thread.getProgress(), 1.0);

    rig.thread.stopRender();
    EXPECT_EQ (rig.thread.getProgress(), 0.0);
}

TEST (MultiFxRenderThread, aModulatedParameterRendersWithOneConstantPerChunk)
{
    ensureNestingEffects();
    RenderRig rig (makeInput (2, 1000));

    // One watcher in the chain, one inside a sub-chain, which runs its nested chain on the double path.
    auto* top = rig.addWatcher();
    auto* sub = makeNesting<MultiFXSubChain> ("MultiFxChain");
    sub->moveToList (&rig.chain, -1, nullptr);
    auto* nested = new WatchingElement();
    nested->moveToList (&sub->getNestedChain(), -1, nullptr);

    std::vector<double> ramp (64);
    for (int k = 0; k < 64; ++k)
        ramp[(size_t)k] = k / 64.0;

    BufferSource* source = nullptr;
    ASSERT_NE (rig.modulation.connect (*top->gain, ramp, 0.5, &source), nullptr);
    auto* second = nested->gain->createConnection (source, 0, nullptr);
    ASSERT_NE (second, nullptr);
    second->getDepth().setValue (0.25);
    second->reevaluate();

    juce::WaitableEvent gate, reached;
    top->gate = &gate;
    top->reachedGate = &reached;

    rig.thread.startRender();
    ASSERT_TRUE (reached.wait (10000));

    // Between the chunks the audio thread (here the test, under the processing lock) writes the source.
    {
        const juce::ScopedLock sl (rig.processingLock);
        for (int k = 0; k < 64; ++k)
            source->buffer.data[k] = 0.5;
    }
    gate.signal();
    ASSERT_TRUE (rig.finish());

    const double last = 63.0 / 64.0;
    EXPECT_EQ (top->curveValues, (std::vector<double>{1.0 + last * 0.5, 1.0 + 0.5 * 0.5}));
    EXPECT_EQ (nested->curveValues, (std::vector<double>{1.0 + last * 0.25, 1.0 + 0.5 * 0.25}));
}

TEST (MultiFxRenderThread, aSwappedOutBufferIsReusedOnlyAfterAnAudioBlock)
{
    RenderRig rig (makeInput (2, 300));
    rig.addWatcher();

    rig.thread.startRender();
    ASSERT_TRUE (rig.finish());
    const auto* first = rig.thread.getPublishedOutput();

    // A player may still hold the first: the second render takes a new buffer.
    rig.thread.startRender();
    ASSERT_TRUE (rig.finish());
    const auto* second = rig.thread.getPublishedOutput();
    EXPECT_NE (second, first);
    EXPECT_EQ (rig.thread.getNumBuffers(), 2);

    // No audio block has ended since the swap: the first is still held back.
    rig.thread.startRender();
    ASSERT_TRUE (rig.finish());
    EXPECT_EQ (rig.thread.getNumBuffers(), 3);

    // After a block the swapped-out buffers are free: one is reused, the spare let go.
    rig.thread.audioBlockFinished();
    rig.thread.startRender();
    ASSERT_TRUE (rig.finish());
    EXPECT_EQ (rig.thread.getNumBuffers(), 2);
    expectTrimmedCopy (*rig.thread.getPublishedOutput(), *rig.input, 1);
}

TEST (MultiFxRenderThread, theChainsPrepareAndReleaseWaitForItsLock)
{
    // What keeps the render's re-preparation from running beside an edit that holds the chain.
    MultiFXChain chain (0);
    (new CurveElement())->moveToList (&chain, -1, nullptr);

    for (bool prepare : {true, false})
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;

        chain.getLock().enter();
        std::thread other (
            [&]
            {
                if (prepare)
                    chain.prepare (64, 44100.0);
                else
                    chain.releaseResources();

                const std::lock_guard<std::mutex> guard (mutex);
                done = true;
                changed.notify_all();
            });

        // A call that ignored the lock would end well within the wait.
        {
            std::unique_lock<std::mutex> wait (mutex);
            EXPECT_FALSE (changed.wait_for (wait, std::chrono::milliseconds (30), [&] { return done; }))
                << (prepare ? "prepare" : "release");
        }

        chain.getLock().exit();
        other.join();
        EXPECT_TRUE (done);
    }
}
