/*
 * Runs a render thread against a message thread that keeps editing the same pad, then checks that
 * no voice was lost or shared. The fixture owns the instrument, the pad, the thread and the atomic
 * counters through which the two sides talk. A test builds sounds and layers, starts the thread,
 * edits for a fixed time, stops the thread and only then asserts on the counters and pools. The
 * thread must be joined before anything it touches is taken down, so stopping it comes first in
 * the teardown as well.
 */
#include "PlayerFixtures.h"
#include "VoiceFixtures.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/modulation/LFO.h"

#include <atomic>
#include <random>
#include <set>
#include <thread>

using namespace voiceFixtures;

namespace
{
// The size given to every prepare call and the full length of each rendered block, so no render
// asks for more frames than were prepared.
constexpr int blockFrames = 256;

/**
    A block thread renders the pad's voices under the callback and render locks, hitting and
    releasing notes through pad voices and through a layer's own group, and checks after every
    block that each sounding layer voice has exactly one owner. The message thread meanwhile adds
    and deletes layers, trashes an LFO the layers play, and releases the groups' resources, each
    under the locks its edit takes.
*/
class VoiceStressTest : public soundFixtures::SoundTestBase
{
protected:
    VoiceStressTest()
    {
        // The modulations and the sound pool get the same locks the block thread holds, so their
        // edits wait for a running block instead of changing lists under it.
        instrument.modulations.setProcessingLock (&instrument.renderLock);
        instrument.soundPool.setLocks (&instrument.renderLock, &instrument.callbackLock);
    }

    void TearDown() override
    {
        // First of all, because the thread walks the pad's layers and the lines below change them.
        // A failed ASSERT leaves the test body early, so the thread can still be running here.
        stopAudio();
        for (auto* layer : pad.layers.getTypedItems())
            for (auto* p : layer->getProvider().getParameters())
                p->removeAllConnections (nullptr);
        // Cleared before the sweep, so that objects kept alive by the history alone can go in that
        // same sweep.
        history.clearHistory();
        DeferredDeleter::getInstance()->sweep();
        SoundTestBase::TearDown();
    }

    BriskoSound* addSound (int frames, int mode)
    {
        // The counter makes each file name new (ramp1.wav, ramp2.wav and so on), so a later sound
        // does not overwrite the file of an earlier one.
        auto* s = new BriskoSound (rampFile ("ramp" + juce::String (++files) + ".wav", frames));
        {
            // Held for the move into the pool and released before the setup is read, which keeps
            // the locked part short.
            const ScopedInstrumentLock sl (&instrument);
            s->moveToList (&instrument.soundPool, -1, nullptr);
        }
        soundFixtures::readInto (*s, playerFixtures::soundXml (0.0f, 1.0f, 0.0f, 1.0f, mode, false, 0.0),
                                 XmlFlags::soundSetupPreset);
        return s;
    }

    SoundSetup* addLayer (BriskoSound* sound, int compensation)
    {
        // Everything is set while the layer is still private to this thread: group, sound, delay
        // and buffers. Once it is in the pad's list the block thread can trigger it, so a step
        // moved below the list call would race with rendering.
        auto* layer = new SoundSetup (instrument);
        layer->getVoiceGroupLink().setItem (&instrument.group(), nullptr);
        layer->setSound (sound, nullptr);
        layer->setCompensationDelay (compensation);
        layer->prepare (blockFrames, 44100.0);
        layer->moveToList (&pad.layers, -1, nullptr); // under the callback lock
        {
            // The block thread holds this lock for its whole block, so the list is not changed in
            // the middle of one.
            const juce::ScopedLock sl (instrument.callbackLock);
            instrument.walked.removeAllInstancesOf (layer->getPort());
        }
        return layer;
    }

    /** The check the block thread runs after each block, under its locks. */
    void checkOwners()
    {
        // Starts empty in each call and gathers the children of all the pad's voices; a child that
        // fails to insert was already listed by this or another pad voice.
        std::set<LayerVoice*> seen;
        pad.forEachVoice (
            [&] (Voice& v)
            {
                auto& pv = static_cast<PadVoice&> (v);
                for (int i = 0; i < pv.getNumChildren(); ++i)
                {
                    auto* child = pv.getChild (i);
                    // The insert stands first so the child is recorded whatever the other tests
                    // say. A child counts once per listing even if several conditions fail. The
                    // violations are added to an atomic and asserted by the test body after the
                    // thread has ended.
                    if (!seen.insert (child).second || child->getParent() != &pv || child->getGroup() == nullptr)
                        violations.fetch_add (1);
                }
            });
    }

