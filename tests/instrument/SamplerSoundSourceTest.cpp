#include "PlayerFixtures.h"

#include "AllocationCounter.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/modulation/EnvelopeList.h"
#include "Orbolib/modulation/FlexibleEnvelope.h"

#include <cmath>
#include <random>

using namespace soundFixtures;
using namespace playerFixtures;

namespace
{
class SamplerSoundSourceTest : public SoundTestBase
{
protected:
    /** The position a ramp frame stands for, read from the second value (channel 0 = frame + 1). */
    static double positionOf (const Rendered& r, int k) { return r.second (k) - 1.0; }

    /** A float file of n frames of values in -1..1 that differ from frame to frame. */
    juce::File noiseFile (const juce::String& name, int frames)
    {
        juce::AudioBuffer<float> b (2, frames);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                b.setSample (c, i, d (random));

        return folder.audio (name, b, 32);
    }

    static void expectFiniteWithin (const Rendered& r, double limit, const juce::String& what)
    {
        for (int k = 0; k < r.size(); ++k)
        {
            ASSERT_TRUE (std::isfinite (r.first (k)) && std::isfinite (r.second (k)))
                << what << " frame " << k;
            ASSERT_LE (std::abs (r.first (k)), limit) << what << " frame " << k;
            ASSERT_LE (std::abs (r.second (k)), limit) << what << " frame " << k;
        }
    }
};
} // namespace

