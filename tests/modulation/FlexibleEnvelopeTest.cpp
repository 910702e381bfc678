/*
 * Checks envelopes built from segments, from their durations in samples through rendering, loops
 * and release to XML, the context menu and deletion. The fixture puts envelopes into a list
 * attached to a modulation rig, prepares them and adds nodes. Tests then connect an envelope to a
 * parameter, start its mono renderer or a voice renderer of their own, and compare the samples
 * that rendering leaves in the envelope's buffer. Flags, values and times are set before the
 * renderer starts, while later tests change or remove segments and envelopes under a live
 * renderer.
 */
#include "AllocationCounter.h"
#include "ModulationTestTypes.h"

#include "Orbolib/core/DeferredDeleter.h"
#include "Orbolib/modulation/EnvelopeList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
// Members are destroyed in reverse order: the target parameter goes first, then the envelopes, and
// the rig whose context both use goes last. Keep the declarations in that order.
struct EnvelopeTest : ::testing::Test
{
    EnvelopeTest()
    {
        rig.context.addSourceList (&envelopes);
        envelopes.setFrom (rig.context);
    }

    ~EnvelopeTest() override { envelopes.detachFrom (envelopes); }

    // An envelope of the list with nodes (position, value) beside the fixed first one.
    FlexibleEnvelope* make (std::vector<std::pair<double, double>> nodes, double rate = 48000.0)
    {
        auto* env = dynamic_cast<FlexibleEnvelope*> (envelopes.createNewItem (nullptr));
        env->moveToList (&envelopes, -1, nullptr);
        env->prepare (512, rate);
        // The pairs are (position, value), but addNode takes the value before the position. Values
        // count down from the top: value 0 gives level 1, value 1 gives level 0.
        for (auto [position, value] : nodes)
            env->addNode (false, nullptr, (float)value, (float)position);
        return env;
    }

    // The connection is what makes the list treat an envelope as mono: triggerMonoEnvelopes starts
    // a connected envelope and leaves an unconnected one idle.
    ModulationConnection* connect (FlexibleEnvelope& env)
    {
        auto* c = target->createConnection (&env, 0, nullptr);
        c->reevaluate();
        return c;
    }

    // Renders n samples in blocks of at most 512, the block size given to prepare, and joins them:
    // 1000 samples become 512 + 488. Each block is read from the start of the buffer, so it must
    // be copied before the next render. Pass mono = false for renderers from createRenderer, whose
    // output is read from polyBuffer.
    static std::vector<double> render (FlexibleEnvelope& env, ModulationSourceRenderer& renderer, int n,
                                       bool mono = true)
    {
        std::vector<double> out;
        out.reserve ((size_t)n);
        while (n > 0)
        {
            const int block = std::min (n, 512);
            renderer.render (block, 0, nullptr);
            auto& b = mono ? env.buffer : env.polyBuffer;
            out.insert (out.end(), b.data, b.data + block);
            n -= block;
        }
        return out;
    }

    ModulationRig rig;
    EnvelopeList envelopes;
    std::unique_ptr<SimpleParameter> target = rig.makeParameter();
};
} // namespace

TEST_F (EnvelopeTest, DefaultEnvelope)
{
    auto* env = make ({});
    ASSERT_EQ (env->size(), 1);
    auto* first = env->getSegment (0);
    EXPECT_TRUE (first->isFixed());
    EXPECT_EQ (first->getPosition(), 0.0);
    EXPECT_EQ (first->getValue(), 1.0);
    // The level is one minus the value, so the fixed node's value 1 is level 0 and an envelope
    // starts from silence.
    EXPECT_EQ (first->getLevel(), 0.0f);
    EXPECT_EQ (env->getLength(), 2.0);
    EXPECT_EQ (env->getLengthInSeconds(), 1.0);
    // The last segment has no next node to measure its length by, so it gets this fixed duration,
    // almost six hours at 48000.
    EXPECT_EQ (first->durationSamples, 1000000000);
    EXPECT_EQ (env->getName(), "EG");

    connect (*env);
    auto& mono = env->getMonoRenderer();
    mono.start();
    for (auto v : render (*env, mono, 20000))
        ASSERT_EQ (v, 0.0);
    EXPECT_FALSE (mono.isFinished());
}