    void startAudio()
    {
        audio = std::thread (
            [this]
            {
                // A fixed seed gives the same run of notes and cuts each time; what differs
                // between runs is how the blocks fall between the edits.
                std::mt19937 random (11);
                juce::AudioPlayHead::PositionInfo transport;
                transport.setBpm (120.0);

                while (!stop.load())
                {
                    {
                        // Callback lock first, render lock second, both held until the owners are
                        // checked, so the check sees the lists just as the block left them. Code
                        // that takes both in the other order could deadlock with this thread.
                        const juce::ScopedLock cl (instrument.callbackLock);
                        const juce::ScopedLock rl (instrument.renderLock);

                        // The busses and the layers' effects must be told the block length before
                        // any voice renders into them.
                        instrument.busses.beginBlock (blockFrames);
                        const auto& layers = pad.layers.getTypedItems();
                        for (auto* layer : layers)
                            layer->getLayerFX().beginBlock (blockFrames);

                        // A number from 0 to 23. Pad notes run from 36 to 59, and the release is
                        // shifted by 7 so that it hits another note than the one drawn: 20
                        // releases 36 + 27 % 24 = 39.
                        const int note = (int)(random() % 24u);
                        switch (random() % 4u)
                        {
                            case 0: pad.trigger (36 + note); break;
                            case 1: pad.release (36 + (note + 7) % 24); break;
                            case 2:
                                // Notes 80 to 87 lie outside the pad's range and go straight to a
                                // layer, so these voices have no pad voice as their source. Any
                                // layer can be triggered this way, but releases go to the first
                                // one.
                                if (!layers.isEmpty())
                                    layers.getUnchecked ((int)(random() % (unsigned)layers.size()))
                                        ->triggerLayer (80 + note % 8, &pad.parameters);
                                break;
                            default:
                                if (!layers.isEmpty())
                                    layers.getFirst()->releaseLayer (80 + note % 8);
                                break;
                        }

                        // The cut lies between 1 and 255, so neither part is empty. A cut of 100
                        // renders frames 0 to 99 and then 156 frames from 100; the last argument
                        // is true for the part that ends the block.
                        const int cut = 1 + (int)(random() % (unsigned)(blockFrames - 1));
                        instrument.groups.renderVoiceGroups (0, cut, transport, false);
                        instrument.groups.renderVoiceGroups (cut, blockFrames - cut, transport, true);
                        checkOwners();
                    }

                    // Counted after both locks are released, so the number stands for blocks that
                    // were rendered and checked. The yield gives the message thread a chance to
                    // take the locks.
                    blocks.fetch_add (1);
                    std::this_thread::yield();
                }
            });
    }

    void stopAudio()
    {
        // Works a second time too: the test body calls it, TearDown calls it again, and by then
        // the thread is no longer joinable.
        stop.store (true);
        if (audio.joinable())
            audio.join();
    }

    // The instrument is declared before the pad that is built on it, so it is destroyed after it.
    // The atomics stand below the thread and go before it, which is one more reason to join in
    // TearDown: the thread reads them, and destroying a joinable std::thread ends the program.
    VoiceInstrument instrument;
    soundFixtures::HistoryHolder holder;
    OrboHistory& history = holder.history;
    TestPad pad{instrument};
    std::thread audio;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<int> violations{0};
    // Touched by the message thread alone, so it needs no atomic.
    int files = 0;
};
} // namespace

