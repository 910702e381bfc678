/*
 * Writes a parameter's modulation connections to XML, reads them into a second parameter and
 * checks which source each connection ends up with. Parameters take their context from a rig built
 * afresh for each test, and its LFO and host lists supply the sources. The flags decide how a
 * source travels: with 0 the reader looks it up by id, with 1 the element carries the source
 * itself. A target whose source can't be found waits in the rig's modulation list until
 * resolvePendingTargets runs, so the tests of late sources depend on the order of read, add and
 * resolve.
 */
#include "ModulationTestTypes.h"

#include <gtest/gtest.h>

namespace
{
struct ModulationXmlTest : ::testing::Test
{
    // The caller owns the element; the parameter only fills it in, and the flags reach it
    // unchanged.
    static std::unique_ptr<juce::XmlElement> write (SimpleParameter& p, int flags)
    {
        auto e = std::make_unique<juce::XmlElement> ("parameter");
        p.writeXml (e.get(), flags);
        return e;
    }

    // Counts the element itself as well as everything below it, so a matching root with two
    // matching descendants gives 3.
    static int countTag (const juce::XmlElement& e, const juce::String& tag)
    {
        int n = e.hasTagName (tag) ? 1 : 0;
        for (auto* c : e.getChildIterator())
            n += countTag (*c, tag);
        return n;
    }

    ModulationRig rig;
};
} // namespace

TEST_F (ModulationXmlTest, OnlyPresetsOfOneObjectEmbedTheSource)
{
    auto* lfo = rig.lfos.addLfo();
    auto p = rig.makeParameter();
    p->createConnection (lfo, 0, nullptr);

    // Only the flags differ between the four rounds: 1 and 4 embed the source, 0 and 2 leave it
    // out. The source id must be there in every round.
    for (const auto& [flags, embeds] :
         {std::pair{0, false}, std::pair{1, true}, std::pair{2, false}, std::pair{4, true}})
    {
        auto e = write (*p, flags);
        auto* c = e->getChildByName ("modulations")->getChildByName ("modulationconnection");
        ASSERT_NE (c, nullptr);
        EXPECT_EQ (c->getStringAttribute ("sourceid"), lfo->getIdString());
        EXPECT_EQ (c->getChildByName ("source") != nullptr, embeds) << flags;
    }
}

TEST_F (ModulationXmlTest, RoundTripKeepsOrderAndSettings)
{
    auto* a = rig.lfos.addLfo();
    auto* b = rig.lfos.addLfo();
    auto p = rig.makeParameter();
    auto* ca = p->createConnection (a, 0, nullptr);
    p->createConnection (b, 0, nullptr);
    // Both -0.25 and 0.125 are exact in binary and short in decimal, so the values read back can
    // be compared with EXPECT_EQ instead of a tolerance.
    ca->getDepth().setValue (-0.25);
    ca->getLag().speed.setValue (0.125);
    // Set on the first connection only, so the second one shows that settings don't spill over to
    // their neighbour.
    ca->setVoiceConstant (true);

    auto e = write (*p, 0);
    auto q = rig.makeParameter ("copy");
    q->readXml (e.get(), 0, nullptr);

    const auto read = q->getConnections();
    ASSERT_EQ (read.size(), 2);
    EXPECT_EQ (read[0]->getSource(), a);
    EXPECT_EQ (read[1]->getSource(), b);
    EXPECT_EQ (read[0]->getDepth().getValue(), -0.25);
    EXPECT_EQ (read[0]->getLag().speed.getValue(), 0.125);
    EXPECT_TRUE (read[0]->isVoiceConstant());
    EXPECT_FALSE (read[1]->isVoiceConstant());
    // Connections that found their source leave nothing behind in the pending element.
    EXPECT_EQ (q->getPendingModulations()->getNumChildElements(), 0);

    // A later read without <modulations> drops the connections.
    juce::XmlElement bare ("parameter");
    q->readXml (&bare, 0, nullptr);
    EXPECT_FALSE (q->hasConnections());
}

TEST_F (ModulationXmlTest, UnresolvedSourceWaitsForTheEndOfTheLoad)
{
    auto* lfo = rig.lfos.addLfo();
    auto p = rig.makeParameter();
    p->createConnection (lfo, 0, nullptr);
    auto e = write (*p, 0);
    // The id is copied before the list is cleared, because lfo must not be used after that.
    const auto storedId = lfo->getId();

    rig.lfos.clear (nullptr);
    auto q = rig.makeParameter ("later");
    q->readXml (e.get(), 0, nullptr);
    EXPECT_FALSE (q->hasConnections());
    EXPECT_TRUE (rig.list.isQueued (q.get()));

    // The LFO list is read after the parameter.
    auto* arrived = rig.lfos.addLfo();
    // The new LFO can be matched only once it carries the stored id, so this has to come before
    // the resolve.
    arrived->setId (storedId);
    rig.list.resolvePendingTargets (0, nullptr);
    ASSERT_EQ (q->getConnections().size(), 1);
    EXPECT_EQ (q->getConnections()[0]->getSource(), arrived);
    EXPECT_FALSE (rig.list.isQueued (q.get()));
}