//==============================================================================
TEST_F (SamplerSoundSourceTest, tuneAndVoiceConstantConnectionsSetTheRate)
{
    struct Case
    {
        const char* what;
        double tune;
        double constantDepth;
        double rate;
    };

    const Case cases[] = {
        {"tune 0 plays at 1.0", 0.0, 0.0, 1.0},
        {"tune +12 plays at 2.0", 12.0, 0.0, 2.0},
        {"tune -12 plays at 0.5", -12.0, 0.0, 0.5},
        {"a voice-constant connection of value 1, depth 12 plays at 2.0", 0.0, 12.0, 2.0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerRig rig;
        rig.addSound (rampFile ("ramp.wav", 1000));
        rig.provider.getTune().setValue (c.tune);
        if (c.constantDepth != 0.0)
            ASSERT_NE (rig.connectConstant (rig.provider.getTune(), 1.0f, c.constantDepth), nullptr);

        auto player = rig.provider.createSource (nullptr);
        EXPECT_EQ (SamplerSoundSource::rateOf (c.tune + c.constantDepth), c.rate)
            << "table entries are exact";

        const auto r = renderFrames (*player, 64);
        EXPECT_FALSE (r.ended);

        for (int k = 0; k < 64; ++k)
        {
            const double expected = k * c.rate;
            if (expected < 1.0)
                continue; // reads the silent margin before frame 0

            EXPECT_NEAR (positionOf (r, k), expected, 1e-9) << k;
            EXPECT_EQ (r.first (k), -r.second (k)) << "channel 1 goes into the first value";
        }

        EXPECT_NEAR (player->getPosition(), 64 * c.rate, 1e-9);
    }
}

TEST_F (SamplerSoundSourceTest, theRegionIsWalkedByItsPlayMode)
{
    struct Case
    {
        const char* what;
        int mode;
        bool reversed;
        int frames;
        std::vector<std::pair<int, double>> positions; // frame index -> position read
        bool ended;
    };

    // A 2000-frame sample whose loop region is frames 100..1099 (E = 1099), range all of it.
    const Case cases[] = {
        {"loop returns to S after frame 1098",
         1,
         false,
         1101,
         {{0, 0.0}, {1098, 1098.0}, {1099, 100.0}, {1100, 101.0}},
         false},
        {"ping-pong reflects at E", 2, false, 1101, {{1098, 1098.0}, {1099, 1099.0}, {1100, 1098.0}}, false},
        {"ping-pong reflects at S",
         2,
         false,
         2101,
         {{2097, 101.0}, {2098, 100.0}, {2099, 101.0}, {2100, 102.0}},
         false},
        {"a reversed loop runs down to S, then from E - 1",
         1,
         true,
         1902,
         {{0, 1999.0}, {1899, 100.0}, {1900, 1098.0}, {1901, 1097.0}},
         false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("ramp.wav", 2000),
                                    soundXml (0.0f, 1.0f, 0.05f, 0.5f, c.mode, c.reversed, 0.0));
        const auto record = sound.getPlayRecord();
        ASSERT_EQ (record.firstFrame, 100);
        ASSERT_EQ (record.lastFrame, 1099);
        ASSERT_EQ (record.crossfadeFrames, 0);

        auto player = rig.provider.createSource (nullptr);
        const auto r = renderFrames (*player, c.frames);
        EXPECT_EQ (r.ended, c.ended);

        for (const auto& [k, p] : c.positions)
            EXPECT_NEAR (positionOf (r, k), p, 1e-9) << "frame " << k;
    }
}

TEST_F (SamplerSoundSourceTest, aShotReadsItsRangeThenEndsWithSilence)
{
    struct Case
    {
        const char* what;
        bool reversed;
        double sampleStart;
        double firstPosition;
        int framesRead;
    };

    const Case cases[] = {
        {"forward from 0 over 1000 frames reads 0..998", false, 0.0, 0.0, 999},
        {"reversed runs from the last frame to below the start", true, 0.0, 999.0, 1000},
        {"sample start 0.5 starts at frame 500", false, 0.5, 500.0, 499},
        {"reversed, sample start 0.5 starts half-way down", true, 0.5, 499.0, 500},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerRig rig;
        rig.addSound (rampFile ("ramp.wav", 1000), soundXml (0.0f, 1.0f, 0.0f, 1.0f, 0, c.reversed, 0.0));
        rig.provider.getSampleStart().setValue (c.sampleStart);

        auto player = rig.provider.createSource (nullptr);
        const auto r = renderFrames (*player, 1024);
        EXPECT_TRUE (r.ended);
        EXPECT_FALSE (player->isPlaying());

        for (int k = 0; k < 1024; ++k)
        {
            if (k < c.framesRead)
            {
                const double expected = c.reversed ? c.firstPosition - k : c.firstPosition + k;
                EXPECT_NEAR (positionOf (r, k), expected, 1e-9) << k;
            }
            else
            {
                EXPECT_EQ (r.first (k), 0.0) << k;
                EXPECT_EQ (r.second (k), 0.0) << k;
            }
        }

        EXPECT_TRUE (renderFrames (*player, 16).ended) << "an ended player stays ended";
    }
}

TEST_F (SamplerSoundSourceTest, panVolumeAndPhaseFlipScaleTheTwoValues)
{
    struct Case
    {
        const char* what;
        double pan;
        double volumeDb;
        bool flip;
        double firstGain, secondGain;
    };

    const Case cases[] = {
        {"pan +1 doubles the first value and silences the second", 1.0, 0.0, false, 2.0, 0.0},
        {"pan -1 doubles the second and silences the first", -1.0, 0.0, false, 0.0, 2.0},
        {"phaseFlip negates", 0.0, 0.0, true, -1.0, -1.0},
        {"-20 dB scales by 0.1", 0.0, -20.0, false, 0.1, 0.1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("ramp.wav", 1000));
        sound.getPhaseFlip().setValue (c.flip ? 1.0 : 0.0);
        rig.provider.getPan().setValue (c.pan);
        rig.provider.getVolume().setValue (c.volumeDb);

        auto player = rig.provider.createSource (nullptr);
        const auto r = renderFrames (*player, 32);

        for (int k = 1; k < 32; ++k)
        {
            EXPECT_NEAR (r.first (k), -(k + 1.0) * c.firstGain, 1e-6) << k;
            EXPECT_NEAR (r.second (k), (k + 1.0) * c.secondGain, 1e-6) << k;
        }
    }
}

TEST_F (SamplerSoundSourceTest, theSoundsAndThePadsSettingsJoinTheVoiceBase)
{
    PlayerRig rig;
    auto& sound = rig.addSound (rampFile ("ramp.wav", 1000));
    sound.getVoiceParameters().getPitch().setValue (5.0);
    sound.getVoiceParameters().getPan().setValue (0.5);
    sound.getVoiceParameters().getVolume().setValue (-20.0);

    VoiceParameterSet pad;
    pad.getPitch().setValue (7.0);

    auto player = rig.provider.createSource (&pad);
    EXPECT_FLOAT_EQ (player->getBase (SamplerSoundSource::tuneCurve), 12.0f);
    const auto r = renderFrames (*player, 32);
    EXPECT_NEAR (r.first (1), 1.5 * 0.1 * rampRight (2), 1e-6) << "the first value carries 1 + pan";
    EXPECT_NEAR (r.second (1), 0.5 * 0.1 * rampLeft (2), 1e-6);
    EXPECT_NEAR (player->getPosition(), 64.0, 1e-9) << "5 + 7 semitones play at 2.0";

    auto withoutPad = rig.provider.createSource (nullptr);
    EXPECT_FLOAT_EQ (withoutPad->getBase (SamplerSoundSource::tuneCurve), 5.0f)
        << "no set counts its pitch as 0";
}

TEST_F (SamplerSoundSourceTest, perSampleConnectionsModulateTheCurves)
{
    PlayerRig rig;
    rig.addSound (rampFile ("ramp.wav", 4000));
    auto* tune = rig.connect (rig.provider.getTune(), 1.0, 12.0);
    auto* pan = rig.connect (rig.provider.getPan(), 1.0, 1.0);
    ASSERT_NE (tune, nullptr);
    ASSERT_NE (pan, nullptr);

    auto player = rig.provider.createSource (nullptr);
    EXPECT_EQ (player->getNumCopiedConnections (SamplerSoundSource::tuneCurve), 1);
    const auto r = renderFrames (*player, 64);
    EXPECT_NEAR (player->getPosition(), 128.0, 1e-9) << "+12 per sample";
    EXPECT_EQ (r.second (10), 0.0) << "pan +1 from the connection";

    // A muted source counts as none.
    tune->getSource()->setMuted (true);
    auto muted = rig.provider.createSource (nullptr);
    renderFrames (*muted, 64);
    EXPECT_NEAR (muted->getPosition(), 64.0, 1e-9);
}

TEST_F (SamplerSoundSourceTest, anEndedVolumeSourceEndsTheRender)
{
    PlayerRig rig;
    rig.addSound (rampFile ("ramp.wav", 4000));
    auto* c = rig.connect (rig.provider.getVolume(), 1.0, 1.0);
    ASSERT_NE (c, nullptr);

    auto player = rig.provider.createSource (nullptr);
    EXPECT_FALSE (renderFrames (*player, 64).ended);

    c->getSource()->setEnded (true);
    EXPECT_TRUE (renderFrames (*player, 64).ended);
    EXPECT_FALSE (player->isPlaying());

    c->getSource()->setEnded (false);
    player->start (nullptr);
    EXPECT_FALSE (renderFrames (*player, 64).ended);
}

TEST_F (SamplerSoundSourceTest, anEnvelopeOnTheVolumeThatRunsOutEndsTheRender)
{
    PlayerRig rig;
    EnvelopeList envelopes;
    rig.rig.context.addSourceList (&envelopes);
    envelopes.setFrom (rig.rig.context);
    rig.addSound (rampFile ("ramp.wav", 100000));

    auto* envelope = dynamic_cast<FlexibleEnvelope*> (envelopes.createNewItem (nullptr));
    ASSERT_NE (envelope, nullptr);
    envelope->moveToList (&envelopes, -1, nullptr);
    envelope->prepare (512, 44100.0);
    envelope->addNode (false, nullptr, 0.0f, 0.5f);
    envelope->addNode (false, nullptr, 1.0f, 1.0f); // one second long
    auto* c = rig.provider.getVolume().createConnection (envelope, 0, nullptr);
    ASSERT_NE (c, nullptr);
    c->reevaluate();

    {
        std::unique_ptr<ModulationSourceRenderer> renderer (envelope->createRenderer());
        auto player = rig.provider.createSoundSource();
        renderer->start();
        player->start (nullptr);

        // As a voice does: its renderers first, then the player.
        SSE2Buffer out (512);
        bool ended = false;
        int blocks = 0;
        for (; !ended && blocks < 300; ++blocks)
        {
            renderer->render (512, 0, nullptr);
            ended = player->render (out.getData(), 512);
        }

        EXPECT_TRUE (ended);
        EXPECT_TRUE (envelope->isEnded());
        EXPECT_GE (blocks, 44100 / 512) << "it played until the envelope ran out";
        EXPECT_LT (blocks, 100000 / 512) << "the sample itself lasts longer";
    }

    rig.provider.getVolume().removeAllConnections (nullptr);
    envelopes.detachFrom (envelopes);
}

TEST_F (SamplerSoundSourceTest, channelOneGoesIntoTheFirstValueFromDataAndFromTheRenderOutput)
{
    PlayerRig rig;
    auto& sound = rig.addSound (rampFile ("ramp.wav", 1000));

    {
        auto player = rig.provider.createSource (nullptr);
        const auto r = renderFrames (*player, 16);
        EXPECT_EQ (r.first (5), rampRight (5));
        EXPECT_EQ (r.second (5), rampLeft (5));
    }

    auto* element = makeElement ("TestPlain");
    ASSERT_NE (element, nullptr);
    element->gain->setValue (2.0);
    element->moveToList (&sound.getChain(), -1, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return sound.getRenderProgress() >= 1.0; }));

    auto player = rig.provider.createSource (nullptr);
    const auto r = renderFrames (*player, 16);
    EXPECT_EQ (r.first (5), 2.0 * rampRight (5)) << "the render output is read, frame j at element j + 5";
    EXPECT_EQ (r.second (5), 2.0 * rampLeft (5));
    EXPECT_EQ (r.second (0), 2.0 * rampLeft (0));
}

