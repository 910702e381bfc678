/*
 * Plays notes on a pad built from layers, renders them block by block, and checks how the pad
 * voice and the layer voices it lists as children start, wait, fade and go back to their pools.
 * Each test that triggers a note first adds the layers and hands the pad a voice group; a choke, a
 * release or the end of the sound then finishes the note, and free voices are compared with pool
 * sizes. The deletion tests take a layer or an LFO out of its list, pass it to DeferredDeleter and
 * then sweep and pump messages, watching through a weak reference whether it still lives.
 */
#include "PlayerFixtures.h"
#include "VoiceFixtures.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/modulation/LFO.h"

#include <set>

using namespace voiceFixtures;

namespace
{
class PadVoiceTest : public PadOfLayersTest
{
protected:
    /** Each listed child is listed once, by the pad voice it names as its parent. */
    void expectOneOwnerEach()
    {
        // The set spans all the pad's voices, so insert() fails both for a child listed twice by
        // one pad voice and for one listed by two.
        std::set<LayerVoice*> seen;
        pad.forEachVoice (
            [&] (Voice& v)
            {
                auto& pv = static_cast<PadVoice&> (v);
                // Children still in their predelay are listed too, so they must name this parent
                // and have a group just like the ones already heard.
                for (int i = 0; i < pv.getNumChildren(); ++i)
                {
                    auto* child = pv.getChild (i);
                    EXPECT_TRUE (seen.insert (child).second) << "a layer voice listed twice";
                    EXPECT_EQ (child->getParent(), &pv);
                    EXPECT_NE (child->getGroup(), nullptr) << "a listed child is sounding";
                }
            });
    }

};
} // namespace

TEST_F (PadVoiceTest, threeLayersGiveThreeLayerVoicesAndThePadVoiceEndsWithTheLast)
{
    addLayer (600, shot);
    addLayer (3000, shot);
    addLayer (1500, shot);
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);

    pad.trigger (36);
    auto* voice = pad.voiceOn (36);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getNumChildren(), 3);
    EXPECT_EQ (&voice->getChild (0)->getLayer(), pad.layers.getTypedItems()[2]) << "last layer first";

    std::vector<int> counts;
    // The bound of 20 blocks, 10240 frames, keeps a voice that never ends from hanging the test;
    // the count check after the loop then fails instead.
    for (int b = 0; b < 20 && group.getActiveVoiceCount() > 0; ++b)
    {
        run.block (512);
        counts.push_back (voice->getNumChildren());
    }

    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    EXPECT_EQ (counts.back(), 0);
    // Each shot ends, fades over 441 frames and leaves; the pad voice stays while one sounds.
    EXPECT_NE (std::find (counts.begin(), counts.end(), 2), counts.end());
    EXPECT_NE (std::find (counts.begin(), counts.end(), 1), counts.end());
    const auto blocksWithOne = std::count (counts.begin(), counts.end(), 1);
    // With 441 frames of fade the lengths 600, 1500 and 3000 become 1041, 1941 and 3441, so the
    // layers leave in blocks 3, 4 and 7. One child is then counted after blocks 4, 5 and 6, which
    // leaves a margin over the 2 asked for.
    EXPECT_GE (blocksWithOne, 2) << "the longest layer sounds on alone";
    // Both levels are checked, since a layer voice or a pad voice that stayed out of its pool
    // would be missing for later notes.
    EXPECT_TRUE (allLayerVoicesFree (pad));
    EXPECT_EQ (pad.getNumFreeVoices(), pad.getPoolSize());
}

