#include "ModulationTestTypes.h"

#include "Orbolib/frame/OrboFrame.h"
#include "Orbolib/modulation/ClassicModulationSources.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int blockSize = 64;
constexpr double sampleRate = 44100.0;
constexpr double sourceValue = 0.5;
constexpr int numSources = 3;
constexpr int numTargets = 3;
constexpr int numConnections = numSources * numTargets;

// The instrument's wiring: the frame's callback lock is the processing lock, the frame's
// modulation set holds the connections, and a test list offers the sources.
struct WiredRig
{
    WiredRig()
    {
        set.registerSourceLists();
        set.getModulationInfo().addSourceList (&lfos);
        set.getModulationList().prepare (blockSize, sampleRate);

        for (int s = 0; s < numSources; ++s)
            sources[(size_t)s] = lfos.addLfo();

        for (int t = 0; t < numTargets; ++t)
        {
            targets[(size_t)t] = std::make_unique<SimpleParameter> ("t" + juce::String (t), 0.0, 1.0, 0.5);
            targets[(size_t)t]->setFrom (set.getModulationInfo());
        }

        for (int s = 0; s < numSources; ++s)
            for (int t = 0; t < numTargets; ++t)
                connections[(size_t)(s * numTargets + t)] =
                    targets[(size_t)t]->createConnection (sources[(size_t)s], 0, nullptr);

        for (auto* s : sources)
            s->prepare (blockSize, sampleRate);
    }

    juce::CriticalSection& processingLock() { return frame.getCallbackLock(); }

    // One block as the instrument runs it: buffers sized, sources written and processed, then
    // every target read by the additive rule. Under the processing lock.
    void renderBlock (std::array<double, numTargets>& modulated)
    {
        lfos.prepareBuffers (blockSize);

        for (auto* s : sources)
        {
            s->buffer.ensure (blockSize);
            std::fill (s->buffer.data, s->buffer.data + blockSize, sourceValue);
            s->processConnections (blockSize);
        }

        for (int t = 0; t < numTargets; ++t)
        {
            auto& target = *targets[(size_t)t];
            double v = target.getAudioValue();
            const auto& readers = target.getSampleConnections();
            for (int i = readers.size(); --i >= 0;)
            {
                auto* c = readers.getUnchecked (i);
                const auto* out = c->getOutput();
                if (out != nullptr && out->data != nullptr && out->size > 0)
                    v += out->data[out->size - 1] * c->getDepthValue();
            }
            modulated[(size_t)t] = v;
        }
    }

    OrboFrame frame;
    TestSourceList lfos;
    ClassicModulationSources set{&frame};
    std::array<TestLfo*, numSources> sources{};
    std::array<std::unique_ptr<SimpleParameter>, numTargets> targets;
    std::array<ModulationConnection*, numConnections> connections{};
};

// The audio thread of the test: blocks under the processing lock until told to stop.
class AudioThread
{
public:
    explicit AudioThread (WiredRig& r)
        : rig (r)
        , thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    int getBlocks() const { return blocks.load(); }

