/*
 * Stress tests that let preview and render jobs start, stop and end while another thread pulls the
 * audio. A background thread repeats one pull, either renderPreviews alone or the whole main
 * block, while the test thread starts jobs and pumps the message loop. What the pull sees comes
 * back through atomics that are checked at the end. Whatever a pull refers to is declared before
 * its thread, so the thread is joined first even when an ASSERT leaves the test early.
 */
#include "SlaveInstanceFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using previewFixtures::PreviewTest;

namespace
{
/** Calls the block function over and over on its own thread until stopped. */
class BlockThread
{
public:
    // The function is moved into the thread's lambda, but what it captures by reference has to
    // live until stop() returns.
    explicit BlockThread (std::function<void()> blockFunction)
        : thread ([this, f = std::move (blockFunction)] {
            while (running.load())
            {
                f();
                ++blocks;
                std::this_thread::yield();
            }
        })
    {
    }

    // Joins before the members go: destroying a std::thread that is still joinable would terminate
    // the program.
    ~BlockThread() { stop(); }

    // A block already begun is finished first. A second call, as from the destructor after an
    // explicit stop, does nothing because the thread is no longer joinable.
    void stop()
    {
        running.store (false);
        if (thread.joinable())
            thread.join();
    }

    std::atomic<int> blocks{0};

private:
    std::atomic<bool> running{true};
    // Declared last, so that blocks and running are initialised before the new thread uses them.
    std::thread thread;
};

/** A writer that counts what it is given and tells when it is deleted (the file completes). */
class CountingWriter : public juce::AudioFormatWriter
{
public:
    // There is no output stream behind it, hence the null. Both atomics belong to the test and
    // must outlive the writer.
    CountingWriter (std::atomic<int>& framesWritten, std::atomic<bool>& deletedFlag)
        : juce::AudioFormatWriter (nullptr, "counting", 48000.0, 2, 24)
        , frames (framesWritten)
        , deleted (deletedFlag)
    {
    }

    ~CountingWriter() override { deleted.store (true); }

    bool write (const int**, int numSamples) override
    {
        frames += numSamples;
        return true;
    }

private:
    std::atomic<int>& frames;
    std::atomic<bool>& deleted;
};

/** The main frame rendered from its own thread, watching what reaches the host. */
struct MainAudio
{
    explicit MainAudio (OrboStudioFrame& f)
        : frame (f)
    {
        buffer.setSize (32, 512);
        midi.ensureSize (1024);
    }

    // Meant for one calling thread: loudest is read and then stored in two steps, which two
    // callers could interleave.
    void block()
    {
        buffer.clear();
        frame.processBlock (buffer, midi);
        midi.clear();

        const float main = buffer.getMagnitude (0, 0, 512);
        if (!std::isfinite (main))
            nonFinite.store (true);
        else if (main > loudest.load())
            loudest.store (main);

        for (int ch = 2; ch < 32; ++ch)
            if (buffer.getMagnitude (ch, 0, 512) != 0.0f)
                aboveFirstPair.store (true);
    }

    OrboStudioFrame& frame;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::atomic<float> loudest{0.0f};
    std::atomic<bool> nonFinite{false}, aboveFirstPair{false};
};
} // namespace

//==============================================================================
TEST_F (PreviewTest, destroyingTheInstanceDuringJobsEndsAndKillsNothing)
{
    prepare (512);
    auto& loop = levelPad (0, 0.5f, 4800, true);
    ASSERT_TRUE (soundsReady());

    auto extra = std::make_unique<SlaveInstance> (*product);
    extra->prepare (512, 48000.0);

    juce::AudioBuffer<float> pulled (32, 512);
    BlockThread audio ([&] {
        pulled.clear();
        extra->renderPreviews (pulled);
    });

    extra->previewPad (&loop);
    ASSERT_TRUE (pumpFor ([&] { return extra->getNumActivePreviews() == 1; }));

    std::atomic<int> rendered{0};
    std::atomic<bool> writerDeleted{false};
    ASSERT_TRUE (extra->renderPad (&loop, std::make_unique<CountingWriter> (rendered, writerDeleted)));
    // Four written blocks show that the render is under way, not merely queued, when the instance
    // goes.
    ASSERT_TRUE (pumpFor ([&] { return rendered.load() >= 4 * SlaveInstance::renderBlockSize; }));

    // Not pumped any more: this one waits for the message-manager lock.
    extra->previewPad (&loop);
    // The looped preview, the render and the preview that is still waiting.
    ASSERT_EQ (extra->getNumJobs(), 3);

    // The pull dereferences extra, so it has to end before the reset.
    audio.stop();
    EXPECT_GT (audio.blocks.load(), 0);

    const auto start = juce::Time::getMillisecondCounter();
    // This thread does not pump while it is in the destructor, so the waiting job has to give up
    // its wait for the lock instead of getting it.
    extra.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_TRUE (writerDeleted.load()) << "the render ended and completed its file";
    // The render is cut off between blocks, never inside one.
    EXPECT_EQ (rendered.load() % SlaveInstance::renderBlockSize, 0);
}

