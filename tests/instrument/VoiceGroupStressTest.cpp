/*
 * Two stress runs let a second thread start, release and render voices in short passes while the
 * test's own thread edits the same groups, pools and layers. Each pass holds the callback lock and
 * then the render lock, so edits fall between passes wherever they take one of these. The voices
 * keep atomic tallies, because they are created and started on different threads. Each run lasts a
 * minimum time and at least 50 passes, then joins the thread, releases the slots and renders on
 * before it checks that nothing still plays.
 */
#include "LayerFakes.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
std::atomic<int> doubleStarts{0};
std::atomic<int> voicesAlive{0};

// Counts a start of a voice that is already playing: a pool that handed one voice out twice.
class CheckedVoice : public Voice
{
public:
    CheckedVoice() { ++voicesAlive; }
    ~CheckedVoice() override { --voicesAlive; }

    // A release only sets the countdown; the voice ends in a later render. After release (100),
    // blocks of 64 take it to 36 and then -28, so the second block finishes it. An unreleased
    // voice counts down too, harmlessly, since release overwrites the value.
    bool render (int numSamples, int, const juce::AudioPlayHead::PositionInfo&, bool) override
    {
        countdown -= numSamples;
        if (released && countdown <= 0)
        {
            finishVoice (*this);
            return true;
        }
        return false;
    }

    void release (int delaySamples) override
    {
        released = true;
        countdown = delaySamples;
    }

    void choke() override { release (0); }
    // Nothing else clears the flag, so a second start without a reset in between counts as a
    // double start.
    void reset() override { playing.store (false); }
    bool isFading() const override { return released; }

    void start (const VoiceParameterSet*) override
    {
        // The exchange reads and sets the flag in one step, so two starts can't both see it clear.
        if (playing.exchange (true))
            ++doubleStarts;
        released = false;
        countdown = 0;
    }

private:
    std::atomic<bool> playing{false};
    bool released = false;
    int countdown = 0;
};

class CheckedSource : public VoiceSource
{
public:
    Voice* createVoice() override { return new CheckedVoice(); }
    int getPreferredVoiceCount() override { return limit.load(); }
    std::atomic<int> limit{8};
};
} // namespace

// The audio thread starts, releases and renders voices under the callback and render locks
// while the message thread changes limits, chokes everything, clears pools and refills them:
// no voice is handed out twice, and once the notes are off every voice is back in its pool.
TEST (VoiceGroupStress, PoolsAndGroupsSurviveMessageThreadChanges)
{
    doubleStarts = 0;
    FakeInstrument instrument;
    auto& second = instrument.addGroup (16);
    auto& first = instrument.group();
    first.setVoiceLimit (8, false);
    first.prepare (512, 44100.0);

    CheckedSource sources[3];
    for (auto& s : sources)
        s.ensurePoolSize();

    TestLayerList layers (instrument);
    auto* layer = new SoundSetup (instrument);
    layer->getVoiceGroupLink().setItem (&second, nullptr);
    List* target = &layers;
    layer->moveToList (target, -1, nullptr);
    // The layer's pool fills while messages are pumped; starting the thread earlier could leave
    // the layer without voices to play.
    ASSERT_TRUE (pumpUntil ([&] { return layer->getPoolSize() > 0; }, 5000));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    const juce::AudioPlayHead::PositionInfo transport;

    std::thread audio (
        [&]
        {
            int note = 0;
            while (!stop.load())
            {
                const juce::ScopedLock callback (instrument.callbackLock);
                const juce::ScopedLock render (instrument.renderLock);
                for (int i = 0; i < 4; ++i, ++note)
                {
                    // Parity picks the group and the remainder by 3 the source, so every source
                    // feeds both groups: notes 0 and 3 both use source 0, in first and then in
                    // second.
                    auto& group = (note & 1) ? second : first;
                    // Runs from -1 to 128, one beyond each end of the 128 slots released at the
                    // end: note 0 gives -1, note 129 gives 128.
                    group.startVoiceOnNoteSlot (note % 130 - 1, nullptr, sources[note % 3]);
                    // 7 and 5 share no factor with 128, so both sequences visit every slot, in
                    // different orders. Slot 7 is triggered at note 1 and released at note 27 (27
                    // * 5 = 135, 135 % 128 = 7).
                    layer->triggerLayer ((note * 7) % 128, nullptr);
                    if (note % 3 == 0)
                        group.releaseNoteSlot ((note + 64) % 128);
                    layer->releaseLayer ((note * 5) % 128);
                }
                instrument.groups.renderVoiceGroups (0, 64, transport, true);
                ++blocks;
            }
        });

    const auto end = juce::Time::getMillisecondCounter() + 700;
    int round = 0;
    // The block count keeps a slow machine from ending the run before the audio thread has done
    // real work.
    while (juce::Time::getMillisecondCounter() < end || blocks.load() < 50)
    {
        ++round;
        // The limits move at different periods, first through 1 to 20 and second through 4 to 12
        // with a huge value each seventh round. Round 8 sets 9 and 12.
        first.setVoiceLimit (1 + round % 20, false);
        second.setVoiceLimit (round % 7 == 0 ? 99999999 : 4 + round % 9, false);
        if (round % 5 == 0)
            first.chokeAll();
        auto& s = sources[round % 3];
        s.limit = 2 + round % 12;
        // Periods 3 and 4 share no factor, so the refill reaches each source in turn: rounds 4, 8
        // and 12 hit sources 1, 2 and 0.
        if (round % 4 == 0)
            s.refillVoices();
        else
            s.ensurePoolSize();
        if (round % 6 == 0)
            instrument.modulations.notifyListeners(); // the layer's pool empties and refills
        if (round % 8 == 0)
        {
            // The active groups change while the render walks them.
            second.setMuted (!second.isMuted());
            // Called directly, so the change applies now and not with a later message.
            instrument.groups.getMuteSoloSet().handleAsyncUpdate();
        }
        pumpMessages (1);
    }

    stop = true;
    audio.join();
    // An odd number of toggles leaves the group muted. It has to be rendered again, because its
    // checked voices finish only inside a render.
    second.setMuted (false);
    instrument.groups.getMuteSoloSet().handleAsyncUpdate();

    // Every note off; the remaining voices finish in a few blocks.
    for (auto* group : {&first, &second})
        for (int slot = 0; slot < 128; ++slot)
            group->releaseNoteSlot (slot);
    for (int i = 0; i < 4; ++i)
        instrument.groups.renderVoiceGroups (0, 4096, transport, true);

    EXPECT_EQ (doubleStarts.load(), 0);
    EXPECT_EQ (first.getActiveVoiceCount(), 0);
    EXPECT_EQ (second.getActiveVoiceCount(), 0);
    EXPECT_GT (blocks.load(), 0);

    int pooled = 0;
    for (auto& s : sources)
    {
        // Retired voices still count as alive, so they must be gone before the pool sizes can
        // match the tally.
        EXPECT_TRUE (pumpUntil ([&] { return s.getNumRetiredVoices() == 0; }, 5000));
        EXPECT_EQ (s.getNumFreeVoices(), s.getPoolSize());
        pooled += s.getPoolSize();
    }
    EXPECT_TRUE (pumpUntil ([&] { return layer->getNumRetiredVoices() == 0; }, 5000));
    EXPECT_EQ (layer->getNumFreeVoices(), layer->getPoolSize());
    // Covers the checked voices only; the layer makes its own kind, hence the separate pool check
    // above.
    EXPECT_EQ (voicesAlive.load(), pooled) << "a voice was lost or leaked";
}

