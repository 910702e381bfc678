/*
 * Plays notes through the main product in host blocks and compares where the sound comes out with
 * the latency the product reports. Pads play one-frame clicks, so the loudest frame of a recording
 * marks the moment of playback: a note at frame 10 should peak at 10 plus the latency. The usual
 * order is pads, effects and busses first, then prepare, fillPools and play, with the latency read
 * after prepare, which can change it. Further tests cover restored state, pending settings
 * changes, allocations and clearing with the same helpers.
 */
#include "ProductFixtures.h"

#include "AllocationCounter.h"
#include "fx/BusTestTypes.h"

#include "Orbolib/fx/MultiFXChainElemtentManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace productFixtures;

namespace
{
struct Factor
{
    const char* what;
    int ratio, mode;
};

// The ratio is a power of two: 0, 1 and 2 give 1x, 2x and 4x.
const Factor factors[] = {
    {"1x", 0, MultiOverSampler::linearPhaseMode},
    {"2x linear phase", 1, MultiOverSampler::linearPhaseMode},
    {"4x linear phase", 2, MultiOverSampler::linearPhaseMode},
    {"2x polyphase", 1, MultiOverSampler::polyphaseMode},
};

/** Blocks of the product's output, one after another, per channel. */
struct Recording
{
    // Samples are copied out because the fixture reuses its buffer for the next block. The first
    // block fixes the channel count, and later ones must not have more.
    void append (const juce::AudioBuffer<float>& block)
    {
        if (channels.empty())
            channels.resize ((size_t)block.getNumChannels());
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                channels[(size_t)ch].push_back (block.getSample (ch, i));
    }

    /** The frame of the largest magnitude, or -1 for silence. */
    int peakFrame (int ch) const
    {
        // Magnitudes up to 1e-6 count as silence, and the strict comparison keeps the earliest of
        // equal peaks. At least one block must have been appended, since the channel is indexed
        // directly.
        int at = -1;
        float most = 1.0e-6f;
        const auto& c = channels[(size_t)ch];
        for (size_t i = 0; i < c.size(); ++i)
            if (std::abs (c[i]) > most)
            {
                most = std::abs (c[i]);
                at = (int)i;
            }
        return at;
    }

    // Needed beside peakFrame, where a NaN fails the comparison and so passes unnoticed.
    bool isFinite() const
    {
        for (const auto& c : channels)
            for (auto v : c)
                if (!std::isfinite (v))
                    return false;
        return true;
    }

    std::vector<std::vector<float>> channels;
};

// The members are public because the routing functions in one test reach them through a
// ProductRenderTest reference, which protected access would forbid.
class ProductRenderTest : public ProductTest
{
public:
    // The old frame goes once the new one is built, and references to pads, layers or busses of
    // the old product must not be used afterwards. The host buffers stay.
    void remake()
    {
        frame = std::make_unique<OrboStudioFrame>();
        product = new VornStandalone (frame.get(), false);
    }

    Bus& addListBus (int out, int delay = 0)
    {
        auto* bus = new Bus (&busses());
        bus->moveToList (&busses(), -1, nullptr);
        bus->getOut().setValue (out);
        if (delay > 0)
            (new DelayElement (delay))->moveToList (bus, -1, nullptr);
        return *bus;
    }

    /** Blocks of n frames with a note at the given position of the first one. */
    Recording play (int note, int at, int n, int blocks, int channels = 32)
    {
        Recording r;
        // Rendering clears the MIDI buffer after each block, so the note is sent once. Recorded
        // frames count from the start of the first block, which makes the expected peak the note's
        // position plus the latency.
        add (on (note), at);
        for (int b = 0; b < blocks; ++b)
        {
            render (n, channels);
            r.append (audio);
        }
        return r;
    }
};
} // namespace

