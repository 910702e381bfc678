/*
 * Exercises pairs of taps: how they are named and grouped, how pushed blocks reach the analyser's
 * ring, what is stored as XML and comes back, and which parameter rows they offer. The analyser
 * lists and the instance numbers are shared by all living pairs, so the expected names and members
 * hold only while earlier pairs are gone; the tests keep theirs as locals or in unique pointers.
 * Audio goes in through pushAudio() and is observed in the ring, by a listener or by an allocation
 * count.
 */
#include "AnalyserTestHelpers.h"

#include "Orbolib/analyser/StereoAnalyzerReference.h"
#include "Orbolib/analyser/omnilensIO.h"
#include "Orbolib/gui/ParameterPropertyComp.h"

#include "AllocationCounter.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyserTest;

namespace
{
// The name belongs to the settings both taps share, so one name stands for the whole pair.
juce::String nameOf (omnilensIO& pair)
{
    return pair.getSettings().getNameObject().getName();
}

/** Counts the frames the analyser received, as a listener. */
struct PushCounter : StereoAnalyzerListener
{
    void samplesArrived() override { ++pushes; }
    // Goes up once per notification, however many frames it brought: 150 frames arriving in three
    // chunks count as 3.
    int pushes = 0;
};
} // namespace

TEST (omnilens, pairsShareOneListPerTapNameAndTakeTheFirstFreeInstanceName)
{
    // Held by pointer so that the first can be deleted further down while the second lives on.
    auto first = std::make_unique<omnilensIO>();
    auto second = std::make_unique<omnilensIO>();
    EXPECT_EQ (nameOf (*first), "instance-1");
    EXPECT_EQ (nameOf (*second), "instance-2");

    auto* pre = AnalyzerList::getForGroup ("pre");
    auto* post = AnalyzerList::getForGroup ("post");
    EXPECT_NE (pre, post);
    EXPECT_EQ (first->getPre().getGroup(), pre);
    EXPECT_EQ (second->getPost().getGroup(), post);
    // The arrays are compared element by element, so the members must stand in the order in which
    // the pairs were made.
    EXPECT_EQ (pre->getMembers(), (juce::Array<Analyser*> {&first->getPre().getAnalyser(), &second->getPre().getAnalyser()}));
    EXPECT_EQ (post->getMembers(), (juce::Array<Analyser*> {&first->getPost().getAnalyser(), &second->getPost().getAnalyser()}));

    // Deleting a pair has to take both of its analysers out of the lists, which would otherwise
    // keep dangling pointers.
    first.reset();
    EXPECT_EQ (pre->getMembers(), (juce::Array<Analyser*> {&second->getPre().getAnalyser()}));
    EXPECT_EQ (post->getMembers(), (juce::Array<Analyser*> {&second->getPost().getAnalyser()}));

    // Only instance-2 is alive here, so the lowest free number is 1. After that 1 and 2 are taken
    // and the fourth pair gets 3; a running count of pairs made would have given it 4.
    omnilensIO third;
    EXPECT_EQ (nameOf (third), "instance-1") << "a deleted instance's number is free again";
    omnilensIO fourth;
    EXPECT_EQ (nameOf (fourth), "instance-3");
}

TEST (omnilens, theOwnPostReferenceStartsOnMid)
{
    omnilensIO pair;
    auto* own = dynamic_cast<StereoAnalyzerReference*> (pair.getPost().getReferences().getOwnReference());
    ASSERT_NE (own, nullptr);
    EXPECT_TRUE (own->getSwitches().getMid().isOn());
    EXPECT_FALSE (own->getSwitches().getLeft().isOn());
    // The pre reference has the same type but starts with mid off, so in a new pair mid is on for
    // post alone.
    auto* preOwn = dynamic_cast<StereoAnalyzerReference*> (pair.getPre().getReferences().getOwnReference());
    ASSERT_NE (preOwn, nullptr);
    EXPECT_FALSE (preOwn->getSwitches().getMid().isOn());
}

