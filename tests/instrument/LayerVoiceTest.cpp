/*
 * Plays layer voices block by block and compares what reaches the layer's bus or port with exact
 * frame numbers. The looped test sounds are ramps: frame k holds k + 1 in the second channel and
 * its negative in the first, so a value tells which frame was played and a zero means silence. A
 * test sets the delays, attaches a watch or a logging source, triggers a note through the pad or
 * straight on the layer, then runs blocks, whole or cut into slices. Delays come before the
 * trigger, since a voice takes them when it starts.
 */
#include "PlayerFixtures.h"
#include "VoiceFixtures.h"

#include "AllocationCounter.h"

#include <limits>

using namespace voiceFixtures;

namespace
{
class LayerVoiceTest : public PadOfLayersTest
{
protected:
    /** A logging source on the layer's pan (depth 0: it changes nothing), voices rebuilt. */
    LoggingSource& logOn (SoundSetup& layer)
    {
        auto* source = instrument.loggers.addSource();
        auto* c = layer.getProvider().getPan().createConnection (source, 0, nullptr);
        EXPECT_NE (c, nullptr);
        if (c != nullptr)
        {
            c->getDepth().setValue (0.0);
            c->reevaluate();
        }
        // Voices made before the connection know nothing of the source, so the pool is settled
        // before the caller triggers a note.
        pad.settle (layer);
        return *source;
    }
};

// Gives null when the layer has no group, when the slot is empty and when the voice there is of
// another type, so callers assert on the result before using it.
LayerVoice* layerVoiceOn (SoundSetup& layer, int slot)
{
    auto* g = layer.getVoiceGroup();
    return g != nullptr ? dynamic_cast<LayerVoice*> (g->getVoiceOnSlot (slot)) : nullptr;
}
} // namespace

