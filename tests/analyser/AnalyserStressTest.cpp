// The audio thread pushes blocks into a tap while the message thread adds, removes and deletes
// renderers, changes the order, clears the ring and paints; and host automation changes the
// switches on the audio thread while the message thread takes their change messages.
#include "AnalyserTestHelpers.h"

#include "Orbolib/analyser/ChannelSwitches.h"
#include "Orbolib/analyser/StereoAnalyzerClientChannel.h"
#include "Orbolib/analyser/omnilensIO.h"

#include "../gui/PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace analyserTest;

namespace
{
/** A listener that notices being called after it left the analyser. */
struct TrackingListener : StereoAnalyzerListener
{
    // Runs on the pushing thread, so it records a late call in a flag that the test reads after
    // the join. The test sets removed once removeListener has returned; a call that starts during
    // the removal is therefore not counted as late.
    void samplesArrived() override
    {
        if (removed.load())
            calledAfterRemoval.store (true);
        ++calls;
    }

    std::atomic<bool> removed{false};
    std::atomic<bool> calledAfterRemoval{false};
    std::atomic<int> calls{0};
};

// A plain int is enough: change messages are delivered on the message thread, which is also the
// thread that reads the count.
struct SwitchChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

// One digit per switch in the order of getSwitches(), so a single switch turned on reads for
// example "00010".
juce::String onSwitches (ChannelSwitches& s)
{
    juce::String text;
    for (auto* p : s.getSwitches())
        text << (p->isOn() ? "1" : "0");
    return text;
}
} // namespace

TEST (AnalyserStress, renderersComeAndGoWhileTheAudioThreadPushes)
{
    omnilensIO pair;
    pair.prepare (512);
    auto& settings = pair.getSettings().getAnalyserSettings();
    settings.setSampleRate (44100.0);
    settings.getOrderParameter().setValue (9.0);
    auto& tap = pair.getPost();
    auto& analyser = tap.getAnalyser();

    std::atomic<bool> stop{false};
    std::atomic<int> pushes{0};
    // Captures the locals by reference, so the thread has to be joined before any of them goes out
    // of scope.
    std::thread audio ([&] {
        // Both tones make whole cycles in 512 frames, 7 and 11, so the same block pushed again and
        // again joins without a jump.
        const auto block = stereoBlock (512, tone (7, 512), tone (11, 512, 0.5));
        while (! stop.load())
        {
            tap.pushAudio (block);
            ++pushes;
        }
    });

    // These belong to the message thread; the audio thread reaches their objects only as listeners
    // of the analyser.
    std::vector<std::unique_ptr<StereoAnalyzerRenderer>> renderers;
    std::vector<std::unique_ptr<TrackingListener>> live, left;
    StereoAnalyzerRenderer display (&analyser, &settings);
    StereoAnalyzerClientChannel channel (2, &display, "post");
    channel.getEnableParameter().setValue (1.0);
    const double orders[] = {9.0, 11.0, 8.0, 10.0};
    int wrongSizes = 0, transforms = 0;

    for (int round = 0; round < 150; ++round)
    {
        live.push_back (std::make_unique<TrackingListener>());
        analyser.addListener (live.back().get());
        // From the fourth round on, the oldest listener leaves, so three stay registered and 147
        // of the 150 end up in left.
        if (live.size() > 3)
        {
            analyser.removeListener (live.front().get());
            live.front()->removed.store (true);
            // Kept alive after its removal, so that a late call sets its flag instead of touching
            // freed memory.
            left.push_back (std::move (live.front()));
            live.erase (live.begin());
        }

        // Renderers join and leave, and are deleted at once: a call into one would be a use after free.
        renderers.push_back (std::make_unique<StereoAnalyzerRenderer> (&analyser, &settings));
        if (renderers.size() > 3)
            renderers.erase (renderers.begin());
        // A renderer without an analyser stays in the list, which mixes attached and detached ones
        // in the loop below.
        if (round % 5 == 0)
            renderers.back()->setAnalyzer (nullptr);

        // Changes the order every tenth round: round 0 sets 9, round 10 sets 11, round 20 sets 8,
        // round 30 sets 10, round 40 sets 9 again.
        if (round % 10 == 0)
            settings.getOrderParameter().setValue (orders[(round / 10) % 4]);
        if (round % 7 == 0)
            analyser.clearRing();

        for (auto& r : renderers)
        {
            // Read before getSpectra(), which may use up the new samples. The size is compared
            // only for a fresh, attached renderer, as another may still hold a spectrum of an
            // earlier order. The order changes on this thread alone, so getDftSize() cannot move
            // in between.
            const bool fresh = r->hasNewSamples() && r->getAnalyzer() != nullptr;
            const int n = r->getSpectra().getNumSamples();
            if (fresh)
            {
                ++transforms;
                wrongSizes += n != settings.getDftSize() ? 1 : 0;
            }
        }

        paintWith (300, 80, [&] (juce::Graphics& g) { channel.draw (g, 300, 80, juce::Colours::white); });
        pumpMessages (1);
    }

    // The rounds may end before the audio thread has pushed much. The check is not fatal, because
    // returning here would destroy a thread that is still joinable and end the program.
    EXPECT_TRUE (pumpUntil ([&] { return pushes.load() > 20; }, 20000));
    stop.store (true);
    audio.join();

    EXPECT_EQ (wrongSizes, 0);
    // Without one transform the size check above would pass without having tested anything; the
    // call count below does the same for the removal check.
    EXPECT_GT (transforms, 0);
    int calls = 0;
    for (auto& l : left)
    {
        EXPECT_FALSE (l->calledAfterRemoval.load());
        calls += l->calls.load();
    }
    EXPECT_GT (calls, 0);
    int attached = 0;
    for (auto& r : renderers)
        attached += r->getAnalyzer() != nullptr ? 1 : 0;
    // Three live listeners, the attached renderers and the display. The last renderers come from
    // rounds 147 to 149, none of them a multiple of 5, so all three are attached and the sum is 7.
    EXPECT_EQ (analyser.getNumListeners(), (int) live.size() + attached + 1);
}