TEST_F (PadVoiceTest, aChokeDropsAChildInItsPredelayAtOnceSoLaterNotesGiveOneOwnerEach)
{
    auto* waiting = addLayer();
    // After the one block of 512 below, 3488 of these 4000 frames are still to wait, so the choke
    // meets one waiting child and one that sounds.
    waiting->setCompensationDelay (4000);
    addLayer();
    auto& group = instrument.addGroup (16);
    pad.useGroup (&group);
    auto& track = run.watch (*waiting);

    pad.trigger (40);
    auto* voice = pad.voiceOn (40);
    ASSERT_NE (voice, nullptr);
    run.block (512);

    group.chokeAll();
    // No block runs between the choke and these checks, so the waiting child has to be unlisted
    // and returned by chokeAll() itself, not by a later render.
    EXPECT_EQ (voice->getNumChildren(), 1) << "the waiting child left at once, the other fades";
    EXPECT_EQ (waiting->getNumFreeVoices(), waiting->getPoolSize());

    // Later notes take the returned voice; no pad voice may still list it.
    for (int n = 0; n < 6; ++n)
    {
        // The first of these notes starts before another block is rendered, while the choked pad
        // voice still lists its fading child. That is when a stale entry for the returned voice
        // would show up as a second owner.
        pad.trigger (41 + n);
        run.block (256);
        expectOneOwnerEach();
    }

    group.chokeAll();
    run.blocks (4096);
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    EXPECT_TRUE (allLayerVoicesFree (pad));
    juce::ignoreUnused (track);
}

TEST_F (PadVoiceTest, aChokeWithEveryChildWaitingEndsThePadVoiceSilently)
{
    auto* layer = addLayer();
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);
    pad.parameters.getPredelay().setValue (0.5);
    auto& track = run.watch (*layer);

    pad.trigger (50);
    run.block (512);
    // The only child is still waiting here, so nothing needs a fade and the pad voice must be back
    // in its pool when the call returns.
    group.chokeAll();
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    EXPECT_EQ (pad.getNumFreeVoices(), pad.getPoolSize());

    run.blocks (20000);
    EXPECT_EQ (track.countNonZero(), 0);
}

TEST_F (PadVoiceTest, releaseResourcesWithSoundingPadVoicesReturnsEveryLayerVoice)
{
    for (int i = 0; i < 3; ++i)
        addLayer();
    pad.layers.getTypedItems()[1]->setCompensationDelay (100000); // one child still waits
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);

    for (int n = 0; n < 5; ++n)
        pad.trigger (60 + n);
    run.block (512);
    // Five notes on three layers make fifteen layer voices, five of them still waiting in the
    // delayed layer; the release below has to deal with both kinds.
    ASSERT_EQ (group.getActiveVoiceCount(), 5);

    // Nothing is rendered after this call, so voices cannot leave by fading and must be returned
    // inside it.
    group.releaseResources();
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    EXPECT_TRUE (allLayerVoicesFree (pad));
    EXPECT_EQ (pad.getNumFreeVoices(), pad.getPoolSize());

    // Prepared again, the pools serve new notes.
    instrument.prepareAll (512, 44100.0);
    pad.trigger (60);
    EXPECT_EQ (pad.voiceOn (60)->getNumChildren(), 3);
}

TEST_F (PadVoiceTest, childRoomIsFixedWhenMadeAndALayerWithAnEmptyPoolSitsOut)
{
    for (int i = 0; i < 3; ++i)
        addLayer();
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);

    // Made directly and not taken from the pad's pool, to read the room a new voice gets with
    // three layers present.
    PadVoice made (pad);
    EXPECT_EQ (made.getChildRoom(), PadVoice::minimumChildRoom);

    // The middle layer's pool runs dry.
    auto* middle = pad.layers.getTypedItems()[1];
    std::vector<Voice*> taken;
    // obtainVoice() gives null once the pool is empty, which ends the loop; the voices are kept so
    // that they can be returned at the end.
    while (auto* v = middle->obtainVoice())
        taken.push_back (v);
    // Read after the draining loop, so whatever its last, failing request may have counted is not
    // mistaken for the trigger's miss.
    const auto missedBefore = middle->getNumMissedStarts();

    pad.trigger (12);
    auto* voice = pad.voiceOn (12);
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->getNumChildren(), 2) << "the layer with no free voice sits the note out";
    EXPECT_EQ (middle->getNumMissedStarts(), missedBefore + 1);
    for (int i = 0; i < voice->getNumChildren(); ++i)
        EXPECT_NE (&voice->getChild (i)->getLayer(), middle);
    EXPECT_EQ (voice->getChildRoom(), PadVoice::minimumChildRoom) << "a start never grows the room";

    for (auto* v : taken)
        middle->returnVoice (*v);
}