//==============================================================================
TEST_F (LayerVoiceTest, predelaysStartTheSoundAtTheirFrame)
{
    struct Case
    {
        const char* what;
        double padPredelay;
        bool restoreRaw;
        int latency;
        int compensation;
        int expectedStart;
    };

    // The start is predelay plus compensation plus latency, and not below 0. Predelay isn't
    // linear: 0.5 gives 11025 frames, a quarter of the 44100 that 1 gives. With -0.5 and a latency
    // of 11025 the two cancel and the sound starts at 0.
    const Case cases[] = {
        {"pad 0.5 at 44100 Hz sounds 11025 frames late", 0.5, false, 0, 0, 11025},
        {"pad -0.5 with latency 11025 sounds at once", -0.5, false, 11025, 0, 0},
        {"latency alone delays by the latency", 0.0, false, 600, 0, 600},
        {"the layer's compensation joins the predelay", 0.0, false, 0, 300, 300},
        {"a restored pad predelay of 1e12 waits 1 s", 1e12, true, 0, 0, 44100},
        {"a restored -1e12 with latency 44100 sounds at once", -1e12, true, 44100, 0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VoiceInstrument in;
        TestPad p (in);
        BlockRunner r (in);

        // 60000 frames are more than the longest run, 44100 + 1024, so the ramp doesn't wrap
        // within a case.
        auto* s = addSoundTo (in, 60000, loop);
        auto* layer = p.addLayer (s);
        layer->setCompensationDelay (c.compensation);
        p.useGroup (&in.addGroup (8));
        p.latency = c.latency;

        // Ordinary values go through setValue(); restoreRaw() puts in a number far outside the
        // range, as a damaged state could hold. It has to stay stored as it is and be limited when
        // a voice uses it.
        if (c.restoreRaw)
            playerFixtures::restoreRaw (p.parameters.getPredelay(), c.padPredelay);
        else
            p.parameters.getPredelay().setValue (c.padPredelay);

        auto& track = r.watch (*layer);
        p.trigger (60);
        r.blocks (c.expectedStart + 1024);

        EXPECT_EQ (track.firstNonZero(), c.expectedStart);
        ASSERT_GE (track.firstNonZero(), 0);
        EXPECT_EQ (track.second[(size_t)track.firstNonZero()], 1.0) << "the sound starts at its frame 0";
        if (c.restoreRaw)
            EXPECT_EQ (p.parameters.getPredelay().getValue(), c.padPredelay) << "stored as read";
    }
}

// A note-off is delayed by the same predelay as the note-on. With 1000 frames of predelay and a
// key held for 300, the sound runs from 1000 to 1300 and is released after 300 frames; releasing
// at once would end the note before it was heard.
TEST_F (LayerVoiceTest, releasesReachTheRenderersAtTheirFrame)
{
    enum class Path
    {
        padVoice,
        layerGroup
    };

    struct Case
    {
        const char* what;
        Path path;
        int compensation;
        int held;
        int expectedBeforeRelease;
    };

    const Case cases[] = {
        {"without predelay a note-off releases at once", Path::padVoice, 0, 512, 512},
        {"without a group, predelay 1000 held 300 releases 300 frames after sounding", Path::layerGroup, 1000,
         300, 300},
        {"through a pad voice, predelay 1000 held 300 also releases 300 after sounding", Path::padVoice, 1000,
         300, 300},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VoiceInstrument in;
        TestPad p (in);
        BlockRunner r (in);

        auto* s = addSoundTo (in, 60000, loop);
        auto* layer = p.addLayer (s);
        auto* source = in.loggers.addSource();
        auto* connection = layer->getProvider().getPan().createConnection (source, 0, nullptr);
        ASSERT_NE (connection, nullptr);
        connection->getDepth().setValue (0.0);
        connection->reevaluate();
        p.settle (*layer);
        layer->setCompensationDelay (c.compensation);
        if (c.path == Path::padVoice)
            p.useGroup (&in.addGroup (8));

        if (c.path == Path::padVoice)
            p.trigger (50);
        else
            layer->triggerLayer (50, &p.parameters);

        r.block (c.held);
        if (c.path == Path::padVoice)
            p.release (50);
        else
            layer->releaseLayer (50);

        if (c.compensation == 0)
            EXPECT_EQ (source->log.events[(size_t)source->log.size - 1].kind, RendererLog::release)
                << "released before the next render";

        r.blocks (2048);
        EXPECT_EQ (source->log.framesBeforeRelease(), c.expectedBeforeRelease);

        for (auto* prm : layer->getProvider().getParameters())
            prm->removeAllConnections (nullptr);
    }
}

// A release due inside a slice cuts the render in two: the renderers get 100 frames, the release,
// then 412 frames from index 100. One due at the very end needs no second render, but must still
// happen in this slice and not be put off to the next.
TEST_F (LayerVoiceTest, aDelayedReleaseSplitsTheSliceAndOneAtTheSliceEndStillReleases)
{
    struct Case
    {
        const char* what;
        int delay;
        std::vector<std::pair<int, int>> renders; // (frames, start index) before the release, then after
        bool secondRender;
    };

    const Case cases[] = {
        {"at 100 of 512: 100 held, released, 412 more", 100, {{100, 0}, {412, 100}}, true},
        {"at 512 of 512: the whole slice held, released at its end", 512, {{512, 0}}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* layer = addLayer();
        auto& source = logOn (*layer);
        pad.useGroup (nullptr);

        layer->triggerLayer (70, &pad.parameters);
        auto* voice = layerVoiceOn (*layer, 70);
        ASSERT_NE (voice, nullptr);
        run.block (512);
        // The first block is dropped from the log, so event 0 belongs to the block with the
        // release.
        source.log.clear();

        voice->release (c.delay);
        run.block (512);

        const auto& e = source.log.events;
        ASSERT_EQ (source.log.size, c.secondRender ? 3 : 2);
        EXPECT_EQ (e[0].kind, RendererLog::render);
        EXPECT_EQ (e[0].numSamples, c.renders[0].first);
        EXPECT_EQ (e[0].startIndex, 0);
        EXPECT_EQ (e[1].kind, RendererLog::release);
        if (c.secondRender)
        {
            EXPECT_EQ (e[2].kind, RendererLog::render);
            EXPECT_EQ (e[2].numSamples, c.renders[1].first);
            EXPECT_EQ (e[2].startIndex, c.renders[1].second);
        }
        EXPECT_EQ (voice->getReleaseCountdown(), 0) << "nothing left pending";

        source.log.clear();
        run.block (512);
        EXPECT_EQ (source.log.size, 1) << "no second release";

        layer->releaseLayer (70);
        for (auto* prm : layer->getProvider().getParameters())
            prm->removeAllConnections (nullptr);
        // The layer is taken off the pad and the deleter swept by hand, so the next case starts
        // with a new layer on an empty pad.
        pad.layers.clear (nullptr);
        DeferredDeleter::getInstance()->sweep();
    }
}

// Each case ends the predelay at or beside a cut or a block border, or carries it across several,
// where a count can slip by one. For 700 the sound starts in the second block at 700 - 512 = 188,
// inside the slice from 100 to 300.
TEST_F (LayerVoiceTest, predelaysEndingAtSliceEdgesLoseAndRepeatNoFrame)
{
    struct Case
    {
        const char* what;
        int predelay;
        std::vector<int> cuts;
    };

    const Case cases[] = {
        {"exactly one block", 512, {}},
        {"exactly at a slice start", 300, {100, 300}},
        {"one frame before a slice end", 299, {100, 300}},
        {"slices of one frame", 1, {1, 2, 3}},
        {"longer than a block, across slices", 700, {100, 300}},
        {"ending at the last frame of a block", 511, {1}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VoiceInstrument in;
        TestPad p (in);
        BlockRunner r (in);
        auto* s = addSoundTo (in, 60000, loop);
        auto* layer = p.addLayer (s);
        layer->setCompensationDelay (c.predelay);
        auto& track = r.watch (*layer);

        layer->triggerLayer (12, &p.parameters);
        for (int b = 0; b < 4; ++b)
        {
            // Written out by size because a vector can't become a braced list at run time. Up to
            // three cuts are handled; a longer list would fall to the last branch and run as one
            // slice.
            if (c.cuts.size() == 3)
                r.block (512, {c.cuts[0], c.cuts[1], c.cuts[2]});
            else if (c.cuts.size() == 2)
                r.block (512, {c.cuts[0], c.cuts[1]});
            else if (c.cuts.size() == 1)
                r.block (512, {c.cuts[0]});
            else
                r.block (512);
        }

        // From here on frame k must hold k - predelay + 1: with 300, frame 300 is 1 and frame 301
        // is 2. One lost or repeated frame would shift each value after it. Four blocks give the
        // 2048 frames compared.
        ASSERT_EQ (track.firstNonZero(), c.predelay);
        // The ramp goes on frame by frame through every slice and block boundary.
        for (int k = c.predelay; k < 2048; ++k)
            ASSERT_EQ (track.second[(size_t)k], (double)(k - c.predelay + 1)) << k;
    }
}

// The release delay counts frames that sound, not frames that pass: with predelay 100 and delay 50
// the release falls at frame 150. With 156 it falls at 256, the end of a slice that the predelay
// has shortened to 156 frames.
TEST_F (LayerVoiceTest, delayedReleasesAroundSliceEdgesReleaseOnceAtTheirFrame)
{
    struct Case
    {
        const char* what;
        int predelay;
        int delay;
    };

    // Slices of 256 and 256: 0, 1, n - 1, n, n + 1, 2n and 2n + 1 frames, and a release set while
    // the predelay still runs, which ends inside a slice.
    const Case cases[] = {
        {"0: at once", 0, 0},
        {"1 frame", 0, 1},
        {"n - 1", 0, 255},
        {"n: the first slice's end", 0, 256},
        {"n + 1: one frame into the next slice", 0, 257},
        {"2n: the block's end", 0, 512},
        {"2n + 1: the next block's first frame", 0, 513},
        {"during a predelay ending mid-slice", 100, 50},
        {"during a predelay, at the shortened slice's end", 100, 156},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* layer = addLayer();
        auto& source = logOn (*layer);
        layer->setCompensationDelay (c.predelay);

        layer->triggerLayer (71, &pad.parameters);
        auto* voice = layerVoiceOn (*layer, 71);
        ASSERT_NE (voice, nullptr);
        // Without a predelay the voice is already sounding when the release is set. With one, no
        // block runs first, so the predelay is still whole when the release arrives.
        if (c.predelay == 0)
            run.block (512, {256});
        // Cleared before the release, as a delay of 0 logs it at once.
        source.log.clear();

        voice->release (c.delay);
        for (int b = 0; b < 3; ++b)
            run.block (512, {256});

        int releases = 0;
        for (int i = 0; i < source.log.size; ++i)
            releases += source.log.events[(size_t)i].kind == RendererLog::release ? 1 : 0;
        EXPECT_EQ (releases, 1);
        EXPECT_EQ (source.log.framesBeforeRelease(), c.delay) << "frames sounded before the release";
        EXPECT_EQ (voice->getReleaseCountdown(), 0);

        layer->releaseLayer (71);
        for (auto* prm : layer->getProvider().getParameters())
            prm->removeAllConnections (nullptr);
        pad.layers.clear (nullptr);
        DeferredDeleter::getInstance()->sweep();
    }
}

TEST_F (LayerVoiceTest, theTimebaseCountsTheVoicesOwnBeatsAndSamples)
{
    auto* layer = addLayer();
    auto& source = logOn (*layer);
    layer->triggerLayer (10, &pad.parameters);
    auto* voice = layerVoiceOn (*layer, 10);
    ASSERT_NE (voice, nullptr);

    run.transport.setPpqPosition (1000.0); // the host's position does not reach the voice
    run.block (441);
    run.block (441);

    const auto& tb = voice->getTimebase();
    EXPECT_EQ (*tb.getBpm(), 120.0);
    EXPECT_NEAR (*tb.getPpqPosition(), 882.0 / 44100.0 * 2.0, 1e-12);
    EXPECT_EQ (*tb.getTimeInSamples(), 882);
    EXPECT_GT (source.log.size, 0);

    layer->triggerLayer (10, &pad.parameters); // the new voice starts from 0
    EXPECT_EQ (*layerVoiceOn (*layer, 10)->getTimebase().getPpqPosition(), 0.0);
    for (auto* prm : layer->getProvider().getParameters())
        prm->removeAllConnections (nullptr);
}

// The choke time of 0.01 s is 480 frames at 48 kHz, less than a block, so the fade begins and ends
// in the second block. In its frame 239 the ramp is 752 and the gain 1 - 240 / 480 = 0.5, giving
// 376.
TEST_F (LayerVoiceTest, aChokeFadesOverTheGroupsChokeTimeThenEnds)
{
    auto* layer = addLayer();
    instrument.prepareAll (512, 48000.0);
    pad.rate = 48000.0;
    auto& group = instrument.group();
    ASSERT_EQ (group.getFadeLength(), 480) << "chktime 0.01 at 48 kHz";

    auto& track = run.watch (*layer);
    layer->triggerLayer (20, &pad.parameters);
    auto* voice = layerVoiceOn (*layer, 20);
    ASSERT_NE (voice, nullptr);
    auto* player = dynamic_cast<SamplerSoundSource*> (voice->getSoundSource());
    ASSERT_NE (player, nullptr);
    run.block (512);
    EXPECT_TRUE (player->isPlaying());
    group.chokeAll();
    EXPECT_EQ (group.getActiveVoiceCount(), 1) << "a sounding voice fades";
    run.block (512);

    EXPECT_EQ (group.getActiveVoiceCount(), 0) << "ended within the slice the fade ran out in";
    EXPECT_EQ (layer->getNumFreeVoices(), layer->getPoolSize());
    EXPECT_FALSE (player->isPlaying()) << "the reset let go of the player's uses";

    // Frame k of the fade carries gain 1 - (k + 1) / 480: 479 frames sound, the 480th is 0.
    for (int k = 0; k < 480; ++k)
    {
        const double raw = 512.0 + k + 1.0;
        ASSERT_NEAR (track.second[(size_t)(512 + k)], raw * (1.0 - (k + 1) / 480.0), raw * 1e-4) << k; // a float fade
    }
    for (int k = 479; k < 512; ++k)
        ASSERT_EQ (track.second[(size_t)(512 + k)], 0.0) << k;
}

// A pooled voice outlives its note, so it can still be asked after the fade what it holds.
// Anything left over would keep the element marked as used by the audio side with no note playing.
TEST_F (LayerVoiceTest, aFinishedVoiceHoldsNoChainElementAndNoPlayerUse)
{
    auto* layer = addLayer();
    layer->getVoiceFX().prepare (512, 44100.0);
    auto* element = new CurveElement (4);
    element->moveToList (&layer->getVoiceFX(), -1, nullptr);
    pad.settle (*layer);
    // With no active element the zero counts at the end would prove nothing.
    ASSERT_EQ (layer->getVoiceFX().getActiveItems().size(), 1);

    layer->triggerLayer (22, &pad.parameters);
    auto* voice = layerVoiceOn (*layer, 22);
    ASSERT_NE (voice, nullptr);
    run.block (512);
    EXPECT_EQ (voice->getChainState().getNumElements(), 1);
    EXPECT_TRUE (element->isUsedByAudio()) << "the sounding voice holds the element";

    instrument.group().chokeAll();
    run.blocks (1024);
    EXPECT_EQ (instrument.group().getActiveVoiceCount(), 0);
    EXPECT_EQ (voice->getChainState().getNumElements(), 0);
    EXPECT_FALSE (element->isUsedByAudio());
    EXPECT_FALSE (dynamic_cast<SamplerSoundSource*> (voice->getSoundSource())->isPlaying());
}

// The shot of 700 frames ends at index 188 of the second block. The rest of that block is mixed as
// zeros and the fade is still 1; it starts with the third block and takes 441 frames, so the voice
// ends there.
TEST_F (LayerVoiceTest, aShotEndingMidSliceMixesItsTailFadesFromTheNextSliceAndEnds)
{
    auto* layer = addLayer (700, shot);
    auto& group = instrument.group();
    auto& track = run.watch (*layer);

    layer->triggerLayer (30, &pad.parameters);
    auto* voice = layerVoiceOn (*layer, 30);
    ASSERT_NE (voice, nullptr);
    run.block (512);
    run.block (512);

    EXPECT_EQ (track.marks[1], 512) << "the zero tail is mixed";
    EXPECT_EQ (track.second[700], 0.0);
    EXPECT_NE (track.second[698], 0.0);
    EXPECT_EQ (group.getActiveVoiceCount(), 1) << "the fade starts with the next slice";
    EXPECT_EQ (voice->getFade(), 1.0f);

    run.block (512);
    EXPECT_EQ (group.getActiveVoiceCount(), 0) << "ended when the fade reached 0 (441 frames)";
    EXPECT_EQ (voice->getFade(), 0.0f);
}

// A voice that hasn't sounded has nothing to fade, so the choke returns it to the pool without
// another render. The 8192 further frames go past the 5000 of predelay, where a voice left behind
// would be heard.
TEST_F (LayerVoiceTest, aChokeInThePredelayIsSilentAndReturnsTheVoiceAtOnce)
{
    auto* layer = addLayer();
    layer->setCompensationDelay (5000);
    auto& track = run.watch (*layer);

    layer->triggerLayer (40, &pad.parameters);
    run.block (512);
    instrument.group().chokeAll();
    EXPECT_EQ (instrument.group().getActiveVoiceCount(), 0);
    EXPECT_EQ (layer->getNumFreeVoices(), layer->getPoolSize());

    run.blocks (8192);
    EXPECT_EQ (track.countNonZero(), 0);
}

//==============================================================================
TEST_F (LayerVoiceTest, twoVoicesAddIntoTheLayerBusAndALateOneZeroFillsFromTheMark)
{
    auto* layer = addLayer();
    auto& track = run.watch (*layer);

    layer->triggerLayer (60, &pad.parameters); // A: sounds at once
    run.block (512);
    // Changed between the two triggers, so it reaches voice B and leaves A alone. In the second
    // block at k = 100 voice A gives 613 and voice B its first frame, 1, so the bus holds 614
    // there.
    layer->setCompensationDelay (100);
    layer->triggerLayer (61, &pad.parameters); // B: its predelay ends 100 frames into the next block

    // Rendered newest first: B writes from its mark, A adds over the whole block.
    run.block (512);
    for (int k = 0; k < 512; ++k)
    {
        const double a = 512.0 + k + 1.0;
        const double b = k >= 100 ? (double)(k - 100 + 1) : 0.0;
        ASSERT_EQ (track.second[(size_t)(512 + k)], a + b) << k;
        ASSERT_EQ (track.first[(size_t)(512 + k)], -(a + b)) << k;
    }

    // B alone: zero-filled up to where it begins, then copied.
    instrument.group().releaseNoteSlot (60);
    // Both notes are ended and run out before the third is triggered. The compensation is still
    // 100, so the third voice waits in a block where no other voice writes.
    instrument.group().chokeAll();
    run.blocks (1024);
    layer->triggerLayer (62, &pad.parameters);
    run.block (512);
    EXPECT_EQ (track.marks.back(), 512);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ (track.second[(size_t)(track.second.size() - 512 + k)], 0.0) << k;
    EXPECT_EQ (track.second[track.second.size() - 412], 1.0);
}

// A port in walked takes the voice in place of the bus. The cut at 480 gives slices of 480 and 32
// frames; a voice choked before its first frame fades out within 441, so the second slice isn't
// written and the count stays at 1 instead of 2.
TEST_F (LayerVoiceTest, aConnectedPortGetsTheSecondValueFirstAndBothChannelsMarkedInEverySlice)
{
    struct Case
    {
        const char* what;
        int soundFrames;
        int mode;
        bool chokeFirst;
    };

    const Case cases[] = {
        {"a voice sounding through the block", 200000, loop, false},
        {"a voice ending in the first of two slices", 200000, loop, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VoiceInstrument in;
        TestPad p (in);
        BlockRunner r (in);
        auto* s = addSoundTo (in, c.soundFrames, c.mode);
        auto* layer = p.addLayer (s);
        auto* port = layer->getPort();
        ASSERT_NE (port, nullptr);
        in.walked.add (port);

        auto& channels = port->getBuffer();
        channels.prepare (2, 512);
        auto& busTrack = r.watch (*layer);

        layer->triggerLayer (1, &p.parameters);
        auto* voice = layerVoiceOn (*layer, 1);
        ASSERT_NE (voice, nullptr);
        // 10 ms at 44.1 kHz is 441 frames: a fade that starts at once ends inside the first slice.
        if (c.chokeFirst)
            voice->choke();

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::clear (channels.getDescriptor (ch).data, 512);
        channels.resetCounts();
        r.block (512, {480});

        EXPECT_TRUE (channels.isWritten (0));
        EXPECT_TRUE (channels.isWritten (1));
        EXPECT_EQ (channels.getDescriptor (0).writtenCount, c.chokeFirst ? 1 : 2) << "once per slice written";
        const auto* left = channels.getDescriptor (0).data;
        const auto* right = channels.getDescriptor (1).data;
        if (!c.chokeFirst)
            for (int k = 0; k < 512; ++k)
            {
                ASSERT_EQ (left[k], (float)(k + 1)) << k;
                ASSERT_EQ (right[k], -(float)(k + 1)) << k;
            }
        else
            EXPECT_EQ (in.group().getActiveVoiceCount(), 0);

        EXPECT_EQ (busTrack.countNonZero(), 0) << "the bus gets nothing while the port takes the voice";
    }
}

// Two channels of 100 frames are asked to take a slice of 512. The guard value 7 around them shows
// a write on either side, and frame 99 holding 100 shows that the channel was filled to its end.
TEST_F (LayerVoiceTest, aPortIsWrittenOnlyWithinItsChannelsAndAnUnpreparedBusGetsNothing)
{
    auto* layer = addLayer();
    auto* port = layer->getPort();
    instrument.walked.add (port);

    // Channels of 100 frames in the middle of guarded memory.
    std::vector<float> memory (3 * 612, 7.0f);
    auto& channels = port->getBuffer();
    channels.prepare (2, 512);
    channels.pointChannel (0, memory.data() + 256, 100);
    channels.pointChannel (1, memory.data() + 256 + 1224, 100);
    for (int k = 0; k < 100; ++k)
        memory[(size_t)(256 + k)] = memory[(size_t)(256 + 1224 + k)] = 0.0f;

    layer->triggerLayer (5, &pad.parameters);
    instrument.groups.renderVoiceGroups (0, 512, run.transport, true);

    for (size_t i = 0; i < memory.size(); ++i)
    {
        const bool inLeft = i >= 256 && i < 356;
        const bool inRight = i >= 256 + 1224 && i < 356 + 1224;
        if (!inLeft && !inRight)
            ASSERT_EQ (memory[i], 7.0f) << "outside the channels: " << i;
    }
    EXPECT_EQ (memory[256 + 99], 100.0f);

    // No port, and the bus was not begun for this block: it keeps what it had.
    instrument.walked.removeAllInstancesOf (port);
    auto& bus = layer->getLayerFX();
    // Moves the instrument on to a new block without preparing this layer's bus. A voice with no
    // port then has nowhere to write, and the mark must stay as it was.
    instrument.busses.beginBlock (512);
    EXPECT_FALSE (bus.isPreparedThisBlock());
    const int markBefore = bus.writeMark;
    instrument.groups.renderVoiceGroups (0, 512, run.transport, true);
    EXPECT_EQ (bus.writeMark, markBefore);
}

//==============================================================================
TEST (LayerVoicePredelay, damagedValuesActClampedAndNeverOverflow)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* what;
        double pad, layer, rate;
        int compensation, latency;
        int expected;
    };

    // Each predelay is limited to -1..1 and turned into frames before the sum: two values of 0.5
    // give 11025 each, 22050 in all. Non-finite predelays count as 0, an unusable rate as 44100,
    // and the sum stays between 0 and INT_MAX, so -500 with a latency of 200 waits 0 and two
    // INT_MAX terms don't wrap round.
    const Case cases[] = {
        {"0.5 at 44100", 0.5, 0.0, 44100.0, 0, 0, 11025},
        {"pad and layer add", 0.5, 0.5, 44100.0, 0, 0, 22050},
        {"1e12 acts as 1", 1e12, 0.0, 44100.0, 0, 0, 44100},
        {"both 1e300 act as 1 each", 1e300, 1e300, 44100.0, 0, 0, 88200},
        {"-1e12 acts as -1 against the latency", -1e12, 0.0, 44100.0, 0, 44100, 0},
        {"negative without latency waits nothing", -0.5, 0.0, 44100.0, 0, 0, 0},
        {"infinity counts as 0", inf, 0.0, 44100.0, 0, 0, 0},
        {"NaN counts as 0", nan, nan, 44100.0, 0, 10, 10},
        {"compensation and latency beyond INT_MAX stop there", 1.0, 1.0, 44100.0, intMax, intMax, intMax},
        {"a huge rate stops at INT_MAX", 1.0, 0.0, 1e300, 0, 0, intMax},
        {"a rate of 0 counts as 44100", 1.0, 0.0, 0.0, 0, 0, 44100},
        {"a non-finite rate counts as 44100", 1.0, 0.0, nan, 0, 0, 44100},
        {"a negative compensation pulls earlier, not below 0", 0.0, 0.0, 44100.0, -500, 200, 0},
    };

    for (const auto& c : cases)
        EXPECT_EQ (LayerVoice::computePredelay (c.pad, c.layer, c.rate, c.compensation, c.latency), c.expected)
            << c.what;
}

// The layer's own predelay follows the pad's rule: -1 is 44100 frames early and the latency 44100
// late, which leaves 0. The stored number isn't rewritten.
TEST_F (LayerVoiceTest, aRestoredLayerPredelayActsClampedAndStaysAsRead)
{
    auto* layer = addLayer();
    playerFixtures::restoreRaw (layer->getPredelay(), -1e12);
    pad.latency = 44100;
    auto& track = run.watch (*layer);

    layer->triggerLayer (3, &pad.parameters);
    run.block (512);
    EXPECT_EQ (track.firstNonZero(), 0) << "-1e12 acts as -1 against a latency of 1 s";
    EXPECT_EQ (layer->getPredelay().getValue(), -1e12);
}

//==============================================================================
TEST_F (LayerVoiceTest, afterPrepareTriggersAtTheLimitAllocateNothing)
{
    for (int i = 0; i < 3; ++i)
        addLayer();
    auto& padGroup = instrument.addGroup (4);
    instrument.group().setVoiceLimit (4, false);
    pad.useGroup (&padGroup);
    pad.layers.prepare (512, 44100.0);
    instrument.prepareAll (512, 44100.0);
    pad.parameters.getPredelay().setValue (0.01);
    for (auto* layer : pad.layers.getTypedItems())
        pad.settle (*layer);

    AllocationCounter counter;
    // 24 triggers over 12 slots use each slot twice and go well past the limits of 4. Pad notes
    // lie on 40 to 51 and layer notes on 80 to 91, so the two ways of starting a voice don't share
    // slot numbers.
    for (int i = 0; i < 24; ++i)
    {
        pad.trigger (40 + i % 12); // through pad voices, beyond the pad group's limit
        pad.layers.getTypedItems()[i % 3]->triggerLayer (80 + i % 12, &pad.parameters); // without
        run.block (512, {100, 300});
        if (i % 3 == 0)
        {
            pad.release (40 + (i + 5) % 12);
            pad.layers.getTypedItems()[0]->releaseLayer (80 + (i + 5) % 12);
        }
    }
    run.blocks (512 * 30);
    EXPECT_EQ (counter.getCount(), 0);

    // A start that was skipped would allocate nothing, so the allocation count alone isn't enough.
    for (auto* layer : pad.layers.getTypedItems())
        EXPECT_EQ (layer->getNumMissedStarts(), 0);
    EXPECT_EQ (pad.getNumMissedStarts(), 0);
}