TEST_F (EnvelopeTest, DurationsFollowPositionsAndTime)
{
    auto* env = make ({{0.25, 0.0}, {1.0, 1.0}});
    // A segment lasts until the next node: 0.25 * 48000 = 12000 samples, then (1.0 - 0.25) * 48000
    // = 36000.
    EXPECT_EQ (env->getSegment (0)->durationSamples, 12000);
    EXPECT_EQ (env->getSegment (1)->durationSamples, 36000);
    EXPECT_EQ (env->getSegment (2)->durationSamples, 1000000000);
    EXPECT_EQ (env->getControlInterval(), 48);

    env->getSegment (0)->time.setValue (2.0);
    env->getSegment (1)->time.setValue (0.5);
    auto* voice = env->createRenderer();
    voice->start();
    auto* client = dynamic_cast<FlexibleEnvelopePolyClient*> (voice);
    // The time factor acts by its square: 12000 * 2 * 2 = 48000 and 36000 * 0.5 * 0.5 = 9000. The
    // scaled durations are in the renderer's records, which start() fills.
    EXPECT_EQ (client->getRecord (0).duration, 48000);
    EXPECT_EQ (client->getRecord (1).duration, 9000);

    // Time 0 lasts rate / 22100 samples, never less than one.
    env->getSegment (0)->time.setValue (0.0);
    // The new time reaches the record when the renderer starts again; 48000 / 22100 is about 2.17,
    // which gives 2 samples.
    voice->start();
    EXPECT_EQ (client->getRecord (0).duration, 2);
    delete voice;

    env->prepare (512, 96000.0);
    // durationSamples leaves the time factor out: time is still 0 here, yet the result is 0.25 *
    // 96000 = 24000.
    EXPECT_EQ (env->getSegment (0)->durationSamples, 24000);
    EXPECT_EQ (env->getControlInterval(), 96);
}

TEST_F (EnvelopeTest, RiseAndFallThenFinished)
{
    auto* env = make ({{0.5, 0.0}, {1.0, 1.0}});
    connect (*env);
    auto& mono = env->getMonoRenderer();
    mono.start();
    // The rise and the fall take 24000 samples each. One more sample is rendered so that index
    // 48000, the end of the fall, can be checked and the renderer can finish.
    const auto out = render (*env, mono, 48001);

    // Steps of 48 samples land on the control interval at this rate.
    for (int k = 0; k <= 24000; k += 48)
        ASSERT_NEAR (out[(size_t)k], k / 24000.0, 1e-4) << k;
    for (int k = 0; k <= 24000; k += 48)
        ASSERT_NEAR (out[(size_t)(24000 + k)], 1.0 - k / 24000.0, 1e-4) << k;
    EXPECT_TRUE (mono.isFinished());
}

TEST_F (EnvelopeTest, ReleaseFallsFromWhereItIs)
{
    auto* env = make ({{0.5, 0.0}, {1.0, 1.0}});
    env->getSegment (1)->setRelease (true);
    env->loopChanged();
    connect (*env);
    auto& mono = env->getMonoRenderer();
    mono.start();
    render (*env, mono, 10000);
    // Release jumps to the marked segment 1 in the middle of the rise. It falls from the current
    // level, about 0.417, and not from the node's level 1, and it still takes that segment's full
    // 24000 samples.
    mono.release();
    const auto out = render (*env, mono, 24000);
    EXPECT_NEAR (out.front(), 10000.0 / 24000.0, 1e-3);
    EXPECT_NEAR (out.back(), 0.0, 1e-3);
    EXPECT_FALSE (mono.isFinished());
    // The 24000 samples above use up the release segment exactly, so the renderer finishes with
    // the sample after them.
    render (*env, mono, 1);
    EXPECT_TRUE (mono.isFinished());
}