TEST (omnilens, aMonoBlockFeedsBothLanesAndLongBlocksGoInChunks)
{
    omnilensIO pair;
    auto& tap = pair.getPre();
    // The prepared size is the most that goes to the analyser in one go. A longer block is split,
    // not refused.
    tap.prepare (64);
    PushCounter counter;
    tap.getAnalyser().addListener (&counter);

    juce::AudioBuffer<float> mono (1, 150);
    // Each frame gets its own value, so a frame lost or repeated at the chunk edges, 64 and 128,
    // fails at its exact index.
    for (int i = 0; i < 150; ++i)
        mono.setSample (0, i, (float) (i + 1));
    tap.pushAudio (mono);

    EXPECT_EQ (counter.pushes, 3) << "64 + 64 + 22 frames";
    auto& ring = tap.getAnalyser();
    EXPECT_EQ (ring.getPosition(), 150);
    for (int i = 0; i < 150; ++i)
    {
        // A ring frame is one SSE2 register of two doubles; seen as an array, index 0 is its low
        // lane and index 1 its high lane.
        const double* frame = reinterpret_cast<const double*> (&ring[i]);
        ASSERT_EQ (frame[0], (double) (i + 1)) << i;
        ASSERT_EQ (frame[1], (double) (i + 1)) << i;
    }

    juce::AudioBuffer<float> stereo = stereoBlock (2, [] (int) { return 1.0f; }, [] (int) { return 2.0f; });
    tap.pushAudio (stereo);
    // Positions run on from block to block: the mono block took 0 to 149, so the first stereo
    // frame lies at 150.
    const double* frame = reinterpret_cast<const double*> (&ring[150]);
    EXPECT_EQ (frame[0], 2.0) << "first lane: channel 1";
    EXPECT_EQ (frame[1], 1.0) << "second lane: channel 0";

    // A buffer without channels changes nothing: the position stays at 150 + 2 and the count at 3
    // + 1.
    juce::AudioBuffer<float> none (0, 32);
    tap.pushAudio (none);
    EXPECT_EQ (ring.getPosition(), 152);
    EXPECT_EQ (counter.pushes, 4);
    // The counter is destroyed before the pair, being declared after it, so it has to leave the
    // listener list first.
    tap.getAnalyser().removeListener (&counter);
}

TEST (omnilens, pushAudioAllocatesNothingAfterPrepare)
{
    omnilensIO pair;
    pair.prepare (512);
    StereoAnalyzerRenderer renderer (&pair.getPost().getAnalyser(), &pair.getSettings().getAnalyserSettings());
    const auto block = stereoBlock (512, tone (3, 512), tone (5, 512));
    // Longer than the prepared 512, so it takes the splitting path: three chunks of 512 and one of
    // 464.
    const auto longBlock = stereoBlock (2000, tone (3, 512), tone (5, 512));
    // One push ahead of the count, so that anything the post tap sets up on first use is already
    // there.
    pair.getPost().pushAudio (block);

    // Counting begins here, so the blocks and the renderer have to exist before this line.
    AllocationCounter allocations;
    for (int i = 0; i < 4; ++i)
    {
        pair.getPost().pushAudio (block);
        pair.getPre().pushAudio (longBlock);
    }
    EXPECT_EQ (allocations.getCount(), 0);
}

TEST (omnilens, theElementsOfThePairTapsAndSettings)
{
    omnilensIO pair;
    pair.getPre().getBackgroundFile().setFile (juce::File ("/tmp/background.png"));
    juce::XmlElement parent ("parent");
    pair.addToXml (&parent, XmlFlags::fullState);

    auto* element = parent.getChildByName ("omnilensio");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("type"), "omnilensio");
    EXPECT_EQ (element->getStringAttribute ("id"), pair.getId().toString());
    EXPECT_EQ (element->getStringAttribute ("name"), nameOf (pair));
    // The order of the children is checked as well as their names. The shared settings stand
    // directly in the pair's element, ahead of the two taps, with no element of their own.
    EXPECT_EQ (childTags (*element, true),
               (juce::StringArray {"parameter:release", "parameter:center", "stepsize", "parameter:range", "stepsize",
                                   "parameter:slope", "stepsize", "parameter:smooth", "parameter:order",
                                   "parameter:refreshRate", "preomnilens", "postomnilens"}));
    auto* pre = element->getChildByName ("preomnilens");
    EXPECT_EQ (pre->getStringAttribute ("type"), "omnilens");
    EXPECT_EQ (pre->getStringAttribute ("bgimage"), "/tmp/background.png");
    // Child tags carry the tap's name in front, which keeps the analyser of one tap apart from
    // that of the other.
    EXPECT_EQ (childTags (*pre), (juce::StringArray {"preanalyser", "preanalyserreferences"}));
    EXPECT_EQ (childTags (*element->getChildByName ("postomnilens")),
               (juce::StringArray {"postanalyser", "postanalyserreferences"}));

    // Written by themselves, the same settings do get an element, again with the pair's name.
    juce::XmlElement settingsParent ("parent");
    pair.getSettings().addToXml (&settingsParent, XmlFlags::fullState);
    auto* settings = settingsParent.getChildByName ("omnilenssettings");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("type"), "omnilenssettings");
    EXPECT_EQ (settings->getStringAttribute ("name"), nameOf (pair));
}