TEST (AnalyserStress, switchAutomationOnTheAudioThreadReachesTheMessageThread)
{
    // All start off: each automated switch-on is a change that runs the radio rule.
    ChannelSwitches master ("m", false, false);
    ChannelSwitches follower ("f", false, false);
    master.addFollower (&follower);
    master.getRadioMode().setValue (1.0);
    master.getFollowMaster().setValue (1.0);
    SwitchChangeCounter masterChanges, followerChanges;
    master.addChangeListener (&masterChanges);
    follower.addChangeListener (&followerChanges);

    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::atomic<bool> wrongBlock{false};
    std::thread audio ([&] {
        auto block = stereoBlock (64, [] (int) { return 0.3f; }, [] (int) { return 0.1f; });
        while (! stop.load())
        {
            // Side and mid take turns; with radio on each leaves only itself on.
            const bool sideTurn = rounds.load() % 2 == 0;
            (sideTurn ? master.getSide() : master.getMid()).setValue (1.0);
            // applyListen overwrites the block, so it is refilled in each round; otherwise the
            // next round would work on the previous result.
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                block.setSample (0, i, 0.3f);
                block.setSample (1, i, 0.1f);
            }
            // With 0.3 on the left and 0.1 on the right, side gives 0.3 - 0.1 = 0.2 and mid gives
            // 0.3 + 0.1 = 0.4.
            master.applyListen (block);
            // Only this thread changes the switches, so the block shows this round's choice.
            const float expected = sideTurn ? 0.2f : 0.4f;
            if (std::abs (block.getSample (0, 63) - expected) > 1e-5f)
                wrongBlock.store (true);
            ++rounds;
        }
    });

    // Waiting pumps the messages, without which neither counter could rise.
    EXPECT_TRUE (pumpUntil ([&] { return rounds.load() > 200 && masterChanges.changes > 0 && followerChanges.changes > 0; }));
    stop.store (true);
    audio.join();

    EXPECT_FALSE (wrongBlock.load());
    const auto last = onSwitches (master);
    EXPECT_TRUE (last == "00010" || last == "00100") << last;
    // No messages are pumped after the join, so the follower must have taken the last choice
    // without waiting for one.
    EXPECT_EQ (onSwitches (follower), last);
    // The counters are destroyed before the switches, so they leave the broadcasters first.
    master.removeChangeListener (&masterChanges);
    follower.removeChangeListener (&followerChanges);
}

TEST (AnalyserStress, aHostPreparingOnItsOwnThreadWhileTheDisplayPaints)
{
    omnilensIO pair;
    pair.prepare (256);
    auto& settings = pair.getSettings().getAnalyserSettings();
    settings.getOrderParameter().setValue (9.0);
    auto& tap = pair.getPre();
    StereoAnalyzerRenderer display (&tap.getAnalyser(), &settings);
    StereoAnalyzerClientChannel channel (0, &display, "pre");
    channel.getEnableParameter().setValue (1.0);

    std::atomic<bool> stop{false};
    std::atomic<int> prepares{0};
    std::thread host ([&] {
        const auto block = stereoBlock (256, tone (5, 256), silence());
        const double rates[] = {44100.0, 48000.0, 96000.0};
        while (! stop.load())
        {
            // The rate changes before the push and prepares rises after both, so a counted round
            // has done the two steps and the rates come in turn.
            pair.setSampleRate (rates[prepares.load() % 3]);
            tap.pushAudio (block);
            ++prepares;
        }
    });

    const int height = 60;
    bool outside = false;
    // Paints at least 100 times and goes on until the host has prepared 50 times; the break below
    // ends the wait if it never does, and the count check then fails.
    for (int round = 0; round < 100 || prepares.load() < 50; ++round)
    {
        paintWith (200, height, [&] (juce::Graphics& g) { channel.draw (g, 200, height, juce::Colours::white); });
        // Set by a position that is infinite or not a number, as a bad rate or level could yield;
        // a finite one beyond the height is accepted.
        for (float y : channel.getLevelPositions())
            outside = outside || ! std::isfinite (y);
        pumpMessages (1);
        if (round > 5000)
            break;
    }
    stop.store (true);
    host.join();

    EXPECT_GE (prepares.load(), 50);
    EXPECT_FALSE (outside);
    const double rate = settings.getSampleRate();
    EXPECT_TRUE (rate == 44100.0 || rate == 48000.0 || rate == 96000.0) << rate;
    // Exact comparison is right here: the rate is one of the three literals, handed on without
    // arithmetic. It shows that the analyser has taken the last rate set.
    EXPECT_EQ (tap.getAnalyser().getAnalysedSampleRate(), rate);
}