TEST_F (VoiceStressTest, layerVoicesKeepOneOwnerAndAllComeBackWhileLayersLfosAndResourcesChange)
{
    constexpr int loop = 1;
    constexpr int shot = 0;

    // The looped sound keeps its voices busy until something ends them, while the short one runs
    // out by itself, so voices come back in both ways.
    auto* longSound = addSound (40000, loop);
    auto* shortSound = addSound (3000, shot);
    auto& padGroup = instrument.addGroup (6);
    // Layer notes cover 8 pitches against this limit of 6, so direct hits can also ask for more
    // voices than the group allows.
    instrument.group().setVoiceLimit (6, false);
    pad.useGroup (&padGroup);
    instrument.prepareAll (blockFrames, 44100.0);

    addLayer (longSound, 0);
    // 700 frames are more than two blocks of 256, so such a child starts in the third block at the
    // earliest and can be released or choked while it still waits.
    addLayer (shortSound, 700); // children that wait while others sound
    auto* lfo = dynamic_cast<LFO*> (instrument.lfos.createNewItem (nullptr));
    ASSERT_NE (lfo, nullptr);
    lfo->moveToList (&instrument.lfos, -1, nullptr);
    lfo->prepare (blockFrames, 44100.0);
    {
        const ScopedInstrumentLock sl (&instrument);
        // Connects to the first layer, which stays for the whole test, so the LFO is in use when
        // it is trashed.
        pad.layers.getTypedItems()[0]->getProvider().getPan().createConnection (lfo, 0, nullptr);
    }
    // Does not keep the LFO alive; it turns null when the object is freed, which is what the end
    // of the test waits for.
    juce::WeakReference<LFO> weakLfo (lfo);
    pumpMessages (30);
    pad.refillVoices();

    startAudio();
    // Waits for running blocks first, so that the edits below overlap with rendering and not with
    // the thread's start.
    ASSERT_TRUE (pumpUntil ([&] { return blocks.load() > 20; }, 5000));

    std::vector<juce::WeakReference<SoundSetup>> deleted;
    const auto startTime = juce::Time::getMillisecondCounter();
    // Ends by time, not by count, so the number of rounds depends on the machine. The remainder by
    // 5 picks the edit, and the last kind does nothing but let messages run.
    for (int round = 0; juce::Time::getMillisecondCounter() - startTime < 900; ++round)
    {
        switch (round % 5)
        {
            case 0:
                // Lands on rounds 0, 5, 10 and so on: round 0 adds the short sound without delay,
                // round 5 the long one with 64 × 2 = 128 frames, round 10 the short one with 64.
                addLayer (round % 2 == 0 ? shortSound : longSound, 64 * (round % 3));
                pad.refillVoices(); // as the product pad does when its layers change
                break;

            case 1:
                // The two layers from the setup are kept; what goes is the one added in the round
                // before.
                if (pad.layers.getTypedItems().size() > 2)
                {
                    // A list cleared without a history: the layer waits for its last voice.
                    auto* layer = pad.layers.getTypedItems().getLast();
                    // The weak reference is taken while the layer still exists. Then it leaves the
                    // list, so no new note can find it there, and after that it is handed over for
                    // deletion.
                    deleted.emplace_back (layer);
                    pad.layers.removeItem (layer);
                    DeferredDeleter::deleteWhenUnused (layer);
                    pad.refillVoices();
                }
                break;

            case 2:
                // Of the rounds that come here, two act. Round 7 moves the LFO to the trash with a
                // history, which can still hold it; round 12 drops that history while voices are
                // playing.
                if (round == 7 && weakLfo != nullptr)
                {
                    const juce::ScopedLock sl (instrument.callbackLock);
                    weakLfo->removeToTrash (&history);
                }
                if (round == 12)
                    history.clearHistory();
                break;

            case 3:
            {
                // One hold of the lock covers both the release and the new prepare, so the two
                // form a single edit.
                const ScopedInstrumentLock sl (&instrument);
                padGroup.releaseResources();
                instrument.group().releaseResources();
                instrument.prepareAll (blockFrames, 44100.0);
                break;
            }

            default:
                break;
        }

        pumpMessages (5);
    }

    // Read before stopping, so it shows how much rendering really ran beside the edits; with few
    // blocks the zero violations below would mean little.
    const int blocksDuringEdits = blocks.load();
    stopAudio();
    EXPECT_GT (blocksDuringEdits, 100);
    EXPECT_EQ (violations.load(), 0) << "a layer voice had two owners or a finished one stayed listed";

    // Everything ends: every layer voice back in its pool, the deleted layers and the LFO freed.
    padGroup.chokeAll();
    instrument.group().chokeAll();
    // The thread has ended, so this thread renders. 40 blocks of 256 are 10240 frames, about 0.23
    // s at 44100 Hz, in which the choked voices have to finish and hand back their children.
    for (int b = 0; b < 40; ++b)
    {
        const juce::ScopedLock cl (instrument.callbackLock);
        instrument.busses.beginBlock (blockFrames);
        instrument.groups.renderVoiceGroups (0, blockFrames, {}, true);
    }
    EXPECT_EQ (padGroup.getActiveVoiceCount(), 0);
    EXPECT_EQ (instrument.group().getActiveVoiceCount(), 0);
    // The timed loop may have ended before round 12, in which case the history could still hold
    // the LFO.
    history.clearHistory();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            // Sweeps on each try, since an object that is still in use in one sweep can be free in
            // a later one.
            DeferredDeleter::getInstance()->sweep();
            for (auto& d : deleted)
                if (d != nullptr)
                    return false;
            return weakLfo == nullptr;
        },
        5000));
    // Checked after the deletions, when neither a deleted layer nor a sounding voice has a claim
    // on a pool any more.
    EXPECT_TRUE (allLayerVoicesFree (pad));
    EXPECT_EQ (pad.getNumFreeVoices(), pad.getPoolSize());
}
