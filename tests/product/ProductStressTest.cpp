#include "ProductFixtures.h"
#include "StateContent.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

using namespace productFixtures;

namespace
{
constexpr int hostBlock = 256;
constexpr int padNote = 60;

/** A level that a looped sound holds as long as its note: every rendered block of it sounds. */
juce::AudioBuffer<float> level (int frames)
{
    juce::AudioBuffer<float> signal (2, frames);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (signal.getWritePointer (ch), 0.5f, frames);
    return signal;
}

/**
    Ends the process when a step does not finish in time. A deadlock between the threads would
    otherwise hang until the test runner's own timeout, without a word of which step it was.
*/
class Watchdog
{
public:
    Watchdog (const char* step, int milliseconds)
        : thread ([this, step, milliseconds] { watch (step, milliseconds); })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            disarmed = true;
        }
        condition.notify_all();
        thread.join();
    }

private:
    void watch (const char* step, int milliseconds)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (!condition.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return disarmed; }))
        {
            std::fprintf (stderr, "deadlock: \"%s\" did not end within %d ms\n", step, milliseconds);
            std::abort();
        }
    }

    std::mutex mutex;
    std::condition_variable condition;
    bool disarmed = false;
    std::thread thread; // last: it reads the members above
};

/**
    A host's audio thread: blocks of the frame as JUCE's player runs them, under the processor's
    own callback lock and silent while processing is suspended. One step fills each block's
    events, the other gets each block's result; the thread runs until stopped, and the test
    thread waits for its end with a bound.
*/
class HostThread
{
public:
    struct Block
    {
        bool processed = false, finite = true, sounds = false;
    };

    /** The host's buffer has the given channels (a stereo host gives 2, of the frame's 32) and
        frames. */
    template <typename Events, typename Check>
    HostThread (OrboStudioFrame& f, Events&& events, Check&& check, int channels = 32, int frames = hostBlock)
        : frame (f)
        , thread (
              [this, events, check, channels, frames]() mutable
              {
                  juce::AudioBuffer<float> buffer (channels, frames);
                  juce::MidiBuffer midi;
                  midi.ensureSize (4096);

                  for (int k = 0; !stop.load(); ++k)
                  {
                      midi.clear();
                      events (k, midi);
                      check (k, run (buffer, midi));
                      ++blocks;
                  }
                  done = true;
              })
    {
    }

    ~HostThread() { finish(); }

    /** Stops the thread and waits for it, delivering messages meanwhile; a thread that does not
        end in time is a deadlock, which ends the process. */
    void finish()
    {
        if (!thread.joinable())
            return;
        stop = true;
        if (!pumpUntil ([this] { return done.load(); }, 20000))
        {
            std::fprintf (stderr, "deadlock: the audio thread did not end\n");
            std::abort();
        }
        thread.join();
    }

    /** Waits until the thread has rendered count more blocks, delivering messages meanwhile. */
    bool renderMore (int count, int timeoutMs = 10000)
    {
        const int target = blocks.load() + count;
        return pumpUntil ([&] { return blocks.load() >= target; }, timeoutMs, 1);
    }

    std::atomic<int> blocks{0};

private:
    Block run (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) // audio thread
    {
        Block result;
        {
            const juce::ScopedLock hostLock (static_cast<juce::AudioProcessor&> (frame).getCallbackLock());
            if (frame.isSuspended())
            {
                buffer.clear();
                return result;
            }
            frame.processBlock (buffer, midi);
        }

        result.processed = true;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            const float* d = buffer.getReadPointer (ch);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                result.finite = result.finite && std::isfinite (d[i]);
                result.sounds = result.sounds || d[i] != 0.0f;
            }
        }
        return result;
    }

    OrboStudioFrame& frame;
    std::atomic<bool> stop{false}, done{false};
    std::thread thread; // last: it reads the members above
};

/** Counts the latency reports the frame passes to the host, and those made off the message
    thread, while it lives. */
struct LatencyReports : juce::AudioProcessorListener
{
    explicit LatencyReports (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }

    ~LatencyReports() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (!details.latencyChanged)
            return;
        ++reports;
        if (!juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> reports{0}, offMessageThread{0};
};

class ProductStressTest : public ProductTest
{
protected:
    /** Pad (column, 0) on its note with one layer holding a level. */
    VornPad& heldPad (int column, int note)
    {
        auto* pad = grid().getVornPad (column, 0);
        pad->setNoteNumber (note);
        addLayer (*pad, addSound (level (4000)));
        return *pad;
    }

    /** A list bus on the pair of "out", the pad's bus targeting it. */
    Bus& busFor (VornPad& pad, int out)
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        bus->getOut().setValue (out);
        pad.getBus().getTarget().setItem (bus, nullptr);
        return *bus;
    }

    std::unique_ptr<Preset> snapshot() { return product->createPreset (nullptr, XmlFlags::preset); }
    juce::String contentNow() { return stateContent (*snapshot()); }
};
} // namespace

// Blocks with a held note render on a stereo host's audio thread while the message thread
// switches the oversampler's ratio and type back and forth and lets the deferred re-prepare run.
// A block may be silent only while a re-prepare is pending, while a change is being made, or in
// the block right after; every block is finite, no block writes past the host's channels
// (sanitizers), and the last setting renders the note at its factor.
TEST_F (ProductStressTest, ratioAndTypeChangesWhileBlocksRenderSilenceOnlyTheBlocksAroundAPrepare)
{
    heldPad (0, padNote);
    busFor (heldPad (1, padNote + 2), 2);
    prepare (hostBlock, 48000.0, 0);
    ASSERT_TRUE (fillPools());

    LatencyReports reports (*frame);

    auto& os = product->getOverSampler();
    std::atomic<int> changes{0}, badBlocks{0}, excusedSilence{0}, sounding{0}, longestSilence{0};

    {
        bool noteDue = true, excused = true;
        int lastNote = 0, silentRun = 0, changesSeen = changes.load(), changesBefore = 0;
        bool pendingBefore = false;

        HostThread host (
            *frame,
            [&] (int k, juce::MidiBuffer& midi)
            {
                // A re-prepare may end the voices: the note comes again once it is done.
                if (noteDue)
                {
                    midi.addEvent (on (padNote), 0);
                    lastNote = k;
                }
                changesBefore = changes.load();
                pendingBefore = product->isPreparePending();
            },
            [&] (int k, const HostThread::Block& block)
            {
                // The count is odd while a change is being made.
                const int changesAfter = changes.load();
                excused = !block.processed || pendingBefore || product->isPreparePending() ||
                          changesBefore != changesSeen || changesAfter != changesBefore || changesAfter % 2 != 0;
                changesSeen = changesAfter;
                badBlocks += block.finite ? 0 : 1;
                sounding += block.sounds ? 1 : 0;
                excusedSilence += excused && !block.sounds ? 1 : 0;

                silentRun = excused || block.sounds ? 0 : silentRun + 1;
                longestSilence = juce::jmax (longestSilence.load(), silentRun);
                noteDue = excused || (!block.sounds && k - lastNote >= 64);
            },
            2); // at factor 4 the render's frames would overrun a stereo host's channels

        const Watchdog watchdog ("ratio and type changes", 60000);
        ASSERT_TRUE (host.renderMore (4));

        const int ratios[] = {1, 2, 0};
        const auto end = juce::Time::getMillisecondCounter() + 900;
        for (int i = 0; i < 8 || juce::Time::getMillisecondCounter() < end; ++i)
        {
            ++changes;
            if (i % 2 == 0)
                os.getRatio().setValue (ratios[(i / 2) % 3]);
            else
                os.getType().setValue ((i / 2) % 2 == 0 ? MultiOverSampler::polyphaseMode
                                                        : MultiOverSampler::linearPhaseMode);
            ++changes;

            ASSERT_TRUE (pumpUntil ([&] { return !product->isPreparePending(); }, 10000)) << "change " << i;
            ASSERT_TRUE (host.renderMore (3)) << "change " << i;
        }

        host.finish();
        EXPECT_GT (host.blocks.load(), 40);
    }

    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_LE (longestSilence.load(), 1) << "excused: " << excusedSilence.load() << ", sounding " << sounding.load();
    EXPECT_GT (sounding.load(), 0);

    // The last change, then the message loop: the note renders again at factor 4.
    if (os.getRatioIndex() == 2)
    {
        os.getRatio().setValue (0);
        ASSERT_TRUE (pumpUntil ([&] { return !product->isPreparePending(); }, 10000));
    }
    os.getType().setValue (MultiOverSampler::linearPhaseMode);
    os.getRatio().setValue (2);
    ASSERT_TRUE (pumpUntil ([&] { return !product->isPreparePending(); }, 10000));
    EXPECT_EQ (os.getFactor(), 4);
    EXPECT_DOUBLE_EQ (instrument().getSampleRate(), 4 * 48000.0);
    EXPECT_EQ (product->getRenderer (0)->getFactor(), 4);

    // The other pad, on its own pair, has not been played yet.
    render (hostBlock);
    ASSERT_EQ (peak (2), 0.0f);
    add (on (padNote + 2), 10);
    render (hostBlock);
    std::vector<int> positions;
    for (const auto event : instrument().getMidiInput().getMidiBuffer())
        positions.push_back (event.samplePosition);
    EXPECT_EQ (positions, std::vector<int> ({40}));
    EXPECT_GT (peak (2), 0.1f);
    int first = 0;
    while (first < hostBlock && std::abs (audio.getSample (2, first)) < 1.0e-3f)
        ++first;
    EXPECT_GE (first, 10) << "the note sounds before it was played";
    EXPECT_LT (first, hostBlock);

    EXPECT_EQ (reports.offMessageThread.load(), 0);
}