TEST_F (SamplerSoundSourceTest, aMonoSampleFeedsBothValues)
{
    PlayerRig rig;
    rig.addSound (folder.audio ("mono.wav", ramp (300, 0.0f, 1), 32));
    auto player = rig.provider.createSource (nullptr);
    const auto r = renderFrames (*player, 16);
    EXPECT_EQ (r.first (7), rampLeft (7));
    EXPECT_EQ (r.second (7), rampLeft (7));
}

TEST_F (SamplerSoundSourceTest, scratchPlaysTheScratchOutputTimesPanAndVolume)
{
    PlayerRig rig;
    auto& sound =
        rig.addSound (rampFile ("ramp.wav", 1000), soundXml (0.0f, 1.0f, 0.0f, 1.0f, 3, false, 0.01, 0.5));
    ASSERT_EQ (sound.getMode().getMode(), PlayMode::scratch);
    sound.fillScratchWindow();
    sound.renderScratch (32);
    ASSERT_EQ (sound.getScratchFrames(), 32);

    rig.provider.getPan().setValue (0.5);
    rig.provider.getVolume().setValue (-20.0);
    auto player = rig.provider.createSource (nullptr);
    const auto r = renderFrames (*player, 48);
    EXPECT_FALSE (r.ended);

    bool anyNonZero = false;
    for (int k = 0; k < 32; ++k)
    {
        const auto& s = sound.getScratchOutput()[k];
        EXPECT_NEAR (r.first (k), firstLane (s) * 1.5 * 0.1, 1e-5) << k;
        EXPECT_NEAR (r.second (k), secondLane (s) * 0.5 * 0.1, 1e-5) << k;
        anyNonZero = anyNonZero || firstLane (s) != 0.0;
    }

    EXPECT_TRUE (anyNonZero);

    for (int k = 32; k < 48; ++k)
        EXPECT_EQ (r.first (k), 0.0) << "no read past the scratch output's frames";
}

