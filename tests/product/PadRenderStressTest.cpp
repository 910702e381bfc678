#include "PadRenderFixtures.h"

#include <atomic>
#include <thread>

using namespace padRenderFixtures;

namespace
{
using PadRenderStressTest = PadRenderFixture;

// Batches of pads of one name started back to back while the earlier renders still write and
// the main product renders on its own thread: every render gets a file of its own and completes it.
TEST_F (PadRenderStressTest, batchesStartedWhileEarlierRendersWriteEachGetTheirOwnCompleteFile)
{
    constexpr int pads = 3, batches = 2, blocks = 20;
    for (int i = 0; i < pads; ++i)
        namedPad (i, "take", 500, true);
    prepare (512);
    ASSERT_TRUE (soundsReady());
    instance().setMaximumRenderLength (blocks * renderBlock);

    std::atomic<bool> done{false};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (VornStandalone::numChannels, 512);
            juce::MidiBuffer events;
            while (!done.load())
            {
                buffer.clear();
                frame->processBlock (buffer, events);
                std::this_thread::yield();
            }
        });

    juce::StringArray failed;
    for (int b = 0; b < batches; ++b)
        for (const auto& f : renderPads (PadRender::incrementName))
            failed.add (f.pad + ": " + f.reason);
    // Only the audio thread renders the main product meanwhile.
    const bool ended = pumpFor ([&] { return instance().getNumJobs() == 0; }, 60000);
    done.store (true);
    audio.join();

    ASSERT_TRUE (ended);
    EXPECT_TRUE (failed.isEmpty()) << failed.joinIntoString ("\n");
    EXPECT_TRUE (alerts.messages.isEmpty());

    juce::StringArray expected ("take.wav");
    for (int n = 2; n <= pads * batches; ++n)
        expected.add ("take (" + juce::String (n) + ").wav");
    expected.sort (false);
    ASSERT_EQ (fileNames (target), expected);

    for (const auto& name : expected)
    {
        const Written wav (target.getChildFile (name));
        EXPECT_TRUE (wav.error.isEmpty()) << name << ": " << wav.error;
        EXPECT_EQ (wav.channels, 2) << name;
        EXPECT_EQ (wav.length, blocks * renderBlock) << name;
        EXPECT_EQ (wav.sounding (0).second, wav.length) << name;
    }
}
} // namespace