// The audio thread starts a layer's voices, each reading the layer's output target, while the
// message thread deletes the layer and undoes it, taking its port out of the walked outputs and
// back: every voice waits out either the bare compensation or it plus the target's latency.
TEST (VoiceGroupStress, StartDelayFollowsTheOutputTargetWhileTheLayerComesAndGoes)
{
    FakeInstrument instrument;
    instrument.outputTargetLatency = 100;
    auto& group = instrument.addGroup (8);
    OrboHistory history (&instrument.callbackLock);

    TestLayerList layers (instrument);
    auto* layer = new SoundSetup (instrument);
    layer->getVoiceGroupLink().setItem (&group, nullptr);
    List* target = &layers;
    layer->moveToList (target, -1, nullptr);
    layers.prepare (512, 44100.0);
    // With the target's latency of 100 this allows two start delays: 20 without a target, 120 with
    // it.
    layer->setCompensationDelay (20);
    ASSERT_TRUE (pumpUntil ([&] { return layer->getPoolSize() > 0; }, 5000));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, withTarget{0}, wrongDelays{0};
    const juce::AudioPlayHead::PositionInfo transport;

    std::thread audio (
        [&]
        {
            int note = 0;
            while (!stop.load())
            {
                const juce::ScopedLock callback (instrument.callbackLock);
                const juce::ScopedLock render (instrument.renderLock);
                for (int i = 0; i < 4; ++i, ++note)
                {
                    const int slot = note % 128;
                    layer->triggerLayer (slot, nullptr);
                    // Null when no voice sits on the slot; that note is then not counted.
                    if (auto* v = group.getVoiceOnSlot (slot))
                    {
                        const auto d = v->getDelayLength();
                        // Counted here and judged after the join. Any third value would mean that
                        // a voice read a target that was neither fully there nor fully gone.
                        if (d == 120)
                            ++withTarget;
                        else if (d != 20)
                            ++wrongDelays;
                    }
                    layer->releaseLayer ((slot + 64) % 128);
                }
                instrument.groups.renderVoiceGroups (0, 64, transport, true);
                ++blocks;
            }
        });

    const auto end = juce::Time::getMillisecondCounter() + 500;
    int round = 0;
    while (juce::Time::getMillisecondCounter() < end || blocks.load() < 50)
    {
        ++round;
        // A transaction of its own makes the undo below take back just this delete.
        history.beginNewTransaction ("delete");
        // The audio thread goes on using the layer pointer, so the layer must stay alive while it
        // is out of the list.
        layer->removeToTrash (&history);
        // Gives the audio thread time to trigger the layer while it is deleted; the pump after the
        // undo does the same for the restored one.
        pumpMessages (1);
        ASSERT_TRUE (history.undo());
        pumpMessages (1);
    }

    stop = true;
    audio.join();

    EXPECT_GT (round, 0);
    EXPECT_EQ (wrongDelays.load(), 0);
    // Without this, a run in which no voice ever started would pass with zero wrong delays.
    EXPECT_GT (withTarget.load(), 0);
    // Each round ends with the undo, so the layer is back on its own port with the full 20 + 100.
    EXPECT_EQ (layer->getOutputTarget().get(), layer->getPort());
    EXPECT_EQ (layer->getStartDelay(), 120);

    for (int slot = 0; slot < 128; ++slot)
        group.releaseNoteSlot (slot);
    for (int i = 0; i < 4; ++i)
        instrument.groups.renderVoiceGroups (0, 4096, transport, true);
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
}