TEST_F (EnvelopeTest, SustainLoopCycles)
{
    auto* env = make ({{0.25, 0.0}, {0.5, 0.5}, {0.75, 0.0}, {1.0, 1.0}});
    // The loop runs from node 1 at sample 12000 to node 3 at sample 36000, a period of 24000. Both
    // edges have level 1 and node 2 between them has 0.5, so level 1 returns at 12000 + 24000 * m
    // and 0.5 half a period later. Without a release the fall to node 4 is not reached.
    env->getSegment (1)->setSustainStart (true);
    env->getSegment (3)->setSustainEnd (true);
    env->loopChanged();
    connect (*env);
    auto& mono = env->getMonoRenderer();
    mono.start();
    const auto out = render (*env, mono, 12000 + 24000 * 4 + 1);

    EXPECT_NEAR (out[6000], 0.5, 1e-4);
    for (int m = 0; m < 4; ++m)
    {
        EXPECT_NEAR (out[(size_t)(12000 + 24000 * m)], 1.0, 1e-3) << m;
        EXPECT_NEAR (out[(size_t)(24000 + 24000 * m)], 0.5, 1e-3) << m;
    }
    EXPECT_FALSE (mono.isFinished());
}

TEST_F (EnvelopeTest, MutedEnvelopeRendersOne)
{
    auto* env = make ({{0.5, 0.0}, {1.0, 1.0}});
    connect (*env);
    // Unmuted, this envelope would start at 0 and rise, so a constant 1 can only come from the
    // muting.
    env->setMuted (true);
    std::unique_ptr<ModulationSourceRenderer> voice (env->createRenderer());
    voice->start();
    for (auto v : render (*env, *voice, 1000, false))
        ASSERT_EQ (v, 1.0);

    // A renderer never started renders 0.
    env->setMuted (false);
    std::unique_ptr<ModulationSourceRenderer> idle (env->createRenderer());
    for (auto v : render (*env, *idle, 100, false))
        ASSERT_EQ (v, 0.0);
    EXPECT_TRUE (idle->isFinished());
}

TEST_F (EnvelopeTest, MarksAreExclusiveAndLegacyIndexesOverride)
{
    auto* env = make ({{0.5, 0.0}, {1.0, 1.0}});
    env->getSegment (0)->setSustainStart (true);
    // Setting the mark on one segment takes it away from the segment that had it.
    env->getSegment (2)->setSustainStart (true);
    EXPECT_FALSE (env->getSegment (0)->isSustainStart());

    auto xml = env->createXml();
    env->writeXml (xml.get(), 0);
    EXPECT_EQ (xml->getTagName(), "flexibleenvelope");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "flexibleenvelopesegment");

    // A file with the flag on two segments keeps the later one.
    xml->getChildElement (1)->setAttribute ("sustainStart", 1);
    auto* copy = make ({});
    copy->readXml (xml.get(), 0, nullptr);
    // Reading replaces the segments the copy already had: its own fixed one is not kept beside the
    // three from the file.
    ASSERT_EQ (copy->size(), 3);
    EXPECT_FALSE (copy->getSegment (1)->isSustainStart());
    EXPECT_TRUE (copy->getSegment (2)->isSustainStart());

    // These attributes of the envelope element hold segment indexes and win over the flags on the
    // segments. The sustain start moves from segment 2 to 0 and the release goes to 1, while 9 is
    // beyond the three segments and marks nothing.
    xml->setAttribute ("sustianstart", 0);
    xml->setAttribute ("release", 1);
    xml->setAttribute ("sustainend", 9);
    copy->readXml (xml.get(), 0, nullptr);
    EXPECT_TRUE (copy->getSegment (0)->isSustainStart());
    EXPECT_FALSE (copy->getSegment (2)->isSustainStart());
    EXPECT_TRUE (copy->getSegment (1)->isRelease());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (copy->getSegment (i)->isSustainEnd());
}