    /** Waits until the thread has finished the given number of blocks more; false on timeout. */
    bool waitForBlocks (int more, std::chrono::milliseconds timeout)
    {
        const int wanted = blocks.load() + more;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (blocks.load() < wanted)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    /** What the last block gave each target; read after stop(). */
    std::array<double, numTargets> modulated{};

private:
    void run()
    {
        while (!stopping)
        {
            {
                const juce::ScopedLock sl (rig.processingLock());
                rig.renderBlock (modulated);
            }
            ++blocks;
            std::this_thread::yield();
        }
    }

    WiredRig& rig;
    std::atomic<bool> stopping{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};

bool settled (const ModulationConnection& c, double depth, double speed)
{
    const bool wantsRegistration = depth != 0.0;
    if (c.isRegistered() != wantsRegistration)
        return false;

    return !wantsRegistration || (c.getOutput() == &c.getOwnBuffer()) == (speed != 0.0);
}
} // namespace

// Depth and lag edits made under the processing lock, as the editor makes them, while a block
// runs on another thread; their change messages arrive on the message thread outside the lock.
TEST (ModulationStress, DepthAndLagEditsAgainstProcessing)
{
    WiredRig rig;
    std::array<double, numConnections> depth{}, speed{};
    for (size_t k = 0; k < depth.size(); ++k)
        depth[k] = rig.connections[k]->getDepth().getValue();

    AudioThread audio (rig);

    constexpr int numEdits = 10000;
    for (int i = 0; i < numEdits; ++i)
    {
        const auto k = (size_t)(i % numConnections);
        const int round = i / numConnections;
        const int step = (round / 2 + (int)k) % 3;
        auto& c = *rig.connections[k];
        {
            const juce::ScopedLock sl (rig.processingLock());
            // Depth 0 unregisters and any other registers; a speed above 0 reroutes to the lag.
            if (round % 2 == 0)
                c.getDepth().setValue (depth[k] = 0.2 * step);
            else
                c.getLag().speed.setValue (speed[k] = step == 1 ? 0.0 : 0.5);
        }

        if (i % 45 == 44)
            pumpMessages (1);
    }

    const auto allSettled = [&]
    {
        for (size_t k = 0; k < depth.size(); ++k)
            if (!settled (*rig.connections[k], depth[k], speed[k]))
                return false;
        return true;
    };

    ASSERT_TRUE (pumpUntil (allSettled, 5000, 1));
    ASSERT_TRUE (audio.waitForBlocks (2, std::chrono::seconds (5)));
    audio.stop();
    EXPECT_GT (audio.getBlocks(), 2);

    for (size_t k = 0; k < depth.size(); ++k)
    {
        SCOPED_TRACE ("connection " + juce::String ((int)k));
        EXPECT_EQ (rig.connections[k]->getDepth().getValue(), depth[k]);
        EXPECT_EQ (rig.connections[k]->getLag().speed.getValue(), speed[k]);
    }

    // The last block read every registered connection with its last depth; the lag has settled
    // on the constant source value within the block.
    for (int t = 0; t < numTargets; ++t)
    {
        double expected = 0.5;
        for (int s = 0; s < numSources; ++s)
        {
            const auto k = (size_t)(s * numTargets + t);
            expected += sourceValue * (double)(float)depth[k];
        }
        EXPECT_NEAR (audio.modulated[(size_t)t], expected, 1e-9) << "target " << t;
    }

    // One more block with a ramp: every lagged output follows the last speed written.
    for (auto* s : rig.sources)
    {
        s->buffer.ensure (blockSize);
        for (int i = 0; i < blockSize; ++i)
            s->buffer.data[i] = (double)i / blockSize;
    }

    std::array<double, numConnections> stateBefore{};
    for (size_t k = 0; k < stateBefore.size(); ++k)
        stateBefore[k] = rig.connections[k]->getLag().y;

    {
        const juce::ScopedLock sl (rig.processingLock());
        for (auto* s : rig.sources)
            s->processConnections (blockSize);
    }

    for (size_t k = 0; k < depth.size(); ++k)
    {
        auto& c = *rig.connections[k];
        if (depth[k] == 0.0 || speed[k] == 0.0)
            continue;

        SCOPED_TRACE ("connection " + juce::String ((int)k));
        const double approach = 44100.0 / sampleRate * speed[k];
        ASSERT_EQ (c.getOutput(), &c.getOwnBuffer());
        ASSERT_EQ (c.getOutput()->size, blockSize);
        double y = stateBefore[k];
        for (int i = 0; i < blockSize; ++i)
        {
            y = (1.0 - approach) * y + approach * ((double)i / blockSize);
            EXPECT_DOUBLE_EQ (c.getOutput()->data[i], y);
        }
    }
}