TEST_F (ModulationXmlTest, EmbeddedHostSourceFindsItsSlotById)
{
    auto* host = rig.addHost (3);
    auto p = rig.makeParameter();
    p->createConnection (host, 0, nullptr);
    auto e = write (*p, 1);
    ASSERT_NE (
        e->getChildByName ("modulations")->getChildByName ("modulationconnection")->getChildByName ("source"),
        nullptr);

    // The element already holds the connection, so p can drop its own, and what q gets comes from
    // the XML alone.
    p->removeAllConnections (nullptr);
    auto q = rig.makeParameter ("preset");
    q->readXml (e.get(), 1, nullptr);
    ASSERT_EQ (q->getConnections().size(), 1);
    EXPECT_EQ (q->getConnections()[0]->getSource(), host);
    // No LFO was made, so the embedded element led to the existing slot and not to a copy.
    EXPECT_EQ (rig.lfos.getNumSources(), 0);
}

TEST_F (ModulationXmlTest, EmbeddedSourceIsMadeOwnedWithANewId)
{
    auto* lfo = rig.lfos.addLfo();
    auto p = rig.makeParameter();
    p->createConnection (lfo, 0, nullptr);
    auto e = write (*p, 1);

    auto q = rig.makeParameter ("preset");
    q->readXml (e.get(), 1, nullptr);
    ASSERT_EQ (q->getConnections().size(), 1);
    auto* made = q->getConnections()[0]->getSource();
    EXPECT_NE (made, lfo);
    EXPECT_TRUE (made->isOwned());
    EXPECT_NE (made->getId(), lfo->getId());
    // The original and the copy made for q.
    EXPECT_EQ (rig.lfos.getNumSources(), 2);

    // The same element as a full state looks the source up instead.
    auto r = rig.makeParameter ("state");
    // With flags 0 the stored id decides although the element still has a source embedded, so the
    // count below stays at 2.
    r->readXml (e.get(), 0, nullptr);
    EXPECT_EQ (r->getConnections()[0]->getSource(), lfo);
    EXPECT_EQ (rig.lfos.getNumSources(), 2);
}

TEST_F (ModulationXmlTest, UnknownEmbeddedTagMakesNoSource)
{
    juce::XmlElement e ("parameter");
    auto* c = e.createNewChildElement ("modulations")->createNewChildElement ("modulationconnection");
    // A fresh id matches no source, and TestSourceList returns null for any tag but "testlfo", so
    // neither look-up nor creation can succeed and the target stays queued.
    c->setAttribute ("sourceid", juce::Uuid().toString());
    c->createNewChildElement ("source")->createNewChildElement ("somethingelse")->setAttribute ("id", "x");

    auto q = rig.makeParameter();
    q->readXml (&e, 1, nullptr);
    EXPECT_EQ (rig.lfos.getNumSources(), 0);
    EXPECT_FALSE (q->hasConnections());
    EXPECT_TRUE (rig.list.isQueued (q.get()));
}

TEST_F (ModulationXmlTest, SelfModulatingSourceWritesAFiniteElementThatLoadsBack)
{
    auto* lfo = rig.lfos.addLfo();
    auto* other = rig.lfos.addLfo();
    ASSERT_NE (lfo->rate.createConnection (lfo, 0, nullptr), nullptr);
    // Two sources that modulate each other as well.
    lfo->rate.createConnection (other, 0, nullptr);
    other->rate.createConnection (lfo, 0, nullptr);

    auto p = rig.makeParameter();
    p->createConnection (lfo, 0, nullptr);
    auto e = write (*p, 1);
    // Four connections can be reached from p: p to lfo, lfo to itself, lfo to other and other to
    // lfo. At most 3 embedded sources means that at least one link in the loops is written without
    // its source; embedding at every link would never end.
    EXPECT_LE (countTag (*e, "source"), 3);

    auto q = rig.makeParameter ("preset");
    q->readXml (e.get(), 1, nullptr);
    // Connections still waiting for a source after the read are looked up again here, before those
    // of the copy are counted.
    rig.list.resolvePendingTargets (1, nullptr);
    ASSERT_EQ (q->getConnections().size(), 1);
    // The cast gives access to rate, which ModulationSource itself doesn't offer in this test; the
    // ASSERT stops the test before a null is used.
    auto* made = dynamic_cast<TestLfo*> (q->getConnections()[0]->getSource());
    ASSERT_NE (made, nullptr);
    EXPECT_TRUE (made->isOwned());
    EXPECT_NE (made, lfo);
    EXPECT_NE (made->getIdString(), lfo->getIdString());
    ASSERT_EQ (made->rate.getConnections().size(), 2);

    // The copy modulates itself and its own copy of the partner, not the originals.
    juce::Array<ModulationSource*> rateSources;
    for (auto* c : made->rate.getConnections())
        rateSources.add (c->getSource());
    EXPECT_TRUE (rateSources.contains (made));
    EXPECT_FALSE (rateSources.contains (lfo));
    EXPECT_FALSE (rateSources.contains (other));
}