TEST_F (EnvelopeTest, FileWithManySegmentsIsCut)
{
    juce::String text = "<flexibleenvelope length=\"2\">";
    for (int i = 0; i < 200; ++i)
        text << "<flexibleenvelopesegment minpos=\"0\" maxpos=\"1\" pos=\"" << (i / 200.0) << "\"/>";
    text << "</flexibleenvelope>";

    auto* env = make ({});
    env->readXml (juce::parseXML (text).get(), 0, nullptr);
    // Segments past the limit are dropped, and the renderer must agree with the list: 66 segments
    // give a last index of 65.
    EXPECT_EQ (env->size(), 66);
    connect (*env);
    env->getMonoRenderer().start();
    EXPECT_EQ (env->getMonoRenderer().getLastIndex(), 65);
}

TEST_F (EnvelopeTest, SegmentMenu)
{
    auto* env = make ({{0.5, 0.0}, {1.0, 1.0}});
    auto* seg = env->getSegment (1);
    auto menu = env->buildSegmentMenu (*seg);

    juce::StringArray texts;
    // The iterator also returns separators, whose text is empty; that is where the double bar in
    // the expected string comes from.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts.joinIntoString ("|"),
               "set sustain start|set sustain end|align sustain edges|set release||remove selected");

    env->handleSegmentMenuResult (*seg, FlexibleEnvelope::setReleaseId, nullptr);
    EXPECT_TRUE (seg->isRelease());
    env->handleSegmentMenuResult (*seg, FlexibleEnvelope::alignSustainEdgesId, nullptr);
    EXPECT_FALSE (env->alignSustainEdges);

    // The fixed first segment is selected too, to show that removal passes over it.
    for (int i = 0; i < env->size(); ++i)
        env->getNodeSelection().addToSelection (env->getSegment (i));

    env->handleSegmentMenuResult (*seg, FlexibleEnvelope::removeSelectedId, nullptr);
    EXPECT_EQ (env->size(), 3) << "no history, nothing removed";

    // The menu handler opens the transaction itself, since the test begins none; its name is the
    // undo description checked below.
    env->handleSegmentMenuResult (*seg, FlexibleEnvelope::removeSelectedId, &rig.history);
    ASSERT_EQ (env->size(), 1);
    EXPECT_TRUE (env->getSegment (0)->isFixed());
    EXPECT_EQ (rig.history.getUndoDescription(), "remove values");
}

TEST_F (EnvelopeTest, SustainEdgesStayAligned)
{
    auto* env = make ({{0.25, 0.0}, {0.5, 0.5}, {0.75, 0.0}});
    env->getSegment (1)->setSustainStart (true);
    env->getSegment (3)->setSustainEnd (true);
    env->getSegment (3)->setValue (0.3f);
    // nodeMoved copies the value of the moved loop edge to the other edge, so the loop repeats
    // without a jump. With alignSustainEdges off, the start keeps its 0.3 while the end moves to
    // 0.6.
    env->nodeMoved (env->getSegment (3));
    EXPECT_FLOAT_EQ ((float)env->getSegment (1)->getValue(), 0.3f);

    env->alignSustainEdges = false;
    env->getSegment (3)->setValue (0.6f);
    env->nodeMoved (env->getSegment (3));
    EXPECT_FLOAT_EQ ((float)env->getSegment (1)->getValue(), 0.3f);
}

TEST_F (EnvelopeTest, NoHangWithZeroTimeSegmentsAtLowRates)
{
    // Both rates bring a time 0 segment below one sample: 0 / 22100 is 0 and 16000 / 22100 is
    // about 0.72. A loop made of segments without any length would never use up a sample, so the
    // minimum of one sample is what lets rendering end.
    for (double rate : {0.0, 16000.0})
    {
        auto* env = make ({{0.25, 0.0}, {0.5, 1.0}, {0.75, 0.0}, {1.0, 1.0}}, rate);
        for (int i = 0; i < env->size(); ++i)
            env->getSegment (i)->time.setValue (0.0);
        env->getSegment (1)->setSustainStart (true);
        env->getSegment (3)->setSustainEnd (true);
        env->loopChanged();
        connect (*env);
        auto& mono = env->getMonoRenderer();
        mono.start();
        for (auto v : render (*env, mono, 2000))
            ASSERT_TRUE (std::isfinite (v));
        // Segment 3 is the loop end, so playback wraps back to segment 1 instead of entering it.
        EXPECT_LT (mono.getIndex(), 3) << rate;
    }
}