//==============================================================================
TEST_F (SamplerSoundSourceTest, hugeStepsOnATinyLoopRenderInBoundedTimeAndStayInTheData)
{
    for (const int mode : {1, 2})
    {
        for (const bool reversed : {false, true})
        {
            for (const double semitones : {1.0e6, -1.0e6, 1199.0})
            {
                SCOPED_TRACE (juce::String ("mode ") + juce::String (mode) + (reversed ? " reversed " : " ") +
                              juce::String (semitones));
                PlayerRig rig;
                auto& sound = rig.addSound (rampFile ("ramp.wav", 1000),
                                            soundXml (0.0f, 1.0f, 0.5f, 0.002f, mode, reversed, 0.0));
                const auto record = sound.getPlayRecord();
                ASSERT_EQ (record.lastFrame - record.firstFrame, 1) << "a 2-frame loop";

                ASSERT_NE (rig.connect (rig.provider.getTune(), semitones / 127.0, 127.0), nullptr);
                auto player = rig.provider.createSource (nullptr);
                const auto r = renderFrames (*player, 2048);
                EXPECT_FALSE (r.ended);
                expectFiniteWithin (r, 1001.0, "huge step");
                EXPECT_TRUE (std::isfinite (player->getPosition()));
            }
        }
    }
}