// Blocks render while the message thread applies a preset, restores a full state the frame
// saved, and clears everything, again and again. Every block is finite, no step waits forever,
// and the last loads leave exactly what the same loads leave with no block rendering.
TEST_F (ProductStressTest, presetsStatesAndClearAllWhileBlocksRenderEndInWhatWasLastLoaded)
{
    auto& first = heldPad (0, padNote);
    auto& firstBus = busFor (first, 3);
    product->getOutputClient().setItem (&firstBus, nullptr);
    prepare (hostBlock, 48000.0, 1);
    ASSERT_TRUE (fillPools());

    juce::MemoryBlock state;
    frame->getStateInformation (state);

    auto& second = heldPad (1, padNote + 2);
    busFor (second, 5);
    first.getPredelay().setValue (-0.05);
    const auto preset = snapshot();

    // What the last loads below leave when nothing else runs, after the same history: what a
    // clear leaves of a restored state depends on it.
    frame->setStateInformation (state.getData(), (int)state.getSize());
    frame->clearAll();
    product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
    ASSERT_TRUE (fillPools());
    const auto presetLoaded = contentNow();
    frame->setStateInformation (state.getData(), (int)state.getSize());
    ASSERT_TRUE (fillPools());
    const auto stateLoaded = contentNow();
    ASSERT_NE (presetLoaded, stateLoaded) << "the two loads must differ";

    std::atomic<int> badBlocks{0}, sounding{0};
    {
        HostThread host (
            *frame,
            [&] (int k, juce::MidiBuffer& midi)
            {
                if (k % 16 == 0)
                {
                    midi.addEvent (on (padNote), 3);
                    midi.addEvent (on (padNote + 2), 7);
                }
            },
            [&] (int, const HostThread::Block& block)
            {
                badBlocks += block.finite ? 0 : 1;
                sounding += block.sounds ? 1 : 0;
            });

        const Watchdog watchdog ("presets, states and clearing", 60000);
        ASSERT_TRUE (host.renderMore (4));

        const auto end = juce::Time::getMillisecondCounter() + 900;
        int step = 0;
        for (; step < 6 || juce::Time::getMillisecondCounter() < end; ++step)
        {
            switch (step % 3)
            {
                case 0:
                    product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
                    break;
                case 1:
                    frame->setStateInformation (state.getData(), (int)state.getSize());
                    break;
                default:
                    frame->clearAll();
                    break;
            }
            ASSERT_TRUE (host.renderMore (2)) << "step " << step;
        }

        // The last loads, while blocks still render: each leaves what it leaves in quiet.
        frame->setStateInformation (state.getData(), (int)state.getSize());
        frame->clearAll();
        product->applyPreset (nullptr, preset.get(), nullptr, XmlFlags::preset);
        ASSERT_TRUE (host.renderMore (2));
        ASSERT_TRUE (fillPools());
        EXPECT_TRUE (contentNow() == presetLoaded) << "the preset loaded while blocks rendered differs";

        frame->setStateInformation (state.getData(), (int)state.getSize());
        ASSERT_TRUE (host.renderMore (2));
        ASSERT_TRUE (fillPools());
        EXPECT_TRUE (contentNow() == stateLoaded) << "the state loaded while blocks rendered differs";
        EXPECT_EQ (product->getOutputClient().getTypedItem(), busses().getTypedItems().getFirst());

        host.finish();
        EXPECT_GT (host.blocks.load(), 20);
        EXPECT_GE (step, 6);
    }

    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_GT (sounding.load(), 0);
    EXPECT_FALSE (frame->isSuspended());
}