TEST_F (EnvelopeTest, FinalSegmentHoldsItsLevel)
{
    auto* lfo = rig.lfos.addLfo();

    for (bool throughConnection : {false, true})
    {
        auto* env = make ({{0.5, 0.5}});
        auto* last = env->getSegment (1);
        if (throughConnection)
        {
            auto* c = last->time.createConnection (lfo, 0, nullptr);
            ASSERT_NE (c, nullptr);
            c->reevaluate();
            ASSERT_TRUE (c->isVoiceConstant());
            ASSERT_TRUE (last->time.getVoiceConstantConnections().contains (c));
            // Set before start(), where the renderer takes the segment's time. The 0 brings the
            // time to 0, so the last segment gets the 2 samples expected below.
            c->value = 0.0f;
        }
        else
        {
            // 1000000000 * 2 * 2 does not fit an int, so the duration has to stop at INT_MAX
            // instead of wrapping to a negative number.
            last->time.setValue (2.0);
        }

        connect (*env);
        auto& mono = env->getMonoRenderer();
        mono.start();
        EXPECT_EQ (mono.getRecord (1).duration, throughConnection ? 2 : INT_MAX);
        // Skips the rise of 24000 samples and one control interval. After that the level must hold
        // even when the last segment's duration of 2 samples is long over.
        render (*env, mono, 24000 + 48);
        for (auto v : render (*env, mono, 1000000))
            ASSERT_NEAR (v, 0.5, 1e-4);
        EXPECT_EQ (mono.getIndex(), 1);
        EXPECT_FALSE (mono.isFinished());
    }
}

TEST_F (EnvelopeTest, RemovingSegmentsUnderAPlayingMonoRenderer)
{
    auto* env = make ({{0.25, 0.0}, {0.5, 0.5}, {0.75, 0.0}, {1.0, 1.0}});
    connect (*env);
    auto& mono = env->getMonoRenderer();
    mono.start();
    // Segment 3 covers samples 36000 to 48000 and falls from 1 to 0, so the last of these samples
    // is at about 0.667.
    const double at = render (*env, mono, 40000).back();
    ASSERT_EQ (mono.getIndex(), 3);

    rig.history.beginNewTransaction ("remove");
    // Going from the last segment down keeps the remaining indexes valid during the loop.
    for (int i = 4; i >= 2; --i)
        env->getSegment (i)->removeToTrash (&rig.history);
    rig.history.clearHistory();

    ASSERT_EQ (env->size(), 2);
    // The renderer was in segment 3, which is gone, so its index is brought back to the new last
    // one. The output goes on from the level it had, without a click.
    EXPECT_EQ (mono.getIndex(), 1);
    const auto out = render (*env, mono, 2000);
    EXPECT_NEAR (out.front(), at, 1e-3);
    EXPECT_LE (mono.getIndex(), mono.getLastIndex());
}