//==============================================================================
TEST_F (ProductRenderTest, theReportedLatencyIsWhereTheAlignedPadPeaksAtEveryFactor)
{
    for (const auto& factor : factors)
    {
        remake();
        auto& aligned = clickPad (0, 36);
        auto& early = clickPad (1, 38);
        // The predelay acts as its square in seconds: 0.1 * 0.1 is 0.01 s, or 480 frames at 48
        // kHz. This pad is not played, yet its early start delays the whole product, which the
        // aligned pad's peak reveals.
        early.getPredelay().setValue (-0.1);
        auto& layer = *aligned.getLayers().getTypedItems()[0];
        (new DelayElement (64))->moveToList (&layer.getLayerFX(), -1, nullptr);
        addListBus (5, 32);

        prepare (256, 48000.0, factor.ratio, factor.mode);
        ASSERT_TRUE (fillPools());
        ASSERT_FALSE (product->isPreparePending());

        const int latency = product->getHostLatency();
        EXPECT_EQ (frame->getLatencySamples(), latency) << factor.what;
        // The predelay offset alone is 0.01 s at the processing rate.
        EXPECT_GE (latency, 480) << factor.what;

        const auto r = play (36, 10, 256, 8);
        const int tolerance = factor.mode == MultiOverSampler::polyphaseMode ? 1 : 0;
        EXPECT_NEAR (r.peakFrame (0), 10 + latency, tolerance) << factor.what;
        EXPECT_NEAR (r.peakFrame (1), 10 + latency, tolerance) << factor.what;
        EXPECT_TRUE (r.isFinite()) << factor.what;

    }
}

TEST_F (ProductRenderTest, aRestoredStateReportsItsLatencyAtOnce)
{
    // An effect with a latency of its own that a state can rebuild: oversampled, linear phase.
    auto& pad = clickPad (0, 36);
    pad.getPredelay().setValue (-0.05);
    auto& bus = addListBus (2);
    auto& registry = *MultiFXChainElemtentManager::getInstance();
    MultiFXChainElement* amp = nullptr;
    // The effect is looked up by name; a missing factory or another type leaves the pointer null,
    // which the assertion below catches.
    for (int i = 0; i < registry.getNumFactories() && amp == nullptr; ++i)
        if (registry.getFactory (i)->getName() == "Stereo Amp")
            amp = dynamic_cast<MultiFXChainElement*> (registry.getFactory (i)->create (nullptr));
    ASSERT_NE (amp, nullptr);
    amp->moveToList (&bus, -1, nullptr);
    amp->getRealtimeOverSampler().getType().setValue (MultiOverSampler::linearPhaseMode);
    amp->getRealtimeOverSampler().getRatio().setValue (1);
    pumpMessages (40);

    prepare (256, 48000.0, 1);
    const int latency = product->getHostLatency();
    EXPECT_GT (latency, 120 / 2) << "the predelay and the effect both count";

    juce::MemoryBlock state;
    frame->getStateInformation (state);
    remake();
    prepare (256, 48000.0);
    // The fresh product must differ first, or an equal latency after the restore would prove
    // nothing.
    ASSERT_NE (product->getHostLatency(), latency);

    frame->setStateInformation (state.getData(), (int)state.getSize());
    // No messages are pumped between the restore and these checks, so content and latency must be
    // in place when setStateInformation returns.
    ASSERT_EQ (busses().size(), 1);
    EXPECT_EQ (busses().getTypedItems()[0]->size(), 1);
    EXPECT_EQ (product->getHostLatency(), latency);
    EXPECT_EQ (frame->getLatencySamples(), latency);
    EXPECT_EQ (product->getOverSampler().getFactor(), 2);

    pumpMessages (100);
    EXPECT_EQ (product->getHostLatency(), latency) << "nothing was left for the message loop";
}