TEST (omnilens, aReloadedPairKeepsItsStateAndRejoinsItsGroups)
{
    juce::XmlElement parent ("parent");
    juce::Uuid preId;
    {
        // The stored pair is gone before anything is restored, so its name and ids are free again
        // and the XML alone carries the state over.
        omnilensIO stored;
        stored.getSettings().getNameObject().setName ("kick eq");
        stored.getSettings().getAnalyserSettings().getOrderParameter().setValue (11.0);
        auto* own = dynamic_cast<StereoAnalyzerReference*> (stored.getPost().getReferences().getOwnReference());
        // The post reference starts on mid, and mid is not touched here, yet it is expected off
        // after the reload: turning left on has to release it.
        own->getSwitches().getLeft().setValue (1.0);
        preId = stored.getPre().getAnalyser().getId();
        stored.addToXml (&parent, XmlFlags::fullState);
    }

    omnilensIO other;
    omnilensIO restored;
    // The stored pre id is the same as another member's: the group renews it on joining.
    other.getPre().getAnalyser().setId (preId);
    restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);

    EXPECT_EQ (nameOf (restored), "kick eq");
    EXPECT_EQ (restored.getSettings().getAnalyserSettings().getOrder(), 11);
    auto* own = dynamic_cast<StereoAnalyzerReference*> (restored.getPost().getReferences().getOwnReference());
    ASSERT_NE (own, nullptr);
    EXPECT_TRUE (own->getSwitches().getLeft().isOn());
    EXPECT_FALSE (own->getSwitches().getMid().isOn());
    EXPECT_NE (restored.getPre().getAnalyser().getId(), other.getPre().getAnalyser().getId());
    EXPECT_TRUE (AnalyzerList::getForGroup ("pre")->contains (&restored.getPre().getAnalyser()));
    // This pair was made first once the stored one had gone, so it took number 1, and loading a
    // neighbour must not alter that.
    EXPECT_EQ (nameOf (other), "instance-1") << "no name is cleared";
    EXPECT_TRUE (restored.getPre().getBackgroundFile().getFile() == juce::File());

    // An element without an id, with a bare post tap inside: loading it must leave the tap's
    // current id alone instead of replacing it with an empty one.
    juce::XmlElement noId ("parent");
    auto* bare = noId.createNewChildElement ("omnilensio");
    bare->createNewChildElement ("postomnilens");
    const auto before = restored.getPost().getId();
    restored.loadFromXml (&noId, XmlFlags::fullState, nullptr);
    EXPECT_EQ (restored.getPost().getId(), before);
}

TEST (omnilens, propertyRowsNameTheSharedParameters)
{
    omnilensIO pair;
    // The caller owns the rows a source hands out, so each is deleted here once its name has been
    // copied. Rows of another type are left out of the list but deleted all the same.
    auto rowsOf = [] (PropertySource& source) {
        juce::StringArray names;
        for (auto* row : source.getPropertyComponents())
        {
            if (auto* p = dynamic_cast<ParameterPropertyComp*> (row))
                names.add (p->getParameter()->getName());
            delete row;
        }
        return names;
    };
    EXPECT_EQ (rowsOf (pair), (juce::StringArray {"refreshRate", "order"}));
    EXPECT_EQ (rowsOf (pair.getPre()), (juce::StringArray {"refreshRate"}));
    EXPECT_EQ (rowsOf (pair.getPost().getAnalyser()), (juce::StringArray {"order"}));
    EXPECT_EQ (pair.getPost().getAnalyser().getPropertySectionName(), "Analyzer");

    // createUI() passes ownership on. The view is declared after the pair and therefore goes
    // before it.
    std::unique_ptr<juce::Component> view (pair.createUI());
    EXPECT_NE (view, nullptr);
}