// A host automates a pad's predelay on its audio thread while the message thread only delivers
// messages, at factors 1, 2 and 4 and host blocks of 64 to 1024 frames: the automated blocks
// allocate (and post) nothing, the reported latency ends at the last predelay's, and every
// report reaches the host from the message thread.
TEST_F (ProductStressTest, predelayAutomatedOnTheAudioThreadIsReportedFromTheMessageThreadOnly)
{
    auto& pad = heldPad (0, padNote);
    LatencyReports reports (*frame);

    const struct
    {
        int ratio, block;
        double lastPredelay;
    } cases[] = {{1, 256, -0.1}, {0, 64, -0.05}, {2, 64, -0.12}, {0, 1024, -0.2}, {2, 1024, -0.07}, {2, 512, -0.1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ratio " + std::to_string (c.ratio) + ", " + std::to_string (c.block) + " frames");
        prepare (c.block, 48000.0, c.ratio);
        ASSERT_TRUE (fillPools());

        std::atomic<bool> last{false};
        std::atomic<int> allocations{0};
        std::unique_ptr<AllocationCounter> counter; // audio thread only
        HostThread host (
            *frame,
            [&] (int k, juce::MidiBuffer& midi)
            {
                // The first blocks may still fill what a block keeps.
                if (k >= 8)
                    counter = std::make_unique<AllocationCounter>();
                // Host automation arrives with the block, before it renders.
                pad.getPredelay().setValue (last.load() ? c.lastPredelay : -0.001 * (k % 90));
                if (k % 32 == 0)
                    midi.addEvent (on (padNote), 0);
            },
            [&] (int, const HostThread::Block&)
            {
                if (counter != nullptr)
                    allocations += counter->getCount();
                counter.reset();
            },
            32, c.block);

        const Watchdog watchdog ("predelay automation", 60000);
        // Enough blocks past the first ones for the count to mean something, however slow a
        // build renders.
        const auto end = juce::Time::getMillisecondCounter() + 150;
        while (juce::Time::getMillisecondCounter() < end || host.blocks.load() < 24)
            ASSERT_TRUE (host.renderMore (1));

        last = true;
        ASSERT_TRUE (host.renderMore (2));
        host.finish();
        EXPECT_EQ (allocations.load(), 0) << "the automated blocks allocate (or post a message)";

        // The predelay² in seconds at the processing rate, rounded up to the factor, plus the
        // down-sampler's share.
        const int f = product->getOverSampler().getFactor();
        ASSERT_EQ (f, 1 << c.ratio);
        const auto predelay = (long long)(c.lastPredelay * c.lastPredelay * (48000.0 * f));
        const int expected = VornStandalone::hostLatencyFor (VornStandalone::roundUpToFactor (predelay, f), f,
                                                             product->getOverSampler().getLatencySamples());
        EXPECT_TRUE (pumpUntil ([&] { return product->getHostLatency() == expected; }, 5000))
            << product->getHostLatency() << " instead of " << expected;
        EXPECT_EQ (frame->getLatencySamples(), expected);
    }

    EXPECT_GT (reports.reports.load(), 0);
    EXPECT_EQ (reports.offMessageThread.load(), 0) << "the host was told the latency from the audio thread";
}