TEST_F (ModulationXmlTest, SelfModulationSurvivesLoadingAfterTheOriginalIsGone)
{
    auto* lfo = rig.lfos.addLfo();
    ASSERT_NE (lfo->rate.createConnection (lfo, 0, nullptr), nullptr);
    auto p = rig.makeParameter();
    p->createConnection (lfo, 0, nullptr);
    auto e = write (*p, 1);
    // The parameter goes first, then its source, which leaves the element as the only record of
    // both.
    p.reset();
    rig.lfos.clear (nullptr);

    auto q = rig.makeParameter ("preset");
    q->readXml (e.get(), 1, nullptr);
    rig.list.resolvePendingTargets (1, nullptr);
    ASSERT_EQ (q->getConnections().size(), 1);
    auto* made = dynamic_cast<TestLfo*> (q->getConnections()[0]->getSource());
    ASSERT_NE (made, nullptr);
    ASSERT_EQ (made->rate.getConnections().size(), 1);
    // The original's id no longer leads to a source in the list, so the inner connection has to be
    // tied to the copy.
    EXPECT_EQ (made->rate.getConnections()[0]->getSource(), made);
}

TEST_F (ModulationXmlTest, SourceClearedWithoutHistoryLeavesNoReachableConnection)
{
    auto* lfo = rig.lfos.addLfo();
    auto p = rig.makeParameter();
    auto* c = p->createConnection (lfo, 0, nullptr);
    ASSERT_EQ (p->getSampleConnections().size(), 1);

    rig.lfos.clear (nullptr);
    EXPECT_TRUE (p->getSampleConnections().isEmpty());
    EXPECT_FALSE (p->hasConnections());
    EXPECT_EQ (c->getSource(), nullptr);
    EXPECT_EQ (c->getOutput(), nullptr);
    // The list still holds the connection after its source is gone, which is why c can be examined
    // above.
    EXPECT_EQ (rig.list.size(), 1);

    auto e = write (*p, 0);
    EXPECT_EQ (e->getChildByName ("modulations")->getNumChildElements(), 0);

    // A destroyed target leaves the connection behind just as safely.
    auto* lfo2 = rig.lfos.addLfo();
    auto t = rig.makeParameter ("t");
    auto* c2 = t->createConnection (lfo2, 0, nullptr);
    t.reset();
    EXPECT_TRUE (lfo2->getMonoConnections().isEmpty());
    EXPECT_FALSE (lfo2->hasConnections());
    // Processing must cope with a source whose only target has been destroyed.
    lfo2->processConnections (8);
    EXPECT_EQ (c2->getTarget(), nullptr);
}

TEST_F (ModulationXmlTest, DestroyedQueuedTargetIsNeverCalled)
{
    juce::XmlElement e ("parameter");
    e.createNewChildElement ("modulations")
        ->createNewChildElement ("modulationconnection")
        ->setAttribute ("sourceid", juce::Uuid().toString());

    auto q = rig.makeParameter();
    q->readXml (&e, 0, nullptr);
    // The queue must hold the target first, or the count of 0 after the reset would prove nothing.
    ASSERT_EQ (rig.list.getNumPendingTargets(), 1);
    q.reset();
    EXPECT_EQ (rig.list.getNumPendingTargets(), 0);

    // Also when the target is queued in a list that is no longer its context.
    auto r = rig.makeParameter ("r");
    r->readXml (&e, 0, nullptr);
    // r was queued while it had its context. Leaving the context must not keep its destructor from
    // ending that entry, or the resolve below would call a destroyed object.
    r->detachFrom (*r);
    r.reset();
    rig.list.resolvePendingTargets (0, nullptr);
}

TEST_F (ModulationXmlTest, TargetGettingItsContextAfterReadingConnects)
{
    auto* lfo = rig.lfos.addLfo();
    auto p = rig.makeParameter();
    p->createConnection (lfo, 0, nullptr);
    auto e = write (*p, 0);

    // A chain element reads itself before it is given its context.
    auto q = rig.makeParameter ("element", false);
    q->readXml (e.get(), 0, nullptr);
    EXPECT_FALSE (q->hasConnections());

    // Taking the context is enough to connect what was read earlier; no resolvePendingTargets call
    // is needed.
    q->setFrom (rig.context);
    ASSERT_EQ (q->getConnections().size(), 1);
    EXPECT_EQ (q->getConnections()[0]->getSource(), lfo);
}