TEST_F (PadVoiceTest, aPadWithMoreLayersThanTheRoomGetsMoreRoomWhenTheVoiceIsMade)
{
    // Layers without sound: enough to exceed the minimum room, cheap to make.
    for (int i = 0; i < PadVoice::minimumChildRoom + 3; ++i)
    {
        auto* layer = new SoundSetup (instrument);
        layer->getVoiceGroupLink().setItem (&instrument.group(), nullptr);
        layer->moveToList (&pad.layers, -1, nullptr);
    }

    // The voice has to be made after the layers are added, because its room is settled at
    // construction. With the test before, this gives the larger of the minimum and the number of
    // layers.
    PadVoice voice (pad);
    EXPECT_EQ (voice.getChildRoom(), PadVoice::minimumChildRoom + 3);
}

TEST_F (PadVoiceTest, aLayerDeletedWithoutAHistoryMidNoteIsFreedAfterTheVoice)
{
    auto* doomed = addLayer();
    addLayer();
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);
    juce::WeakReference<SoundSetup> weak (doomed);

    pad.trigger (70);
    run.block (512);

    // As a list cleared without a history does it.
    pad.layers.removeItem (doomed);
    DeferredDeleter::deleteWhenUnused (doomed);
    DeferredDeleter::getInstance()->sweep();
    pumpMessages (50);
    // Without this check a layer deleted at once, under its playing voice, would also satisfy the
    // wait at the end.
    ASSERT_NE (weak.get(), nullptr) << "its voice still plays";

    // Renders once more with the layer already out of the list, so the voice has to go on using a
    // layer that only the deferred deletion keeps.
    run.block (512);
    pad.release (70);
    group.chokeAll();
    run.blocks (2048);
    EXPECT_EQ (group.getActiveVoiceCount(), 0);
    // Sweeps again on every poll, as one sweep can only free what is unused at that moment and a
    // last hold may go later.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            DeferredDeleter::getInstance()->sweep();
            return weak == nullptr;
        },
        5000));
}

TEST_F (PadVoiceTest, anLfoDeletedWithoutAHistoryMidNoteIsFreedAfterTheVoice)
{
    auto* layer = addLayer();
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);

    auto* lfo = connectLfoToPan (instrument, pad, *layer);
    ASSERT_NE (lfo, nullptr);
    juce::WeakReference<LFO> weak (lfo);

    pad.trigger (71);
    run.block (512);
    ASSERT_EQ (pad.voiceOn (71)->getChild (0)->getNumRenderers(), 1);

    {
        // The lock covers the list change and the hand-over together; the sweep that may delete
        // comes after it is let go.
        const juce::ScopedLock sl (instrument.getCallbackLock());
        instrument.lfos.removeItem (lfo); // as a list cleared without a history does it
        DeferredDeleter::deleteWhenUnused (lfo);
    }
    DeferredDeleter::getInstance()->sweep();
    pumpMessages (50);
    EXPECT_NE (weak.get(), nullptr) << "the playing voice's renderer holds it";

    run.block (512);
    group.chokeAll();
    run.blocks (2048);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            DeferredDeleter::getInstance()->sweep();
            return weak == nullptr;
        },
        5000));
}