TEST_F (SamplerSoundSourceTest, restoredModesAndPitchesActClampedAndStayAsStored)
{
    struct Case
    {
        const char* what;
        double mode;
        double tune;
        bool ended;
    };

    const Case cases[] = {
        {"mode 7 acts as scratch", 7.0, 0.0, false},
        {"mode -5 acts as shot", -5.0, 0.0, true},
        {"mode 1e300 acts as scratch", 1e300, 0.0, false},
        {"a tune of 1e6 acts as 48", 1.0, 1.0e6, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerRig rig;
        auto& sound =
            rig.addSound (rampFile ("ramp.wav", 1000), soundXml (0.0f, 1.0f, 0.5f, 0.002f, 1, false, 0.0));
        restoreRaw (sound.getMode(), c.mode);
        restoreRaw (rig.provider.getTune(), c.tune);
        EXPECT_EQ (sound.getMode().getValue(), c.mode);
        EXPECT_EQ (rig.provider.getTune().getValue(), c.tune);

        auto player = rig.provider.createSource (nullptr);
        const auto r = renderFrames (*player, 2048);
        EXPECT_EQ (r.ended, c.ended);
        expectFiniteWithin (r, 1001.0, c.what);

        if (c.tune != 0.0)
            EXPECT_FLOAT_EQ (player->getBase (SamplerSoundSource::tuneCurve) + player->getConstant (0),
                             48.0f);
    }
}

TEST_F (SamplerSoundSourceTest, dataChangingMidNoteKeepsEveryReadInside)
{
    struct Case
    {
        const char* what;
        juce::String xml;
        int newFrames;
    };

    const Case cases[] = {
        {"a shorter sample mid-note", soundXml (0.0f, 1.0f, 0.5f, 0.5f, 1, false, 0.0), 100},
        {"a shorter sample mid-note, reversed ping-pong", soundXml (0.0f, 1.0f, 0.5f, 0.5f, 2, true, 1.0),
         50},
        {"a region past the data", soundXml (0.9f, 0.75f, 0.8f, 3.0f, 1, false, 0.5), 3},
        {"a crossfade wider than the region", soundXml (0.0f, 1.0f, 0.2f, 0.3f, 1, false, 50.0), 7},
        {"a one-frame sample", soundXml (0.0f, 1.0f, 0.0f, 1.0f, 2, false, 1.0), 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("long.wav", 4000), c.xml);
        auto player = rig.provider.createSource (nullptr);
        auto before = renderFrames (*player, 3000);
        expectFiniteWithin (before, 4001.0, "before");

        sound.loadFile (rampFile ("short" + juce::String (c.newFrames) + ".wav", c.newFrames, 0.0f), nullptr);
        ASSERT_EQ (sound.getPlayRecord().totalFrames, c.newFrames);

        const auto after = renderFrames (*player, 1024);
        expectFiniteWithin (after, c.newFrames + 1.0, "after");
    }
}

TEST_F (SamplerSoundSourceTest, shortCrossfadesGiveNoGainAboveTheirTwoPoints)
{
    // Frames of -1..1 that differ: at rate 1 every output is a blend of two frames, so any gain
    // above them shows as a value outside -1..1.
    for (const double crossfadeFrames : {1.0, 2.0})
    {
        for (const int mode : {1, 2})
        {
            for (const bool reversed : {false, true})
            {
                SCOPED_TRACE (juce::String (crossfadeFrames) + " frames, mode " + juce::String (mode) +
                              (reversed ? " reversed" : ""));
                PlayerRig rig;
                const double amount = (crossfadeFrames + 0.5) / (0.5 * 999.0);
                auto& sound = rig.addSound (noiseFile ("noise.wav", 1000),
                                            soundXml (0.0f, 1.0f, 0.0f, 1.0f, mode, reversed, amount));
                ASSERT_EQ (sound.getPlayRecord().crossfadeFrames, (int)crossfadeFrames);

                auto player = rig.provider.createSource (nullptr);
                expectFiniteWithin (renderFrames (*player, 4100), 1.0 + 1e-6, "crossfade");
            }
        }
    }
}

TEST_F (SamplerSoundSourceTest, aLoopCrossfadeBlendsTowardsThePartner)
{
    PlayerRig rig;
    auto& sound =
        rig.addSound (rampFile ("ramp.wav", 1000), soundXml (0.0f, 1.0f, 0.0f, 1.0f, 1, false, 0.2));
    const auto record = sound.getPlayRecord();
    const int S = record.firstFrame, E = record.lastFrame, X = record.crossfadeFrames;
    ASSERT_EQ (X, 99);

    auto player = rig.provider.createSource (nullptr);
    const auto r = renderFrames (*player, E);

    // Forward at idx > E - X: a = idx - (E - X), partner S + a, weight a / (X - 1).
    for (const int idx : {E - X + 1, E - X + 50, E - 1})
    {
        const int a = idx - (E - X);
        const double w = juce::jmin (1.0, a / (X - 1.0));
        EXPECT_NEAR (r.second (idx), rampLeft (idx) * (1.0 - w) + rampLeft (S + a) * w, 1e-6) << idx;
    }

    EXPECT_NEAR (r.second (E - X), rampLeft (E - X), 1e-9) << "no blend before the zone";
}

TEST_F (SamplerSoundSourceTest, withoutDataThePlayerIsSilentAndEnded)
{
    {
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("ramp.wav", 1000));
        auto player = rig.provider.createSource (nullptr);
        EXPECT_FALSE (renderFrames (*player, 16).ended);

        sound.releaseResources();
        const auto r = renderFrames (*player, 16);
        EXPECT_TRUE (r.ended);
        EXPECT_EQ (r.first (3), 0.0);
        EXPECT_EQ (r.second (15), 0.0);
    }

    {
        PlayerRig rig;
        auto player = rig.provider.createSource (nullptr);
        EXPECT_TRUE (renderFrames (*player, 16).ended) << "no sound";
        EXPECT_FALSE (player->isPlaying());
    }

    {
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("ramp.wav", 1000));
        sound.releaseResources();
        auto player = rig.provider.createSource (nullptr);
        const auto r = renderFrames (*player, 16);
        EXPECT_TRUE (r.ended) << "started on the empty record";
        EXPECT_EQ (r.second (0), 0.0);
    }
}