TEST_F (EnvelopeTest, NoteOnAllocatesNothing)
{
    auto* env = make ({{0.25, 0.0}, {0.5, 0.5}, {0.75, 0.0}, {1.0, 1.0}});
    connect (*env);
    std::unique_ptr<ModulationSourceRenderer> voice (env->createRenderer());
    // Rendered before the counter exists, so that anything allocated on first use is not counted.
    voice->render (512, 0, nullptr);

    AllocationCounter counter;
    voice->start();
    voice->render (512, 0, nullptr);
    voice->release();
    envelopes.triggerMonoEnvelopes();
    envelopes.processBlock (512);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST_F (EnvelopeTest, RendererKeepsItsEnvelopeThroughAHistoryClear)
{
    auto* env = make ({{0.5, 0.0}});
    juce::WeakReference<AudioItem> alive (env);
    std::unique_ptr<ModulationSourceRenderer> voice (env->createRenderer());
    voice->start();

    rig.history.beginNewTransaction ("remove");
    // Neither the list nor, after the clear, the history holds the envelope any more. The voice
    // alone keeps the sweep from deleting it, and the voice must still be able to render and
    // release.
    env->removeToTrash (&rig.history);
    rig.history.clearHistory();
    DeferredDeleter::getInstance()->sweep();
    ASSERT_NE (alive.get(), nullptr);

    voice->render (256, 0, nullptr);
    voice->release();

    voice.reset();
    // With the renderer gone nothing holds the envelope, and this sweep deletes it. The weak
    // reference watches this without keeping the envelope alive.
    DeferredDeleter::getInstance()->sweep();
    EXPECT_EQ (alive.get(), nullptr);

    // Clearing the list without a history waits the same way.
    auto* other = make ({});
    juce::WeakReference<AudioItem> second (other);
    std::unique_ptr<ModulationSourceRenderer> held (other->createRenderer());
    envelopes.clear (nullptr);
    ASSERT_NE (second.get(), nullptr);
    held.reset();
    DeferredDeleter::getInstance()->sweep();
    EXPECT_EQ (second.get(), nullptr);
}

TEST_F (EnvelopeTest, LaggedMonoConnectionRunsAfterTheRender)
{
    auto* env = make ({}, 88200.0);
    env->getSegment (0)->setValue (0.5f);
    env->loopChanged();
    auto* c = connect (*env);
    c->getLag().setSampleRate (88200.0);
    c->getLag().speed.setValue (1.0);
    c->reevaluate();
    // A lagged connection puts out its own buffer, not the envelope's.
    ASSERT_EQ (c->getOutput(), &c->getOwnBuffer());

    // Past the first control step the curve holds x; the lag has not run yet.
    envelopes.triggerMonoEnvelopes();
    env->getMonoRenderer().render (200, 0, nullptr);
    const double x = env->buffer.data[199];
    ASSERT_NEAR (x, 0.5, 1e-6);

    // The list renders the envelope first and then runs the lag over the new samples. The lag
    // starts at 0 and covers half of the remaining distance per sample: 0.5x, 0.75x, 0.875x.
    envelopes.processBlock (3);
    EXPECT_NEAR (c->getOutput()->data[0], 0.5 * x, 1e-6);
    EXPECT_NEAR (c->getOutput()->data[1], 0.75 * x, 1e-6);
    EXPECT_NEAR (c->getOutput()->data[2], 0.875 * x, 1e-6);
}

TEST_F (EnvelopeTest, ListTriggersOnlyMonoEnvelopesAndAcceptsOnlyEnvelopes)
{
    auto* env = make ({{0.5, 0.0}, {1.0, 1.0}});
    auto* idle = make ({{0.5, 0.0}, {1.0, 1.0}});
    connect (*env);

    auto& mono = env->getMonoRenderer();
    envelopes.triggerMonoEnvelopes();
    envelopes.processBlock (100);
    EXPECT_EQ (mono.getSamplePos(), 100);
    // A second trigger restarts a playing envelope from the beginning instead of letting it run
    // on.
    envelopes.triggerMonoEnvelopes();
    EXPECT_EQ (mono.getSamplePos(), 0);
    EXPECT_EQ (mono.getCurrent(), 0.0f);
    EXPECT_TRUE (idle->getMonoRenderer().isFinished()) << "never started";

    juce::XmlElement lfo ("lfo");
    // The tag name decides: a foreign tag gives null, while the envelope's own tag gives a new
    // item at the end of the list.
    EXPECT_EQ (envelopes.createSourceFromXml (&lfo, nullptr), nullptr);
    juce::XmlElement eg ("flexibleenvelope");
    auto* made = envelopes.createSourceFromXml (&eg, nullptr);
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (envelopes.getTypedItems().getLast(), made);

    // Reading three envelopes and a stored selection makes three.
    auto xml = std::make_unique<juce::XmlElement> ("envelopelist");
    for (int i = 0; i < 3; ++i)
        env->addToXml (xml.get(), 0);
    xml->createNewChildElement ("selecteditems");
    EnvelopeList other;
    other.readXml (xml.get(), 0, nullptr);
    EXPECT_EQ (other.getTypedItems().size(), 3);
    EXPECT_EQ (other.getTypeName(), "envelopelist");
}