TEST_F (ProductRenderTest, theBlockDownSamplesThePairsItsBussesReach)
{
    const struct
    {
        const char* what;
        std::function<void (ProductRenderTest&, VornPad&)> route;
        int pair;
    } cases[] = {
        {"the master", [] (ProductRenderTest&, VornPad&) {}, 0},
        {"a layer bus to a list bus on out 3",
         [] (ProductRenderTest& t, VornPad& pad)
         {
             auto& bus = t.addListBus (3);
             pad.getLayers().getTypedItems()[0]->getLayerFX().getTarget().setItem (&bus, nullptr);
         },
         2},
        {"a restored out 40",
         [] (ProductRenderTest& t, VornPad& pad)
         {
             auto& bus = t.addListBus (1);
             restoreBusOut (bus, 40);
             pad.getBus().getTarget().setItem (&bus, nullptr);
         },
         15},
        {"pad bus, list bus, list bus",
         [] (ProductRenderTest& t, VornPad& pad)
         {
             auto& first = t.addListBus (2);
             auto& last = t.addListBus (7);
             // The first bus has a target, so its own out 2 carries nothing and the sound leaves
             // by out 7, pair 6.
             first.getTarget().setItem (&last, nullptr);
             pad.getBus().getTarget().setItem (&first, nullptr);
         },
         6},
    };

    for (const auto& c : cases)
    {
        remake();
        auto& pad = clickPad (0, 36);
        c.route (*this, pad);
        prepare (64, 48000.0, 2);
        ASSERT_TRUE (fillPools()) << c.what;

        const int latency = product->getHostLatency();
        const auto r = play (36, 10, 64, 6);

        for (int ch = 0; ch < 32; ++ch)
        {
            // Integer division puts channels 4 and 5 in pair 2. The rest must stay silent, which
            // also catches sound leaking to the master.
            if (ch / 2 == c.pair)
                EXPECT_EQ (r.peakFrame (ch), 10 + latency) << c.what << ", channel " << ch;
            else
                EXPECT_EQ (r.peakFrame (ch), -1) << c.what << ", channel " << ch;
        }
    }
}

TEST_F (ProductRenderTest, aTwoChannelHostBufferAtFactorFourIsNotOverrunAndHearsPadA)
{
    clickPad (0, 36);
    prepare (64, 48000.0, 2);
    ASSERT_TRUE (fillPools());

    const auto r = play (36, 0, 64, 12, 2);
    EXPECT_EQ (r.channels.size(), 2u);
    EXPECT_EQ (r.peakFrame (0), product->getHostLatency());
    EXPECT_EQ (r.peakFrame (1), product->getHostLatency());
}

TEST_F (ProductRenderTest, theHostsInputNeverReachesTheOutputs)
{
    for (const int ratio : {0, 2})
    {
        prepare (64, 48000.0, ratio);
        render (64);
        // Render puts 0.25 into each channel beforehand, so exact zero means the block was
        // overwritten even with no note playing.
        for (int ch = 0; ch < 32; ++ch)
            EXPECT_EQ (peak (ch), 0.0f) << "ratio " << ratio << ", channel " << ch;
    }
}

TEST_F (ProductRenderTest, aSettingsChangeSilencesTheBlocksUntilTheMessageThreadPrepares)
{
    clickPad (0, 36);
    prepare (64, 48000.0, 0);
    ASSERT_TRUE (fillPools());

    // Changing the ratio here just marks a prepare as pending. Until the message loop runs it, the
    // instrument stays at 48 kHz and blocks come out silent; afterwards it runs at 4 * 48000 =
    // 192000 Hz.
    product->getOverSampler().getRatio().setValue (2);
    EXPECT_TRUE (product->isPreparePending());
    EXPECT_DOUBLE_EQ (instrument().getSampleRate(), 48000.0) << "nothing is prepared inside the settings change";

    auto r = play (36, 0, 64, 4);
    EXPECT_EQ (r.peakFrame (0), -1);

    ASSERT_TRUE (pumpUntil ([&] { return !product->isPreparePending(); }, 2000));
    EXPECT_DOUBLE_EQ (instrument().getSampleRate(), 192000.0);
    EXPECT_FALSE (frame->isSuspended());

    r = play (36, 3, 64, 20);
    EXPECT_EQ (r.peakFrame (0), 3 + product->getHostLatency());
}