TEST_F (PreviewTest, thePullFromItsOwnThreadWhileJobsJoinAndLeave)
{
    prepare (512);
    // Levels run from 0.1 to 0.4 and lengths from 960 to 3840 frames. Only pad 3 loops, so the
    // others can end by themselves at any moment.
    for (int i = 0; i < 4; ++i)
        levelPad (i, 0.1f * (float)(i + 1), 960 * (i + 1), i == 3);
    ASSERT_TRUE (soundsReady());

    MainAudio main (*frame);
    BlockThread audio ([&] { main.block(); });

    // The fixed seed repeats the pads and waits in each run; how the threads interleave still
    // varies.
    juce::Random random (38);
    // Stops fall in rounds 4, 9, 14 and 19; prepares fall in rounds 6, 13 and 20, at 44100, 48000
    // and 44100 Hz.
    for (int round = 0; round < 24; ++round)
    {
        instance().previewPad (&pad (random.nextInt (4)));
        if (round % 5 == 4)
            instance().stopPreviews();
        // Listed frames are prepared again while the pull runs them.
        if (round % 7 == 6)
            instance().prepare (512, round % 2 == 0 ? 44100.0 : 48000.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (random.nextInt (30));
    }
    instance().stopPreviews();

    // Pumping is enough because the audio thread goes on pulling, so it is stopped only
    // afterwards. jobsEnded would render the same frame from this thread too.
    EXPECT_TRUE (pumpFor ([&] { return instance().getNumJobs() == 0; }, 20000));
    EXPECT_EQ (instance().getNumActivePreviews(), 0);
    audio.stop();

    EXPECT_GT (main.loudest.load(), 0.0f) << "previews were heard";
    EXPECT_FALSE (main.nonFinite.load());
    EXPECT_FALSE (main.aboveFirstPair.load()) << "everything above the first pair is folded into channel 0";
}

TEST_F (PreviewTest, twoQuickKitListensLeaveOneSharedFrameWithTheLaterKit)
{
    prepare (512);
    levelPad (0, 0.5f, 480, false);
    // Each kit has a layer on one pad only, 0 in the first and 3 in the second, so the pads tell
    // which kit the shared product holds.
    const auto kitA = write ("a.xml", product->createPreset (nullptr, XmlFlags::preset)->getElement());
    pad (0).clear (nullptr);
    levelPad (3, 0.5f, 480, false);
    const auto kitB = write ("b.xml", product->createPreset (nullptr, XmlFlags::preset)->getElement());
    pad (3).clear (nullptr);

    MainAudio main (*frame);
    BlockThread audio ([&] { main.block(); });

    OrboStudioFrame* sharedFrame = nullptr;
    for (int round = 0; round < 6; ++round)
    {
        listen (kitA, "Vorn");
        // Pumps for 0, 1 or 2 ms, so that the second listen meets the first job at different
        // stages.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (round % 3);
        listen (kitB, "Vorn");
        ASSERT_TRUE (pumpFor ([&] { return instance().getNumJobs() == 0; }, 20000)) << round;

        if (sharedFrame == nullptr)
            sharedFrame = instance().getSharedFrame();
        EXPECT_EQ (instance().getSharedFrame(), sharedFrame) << "one shared frame, round " << round;
        EXPECT_EQ (instance().getLastKit(), kitB.getFullPathName()) << round;

        auto* shared = instance().getSharedProduct();
        ASSERT_NE (shared, nullptr);
        auto pads = shared->getInstrument().getPadGrid().getVornPads();
        EXPECT_EQ (pads[0]->getLayers().size(), 0) << round;
        EXPECT_EQ (pads[3]->getLayers().size(), 1) << round;
    }

    audio.stop();
}