TEST_F (SamplerSoundSourceTest, connectionsAndTheSoundLiveUntilThePlayerLetsGo)
{
    enum class Way
    {
        ends,
        restarts,
        resets,
        goes
    };

    for (const auto way : {Way::ends, Way::restarts, Way::resets, Way::goes})
    {
        SCOPED_TRACE ((int)way);
        OrboHistory history;
        PlayerRig rig;
        auto& sound = rig.addSound (rampFile ("ramp.wav", 1000));
        auto* connection = rig.connect (rig.provider.getVolume(), 1.0, 1.0);
        ASSERT_NE (connection, nullptr);
        juce::WeakReference<AudioItem> connectionRef (connection), soundRef (&sound);

        auto player = rig.provider.createSource (nullptr);
        renderFrames (*player, 64);

        // Deleted mid-note: the trash, then a history clear.
        connection->removeToTrash (&history);
        sound.removeToTrash (&history);
        history.clearHistory();
        DeferredDeleter::getInstance()->sweep();
        ASSERT_NE (connectionRef.get(), nullptr) << "the player holds it";
        ASSERT_NE (soundRef.get(), nullptr) << "the player holds it";

        const auto mid = renderFrames (*player, 64);
        expectFiniteWithin (mid, 1001.0, "mid-note");

        switch (way)
        {
            case Way::ends:
                renderFrames (*player, 1000);
                break;
            case Way::restarts:
                player->start (nullptr);
                break;
            case Way::resets:
                player->reset();
                break;
            case Way::goes:
                player.reset();
                break;
        }

        DeferredDeleter::getInstance()->sweep();
        EXPECT_EQ (connectionRef.get(), nullptr);
        EXPECT_EQ (soundRef.get(), nullptr);

        if (player != nullptr)
        {
            player->start (nullptr);
            EXPECT_TRUE (renderFrames (*player, 16).ended) << "the sound is gone";
        }
    }
}