TEST_F (ProductRenderTest, fromTheFirstBlockNothingIsAllocatedAtFactorsOneAndFour)
{
    for (int i = 0; i < 16; ++i)
        clickPad (i % 4, 36 + i);

    auto& pad = *grid().getVornPad (1, 0);

    for (const int ratio : {0, 2})
        for (const int block : {64, 512, 1024})
        {
            prepare (block, 48000.0, ratio);
            ASSERT_TRUE (fillPools());

            int allocations = -1;
            std::thread audioThread (
                [&]
                {
                    AllocationCounter counter;
                    for (int b = 0; b < 6; ++b)
                    {
                        // Eight notes spread over the block, at 0, 8, 16 up to 56 for 64 frames;
                        // their numbers run from 36 to 51 every two blocks. The fixture reserved
                        // the MIDI space beforehand, so adding them should not allocate.
                        for (int e = 0; e < 8; ++e)
                            add (on (36 + (b * 8 + e) % 16), e * block / 8);
                        render (block);
                    }
                    // Host automation of a predelay only asks for the latency.
                    pad.getPredelay().setValue (-0.05);
                    render (block);
                    allocations = counter.getCount();
                });
            audioThread.join();

            EXPECT_EQ (allocations, 0) << "ratio " << ratio << ", " << block << " frames";
            pad.getPredelay().setValue (0.0);
            pumpMessages (40);
        }
}

TEST_F (ProductRenderTest, clearAllEmptiesTheContentAndKeepsTheSettings)
{
    auto& pad = clickPad (0, 36);
    auto& bus = addListBus (3);
    pad.getBus().getTarget().setItem (&bus, nullptr);
    product->getOutputClient().setItem (&bus, nullptr);
    product->getOverSampler().getRatio().setValue (1);
    prepare (64, 48000.0, 1);
    ASSERT_TRUE (fillPools());
    play (36, 0, 64, 2);

    frame->clearAll();

    EXPECT_EQ (busses().size(), 0);
    EXPECT_EQ (resources().getSoundList().size(), 0);
    // Unlike the sounds, the voice groups may not drop to none: the fixture's group() takes the
    // first one.
    EXPECT_GE (resources().getVoiceGroups().size(), 1);
    for (auto* p : grid().getVornPads())
        EXPECT_EQ (p->getLayers().size(), 0);
    EXPECT_EQ (product->getOverSampler().getFactor(), 2);
    EXPECT_EQ (product->getNumRenderers(), 16);

    // Rendering after it, and after the history is cleared, is safe and silent.
    auto r = play (36, 0, 64, 4);
    EXPECT_EQ (r.peakFrame (0), -1);
    frame->getHistory().clearHistory();
    r = play (36, 0, 64, 4);
    EXPECT_TRUE (r.isFinite());
}

TEST_F (ProductRenderTest, onlyTheFramesTheRoundingAddsGoBackToTheInstrument)
{
    // 5.5 samples of predelay offset at 192 kHz: 5 for the instrument, rounded up to 8 at 4x.
    auto& pad = clickPad (0, 36);
    pad.getPredelay().setValue (-std::sqrt (5.5 / 192000.0));
    prepare (64, 48000.0, 2);

    EXPECT_EQ (instrument().getLatencySamples(), 8);
    const int down = product->getOverSampler().getLatencySamples();
    // 8 frames at 4x are 2 host frames; half the oversampler's figure is added before the sum is
    // cut to an integer.
    EXPECT_EQ (product->getHostLatency(), (int)(8 / 4 + down * 0.5));

    // With an aligned path of 64 the whole is 69, rounded to 72: 3 more frames for the instrument.
    auto& layer = *pad.getLayers().getTypedItems()[0];
    (new DelayElement (64))->moveToList (&layer.getLayerFX(), -1, nullptr);
    // The new alignment arrives through the message loop. The instrument's share is then 72 - 64 =
    // 8, the same figure as before, so the alignment is awaited first.
    ASSERT_TRUE (pumpUntil ([&] { return grid().getAlignmentLatency() == 64; }, 2000));
    ASSERT_TRUE (pumpUntil ([&] { return instrument().getLatencySamples() == 8; }, 2000));
    EXPECT_EQ (product->getHostLatency(), (int)(72 / 4 + down * 0.5));
}

TEST_F (ProductRenderTest, aHostBlockLongerThanPreparedStillRendersItsNote)
{
    clickPad (0, 36);
    prepare (64, 48000.0, 2);
    ASSERT_TRUE (fillPools());

    // Frame 100 lies beyond the 64 prepared frames, so the click lands there only if the product
    // renders the entire host block and keeps the note's position.
    const auto r = play (36, 100, 256, 3);
    EXPECT_EQ (r.peakFrame (0), 100 + product->getHostLatency());
    EXPECT_TRUE (r.isFinite());
}