TEST_F (PadVoiceTest, releaseWaitsEachChildsOwnPredelay)
{
    auto* late = addLayer();
    late->setCompensationDelay (1000);
    auto* early = addLayer();
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);

    pad.trigger (80);
    auto* voice = pad.voiceOn (80);
    ASSERT_NE (voice, nullptr);
    run.block (300);
    pad.release (80);

    for (int i = 0; i < voice->getNumChildren(); ++i)
    {
        auto* child = voice->getChild (i);
        // The key was held for 300 frames. The late child still has 700 of its 1000 frames to
        // wait, and its countdown of 300 equals the held time, so the delay does not shorten its
        // note; the early child has no delay and gets 0.
        const int expected = &child->getLayer() == late ? 300 : 0;
        EXPECT_EQ (child->getReleaseCountdown(), expected) << (&child->getLayer() == early ? "early" : "late");
    }
}

// Fails: pooled voices' renderers hold their LFO from construction, and nothing asks the layer to
// look while no voice of it finishes.
TEST_F (PadVoiceTest, anLfoDeletedWithoutAHistoryWhileNoNoteSoundsIsFreed)
{
    auto* layer = addLayer();
    auto& group = instrument.addGroup (8);
    pad.useGroup (&group);

    auto* lfo = connectLfoToPan (instrument, pad, *layer);
    ASSERT_NE (lfo, nullptr);
    juce::WeakReference<LFO> weak (lfo);

    // A note that ended before the deletion: only pooled voices hold renderers now.
    pad.trigger (72);
    run.block (512);
    // Ends the note completely before the deletion, so no voice that finishes later can take part
    // in what follows.
    group.chokeAll();
    run.blocks (2048);
    pumpMessages (50);
    ASSERT_EQ (group.getActiveVoiceCount(), 0);

    {
        const juce::ScopedLock sl (instrument.getCallbackLock());
        instrument.lfos.removeItem (lfo);
        DeferredDeleter::deleteWhenUnused (lfo);
    }

    EXPECT_TRUE (pumpUntil (
        [&]
        {
            DeferredDeleter::getInstance()->sweep();
            return weak == nullptr;
        },
        3000))
        << "the pooled voices' renderers keep it alive";
}

TEST_F (PadVoiceTest, aLayerWhoseFinishedVoiceAskedForACheckCanGoBeforeTheCheck)
{
    struct Case
    {
        const char* what;
        bool lfoGoesToo;
    };

    const Case cases[] = {
        {"the layer alone goes", false},
        {"the layer and the LFO it plays go", true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own instrument, so nothing left by the first reaches the second. The
        // order matters as well: the runner and the pad are destroyed before the instrument they
        // were built on.
        VoiceInstrument in;
        TestPad p (in);
        BlockRunner r (in);
        auto* s = addSoundTo (in, 200000, loop);
        auto* doomed = p.addLayer (s);
        auto& group = in.addGroup (8);
        p.useGroup (&group);

        auto* lfo = connectLfoToPan (in, p, *doomed);
        ASSERT_NE (lfo, nullptr);
        juce::WeakReference<SoundSetup> weakLayer (doomed);
        juce::WeakReference<LFO> weakLfo (lfo);

        p.trigger (70);
        r.block (512);
        ASSERT_EQ (p.voiceOn (70)->getChild (0)->getNumRenderers(), 1);

        {
            const juce::ScopedLock sl (in.getCallbackLock());
            p.layers.removeItem (doomed); // as a list cleared without a history does it
            DeferredDeleter::deleteWhenUnused (doomed);
            if (c.lfoGoesToo)
            {
                in.lfos.removeItem (lfo);
                DeferredDeleter::deleteWhenUnused (lfo);
            }
        }

        group.chokeAll();
        r.blocks (2048);
        ASSERT_EQ (group.getActiveVoiceCount(), 0);

        // The finished voice raised the layer's flag; the layer goes before the notifier polls.
        DeferredDeleter::getInstance()->sweep();
        EXPECT_TRUE (pumpUntil (
            [&]
            {
                DeferredDeleter::getInstance()->sweep();
                // When only the layer goes, the LFO stays in the instrument's list, so its weak
                // reference is left out of the condition.
                return weakLayer == nullptr && (!c.lfoGoesToo || weakLfo == nullptr);
            },
            3000));
    }
}