TEST_F (SamplerSoundSourceTest, connectionsBeyondTheRoomSitOutTheNote)
{
    PlayerRig rig;
    rig.addSound (rampFile ("ramp.wav", 4000));
    ASSERT_NE (rig.connect (rig.provider.getTune(), 1.0, 1.0), nullptr);

    auto player = rig.provider.createSoundSource();
    const int room = player->getConnectionRoom (SamplerSoundSource::tuneCurve);
    EXPECT_EQ (room, 1 + SamplerSoundSource::spareConnections);

    for (int i = 0; i < room + 2; ++i)
        ASSERT_NE (rig.connect (rig.provider.getTune(), 1.0, 1.0), nullptr);

    AllocationCounter counter;
    player->start (nullptr);
    EXPECT_EQ (counter.getCount(), 0);
    EXPECT_EQ (player->getNumCopiedConnections (SamplerSoundSource::tuneCurve), room);
}

TEST_F (SamplerSoundSourceTest, afterPrepareStartAndRenderAllocateNothing)
{
    for (const int mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE (mode);
        PlayerRig rig;
        auto& sound =
            rig.addSound (rampFile ("ramp.wav", 3000), soundXml (0.0f, 1.0f, 0.1f, 0.5f, mode, false, 0.3));
        sound.fillScratchWindow();
        sound.renderScratch (512);
        rig.connect (rig.provider.getTune(), 0.3, 1.0);
        rig.connect (rig.provider.getPan(), 0.3, 1.0);
        rig.connect (rig.provider.getVolume(), 0.7, 1.0);
        rig.connectConstant (rig.provider.getSampleStart(), 0.5f, 1.0);

        rig.provider.setMaximumSliceFrames (1024);
        auto player = rig.provider.createSoundSource();
        EXPECT_GE (player->getCapacity(), 1024);
        SSE2Buffer out (1024);

        AllocationCounter counter;
        for (int i = 0; i < 8; ++i)
        {
            player->start (nullptr);
            for (int b = 0; b < 6; ++b)
                player->render (out.getData(), b % 2 == 0 ? 1024 : 333);
        }

        EXPECT_EQ (counter.getCount(), 0);
    }
}

TEST_F (SamplerSoundSourceTest, aSliceLongerThanPreparedGrowsTheBuffers)
{
    PlayerRig rig;
    rig.addSound (rampFile ("ramp.wav", 5000));
    auto player = rig.provider.createSource (nullptr);
    ASSERT_EQ (player->getCapacity(), 512);

    const auto r = renderFrames (*player, 3000, 3000);
    EXPECT_GE (player->getCapacity(), 3000);
    EXPECT_NEAR (positionOf (r, 2999), 2999.0, 1e-9);

    player->prepare (4096);
    EXPECT_GE (player->getCapacity(), 4096);
}
