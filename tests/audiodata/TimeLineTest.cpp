/*
 * Checks the time line model without opening a window: snapping and tempo arithmetic, links
 * between tempos, and a loop with its markers and regions. The small parts at the top supply a
 * fixed length, so the expected numbers follow from the constructor argument. Many tests put one
 * object in an inner scope or a smart pointer, end its life early, and then look at what the
 * survivors report. The order of declarations and resets is therefore part of what is tested. The
 * loop tests also cover reading XML, ownership through the delete flag and the order of listener
 * calls.
 */
#include "Orbolib/audiodata/Loop.h"
#include "Orbolib/audiodata/Marker.h"
#include "Orbolib/audiodata/Region.h"
#include "Orbolib/audiodata/Sequence.h"
#include "Orbolib/audiodata/Tempo.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// A part of a given length in its own units.
struct FixedPart : public Part
{
    explicit FixedPart (double l)
        : length (l)
    {
    }

    double getLength() const override { return length; }
    double length;
};

// The length is in beats, so the tempo decides how many seconds it lasts.
struct Beats : public Sequence
{
    explicit Beats (double l)
        : length (l)
    {
    }

    double getLength() const override { return length; }
    double length;
};

// Keeps the codes in order of arrival, repeats included, so a test can compare the whole history
// of messages and not just the last one.
struct ClassMessageLog : public ClassMessageListener
{
    void handleClassMessage (ClassMessageBroadcaster*, int code) override { codes.add (code); }
    juce::Array<int> codes;
};
} // namespace

// The step is a quarter beat and the nearest step wins: 1.13 / 0.25 = 4.52 rounds to 5, giving
// 1.25, while 1.12 / 0.25 = 4.48 rounds to 4, giving 1.0.
TEST (SequenceTest, snapsToQuarterBeatsOnlyWhileSnapping)
{
    Beats sequence (8.0);

    struct Case
    {
        double position, snapped;
    };

    // Exact halves go to the even step: 0.125 is 0.5 steps and becomes 0, 0.375 is 1.5 steps and
    // becomes 2, which is 0.5. Rounding halves up would turn the first into 0.25. Negative
    // positions snap to the nearest step too: -0.8 steps becomes -1.
    for (auto c : {Case{1.13, 1.25}, Case{1.12, 1.0}, Case{0.125, 0.0}, Case{0.375, 0.5}, Case{-0.2, -0.25}})
        EXPECT_DOUBLE_EQ (sequence.snap (c.position), c.snapped) << c.position;

    // With snapping off the position comes back unrounded, so the same two inputs now differ from
    // the results above.
    sequence.setSnapping (false);
    EXPECT_DOUBLE_EQ (sequence.snap (1.13), 1.13);
    EXPECT_DOUBLE_EQ (sequence.snap (1.12), 1.12);
}

TEST (SequenceTest, lengthInSecondsFollowsTheTempo)
{
    Beats sequence (8.0);
    // No bpm has been set, so this also fixes the default of 120: 8 beats * 60 / 120 = 4 seconds.
    EXPECT_DOUBLE_EQ (sequence.getLengthInSeconds(), 4.0);

    sequence.getTempo().setBpm (90.0);
    // 8 * 60 / 90 = 5.333; the length is worked out from the current bpm, not stored when the
    // sequence is made.
    EXPECT_NEAR (sequence.getLengthInSeconds(), 5.333, 0.001);

    // A bpm that would divide by zero or poison the ratios is not taken.
    for (double bad : {0.0, -10.0, std::nan (""), std::numeric_limits<double>::infinity()})
        sequence.getTempo().setBpm (bad);

    // The last accepted value survives all four rejected ones; a rejected bpm does not reset the
    // tempo to its default.
    EXPECT_DOUBLE_EQ (sequence.getTempo().getBpm(), 90.0);
}

TEST (TempoTest, ratiosComeFromTheOwnBpmAndRate)
{
    Tempo tempo;
    // Without a sample rate the ratio is 0 instead of a division by zero, while beats per second
    // need only the bpm: 120 / 60 = 2.
    EXPECT_DOUBLE_EQ (tempo.getBeatsPerSample(), 0.0); // no rate yet
    EXPECT_DOUBLE_EQ (tempo.beatsFromSeconds (1.0), 2.0);

    tempo.setSampleRate (48000.0);
    EXPECT_DOUBLE_EQ (tempo.getBeatsPerSample(), 120.0 / (48000.0 * 60.0));
    // One beat at 120 bpm lasts half a second, which is 24000 samples at 48000 per second.
    EXPECT_DOUBLE_EQ (tempo.getSamplesPerBeat(), 24000.0);

    Tempo other;
    other.setBpm (60.0);
    // Copying takes over the bpm but keeps the rate set here: the other tempo has none, yet the
    // result is 48000 * 60 / 60 = 48000 samples per beat.
    tempo.copyFrom (other);
    EXPECT_DOUBLE_EQ (tempo.getSamplesPerBeat(), 48000.0);
}

// A tempo without a master is its own master and stands in its own list of linked tempos. Linking
// moves it to the list of the master, and the end of the master moves it back.
TEST (TempoTest, aLinkedTempoReadsItsMastersBpmAndGetsItsOwnBackWhenTheMasterGoes)
{
    Tempo b;
    b.setBpm (100.0);

    {
        // The inner scope destroys the master while its follower lives on.
        Tempo a;
        a.setBpm (90.0);
        b.setMaster (&a);

        EXPECT_DOUBLE_EQ (b.getBpm(), 90.0);
        // The own bpm is kept beside the borrowed one; without it there would be nothing to return
        // to once the master is gone.
        EXPECT_DOUBLE_EQ (b.getOwnBpm(), 100.0);
        EXPECT_TRUE (a.getLinkedTempos().contains (&b));
        EXPECT_FALSE (b.getLinkedTempos().contains (&b));
    }

    EXPECT_EQ (b.getMaster(), &b);
    EXPECT_DOUBLE_EQ (b.getBpm(), 100.0);
    EXPECT_TRUE (b.getLinkedTempos().contains (&b));
}

TEST (TempoTest, aGroupFollowsItsMasterToTheNewOne)
{
    Tempo a, b, c;
    a.setBpm (70.0);
    // The order matters: c joins b first, so b already leads a group when it is linked to a. Both
    // then follow a directly, and no chain from c over b to a is left.
    c.setMaster (&b);
    b.setMaster (&a);

    EXPECT_EQ (c.getMaster(), &a);
    EXPECT_DOUBLE_EQ (c.getBpm(), 70.0);
    // Even b itself is missing from its list, since it now stands in the list of a.
    EXPECT_TRUE (b.getLinkedTempos().isEmpty());
}

// A destroyed follower used to stay in its master's list: the master's next setMaster, or its
// destructor, then called the freed tempo (ASan reports it).
TEST (TempoTest, aDestroyedFollowerLeavesItsMastersList)
{
    auto a = std::make_unique<Tempo>();
    Tempo other;

    {
        Tempo b;
        b.setMaster (a.get());
        // Linking twice to the same master must not leave a second entry, or one would remain
        // after the follower is destroyed.
        b.setMaster (a.get());
    }

    // The one entry left is the tempo itself.
    EXPECT_EQ (a->getLinkedTempos().size(), 1);
    a->setBpm (80.0);
    // Walks through each operation that visits the list: a bpm change, a move to another master, a
    // return to itself and the destructor. An entry for a destroyed tempo would be touched here.
    a->setMaster (&other);
    a->setMaster (a.get());
    a.reset();

    // The other tempo is left with just itself, so the visitor was taken out again when it went
    // back to being its own master.
    EXPECT_EQ (other.getLinkedTempos().size(), 1);
}

// A loop has no length of its own; it asks its owner each time and must notice when the owner is
// gone.
TEST (LoopTest, lengthIsTheOwnersAndZeroWithoutOne)
{
    Loop unowned;
    EXPECT_EQ (unowned.getLength(), 0.0);
    EXPECT_EQ (unowned.getTypeName(), "loop");

    auto owner = std::make_unique<FixedPart> (1000.0);
    Loop loop (owner.get());
    EXPECT_EQ (loop.getLength(), 1000.0);

    auto* marker = loop.addMarkerAt (0.4);
    owner.reset();

    EXPECT_EQ (loop.getLength(), 0.0);
    // The relative position belongs to the marker and survives; the absolute one is scaled by the
    // loop's length and falls to 0 with it.
    EXPECT_DOUBLE_EQ (marker->getPosition(), 0.4);
    EXPECT_DOUBLE_EQ (marker->getAbsolutePosition(), 0.0); // on a loop of length 0
}

// Each take covers the changes since the previous one. Adding something twice leaves one entry,
// and removing an absent marker is silent, but removing an absent region still sends a change.
TEST (LoopTest, addingTwiceAndRemovingWhatIsAbsentFollowTheirMessageRules)
{
    Loop loop;
    ChangeCounter changes (loop);
    Marker marker ("m");
    Region region;

    loop.addMarker (&marker);
    loop.addMarker (&marker);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (marker.getLoop(), &loop);

    loop.addRegion (&region);
    loop.addRegion (&region);
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (loop.getRegions().size(), 1);
    EXPECT_EQ (region.getLoop(), &loop);
    // The markers inside a region learn their loop along with the region, not just the region
    // itself.
    EXPECT_EQ (region.getStartMarker().getLoop(), &loop);

    Marker absent ("absent");
    loop.removeMarker (&absent, false);
    EXPECT_EQ (changes.take(), 0);

    Region absentRegion;
    loop.removeRegion (&absentRegion, false);
    EXPECT_EQ (changes.take(), 1);

    // The marker and the region live on the stack, so the delete flag has to be false here.
    loop.removeMarker (&marker, false);
    loop.removeRegion (&region, false);
    EXPECT_EQ (marker.getLoop(), nullptr);
    EXPECT_EQ (region.getLoop(), nullptr);
    EXPECT_TRUE (loop.getMarkers().isEmpty());
    EXPECT_TRUE (loop.getRegions().isEmpty());
}

TEST (LoopTest, readsMarkersAndRegionsAndAppends)
{
    FixedPart owner (1000.0);
    Loop loop (&owner);

    // Mixes usable entries with missing attributes, an unknown tag and numbers that cannot be
    // used. The unknown tag is skipped, while a bad number still yields an object with default
    // values.
    const auto xml = juce::parseXML ("<loop>"
                                     "<marker position='0.3'/>"
                                     "<region start='0.25' length='0.5'/>"
                                     "<region/>"
                                     "<other start='0.5'/>"
                                     "<marker position='nan'/>"
                                     "<region start='inf' length='1e300'/>"
                                     "</loop>");
    ASSERT_NE (xml, nullptr);
    loop.readXml (*xml);

    ASSERT_EQ (loop.getMarkers().size(), 2);
    // The position passes through single precision on reading, so the exact comparison needs 0.3f
    // and not 0.3.
    EXPECT_EQ (loop.getMarkers()[0]->getPosition(), (double) 0.3f);
    EXPECT_EQ (loop.getMarkers()[1]->getPosition(), 0.0); // not a number: the default
    EXPECT_EQ (loop.getMarkers()[0]->getOwnerPart(), &loop);

    ASSERT_EQ (loop.getRegions().size(), 3);
    EXPECT_FLOAT_EQ (loop.getRegions()[0]->getStart(), 0.25f);
    EXPECT_FLOAT_EQ (loop.getRegions()[0]->getStartMarker().getPosition() + loop.getRegions()[0]->getLength(),
                     0.75f);
    EXPECT_EQ (loop.getRegions()[1]->getStart(), 0.0f);
    EXPECT_EQ (loop.getRegions()[1]->getLength(), 0.0f);
    EXPECT_EQ (loop.getRegions()[2]->getStart(), 0.0f); // both values beyond single precision: defaults
    EXPECT_EQ (loop.getRegions()[2]->getLength(), 0.0f);
    EXPECT_EQ (loop.getRegions()[0]->getLoop(), &loop);
    // Half of the owner's 1000 units.
    EXPECT_EQ (loop.getRegions()[0]->getLengthInPartUnits(), 500);

    loop.readXml (*xml);
    // A second read adds to what is there, doubling 2 markers to 4 and 3 regions to 6.
    EXPECT_EQ (loop.getMarkers().size(), 4);
    EXPECT_EQ (loop.getRegions().size(), 6);
}

// A region that outlived its loop used to call the freed loop with its next class message.
TEST (LoopTest, aRegionOutlivingItsLoopLosesOwnerAndLoopAndStaysSafe)
{
    // Declared outside the scope of the loop so that it outlives it.
    Region region;
    ClassMessageLog log;
    region.addClassListener (&log);

    {
        Loop loop;
        loop.addRegion (&region);
        region.setOwnerPart (&loop);
        EXPECT_EQ (region.getOwnerPart(), &loop);

        region.setStart (true, 0.1f); // attaching swallowed this one
        EXPECT_TRUE (log.codes.isEmpty());
    }

    EXPECT_EQ (region.getLoop(), nullptr);
    EXPECT_EQ (region.getOwnerPart(), nullptr);
    EXPECT_EQ (region.getStartMarker().getOwnerPart(), nullptr);
    EXPECT_EQ (region.getStartMarker().getLoop(), nullptr);
    // A single code 0 has arrived by the time the loop is gone.
    EXPECT_EQ (log.codes, juce::Array<int> ({0}));

    region.setRange (true, 0.2f, 0.2f);
    // A message sent by the end marker reaches the listeners of the region, which passes on the
    // codes of its markers.
    region.getEndMarker().sendClassMessage (1);
    EXPECT_EQ (log.codes, juce::Array<int> ({0, 0, 1}));
}

TEST (LoopTest, removingWithTheDeleteFlagDestroysAndTheLoopDeletesWhatItMade)
{
    Loop loop;
    // Created with new because the remove call with the flag set deletes it; the weak reference
    // then reads null without touching the freed object.
    auto* region = new Region();
    juce::WeakReference<Region> watched (region);
    loop.addRegion (region);
    loop.removeRegion (region, true);
    EXPECT_EQ (watched.get(), nullptr);

    auto* marker = loop.addMarkerAt (0.5);
    juce::WeakReference<Marker> watchedMarker (marker);
    loop.removeMarker (marker, true);
    EXPECT_EQ (watchedMarker.get(), nullptr);

    // What readXml and addMarkerAt make is freed with the loop (LeakSanitizer reports it otherwise).
    const auto xml =
        juce::parseXML ("<loop><marker position='0.1'/><region start='0.1' length='0.2'/></loop>");
    loop.readXml (*xml);
    loop.addMarkerAt (0.9);
}

// Both calls visit the listeners from the most recently added to the first.
TEST (LoopTest, listenersAreCalledLastFirst)
{
    struct Listener : public LoopListener
    {
        Listener (juce::StringArray& l, const char* n)
            : log (l)
            , name (n)
        {
        }

        void rangeSelected (LoopGUI*, double s, double e) override
        {
            log.add (juce::String (name) + " " + juce::String (s) + ".." + juce::String (e));
        }

        void positionDoubleClicked (LoopGUI*, double p) override
        {
            log.add (juce::String (name) + " @" + juce::String (p));
        }

        juce::StringArray& log;
        const char* name;
    };

    // The listeners hold a reference to this log, so it is declared before them and outlives them.
    juce::StringArray log;
    Listener first (log, "first"), second (log, "second");
    Loop loop;
    loop.addLoopListener (&first);
    loop.addLoopListener (&second);

    loop.notifyRangeSelected (nullptr, 0.25, 0.5);
    loop.notifyPositionDoubleClicked (nullptr, 0.75);
    EXPECT_EQ (log.joinIntoString ("|"), "second 0.25..0.5|first 0.25..0.5|second @0.75|first @0.75");

    loop.removeLoopListener (&second);
    log.clear();
    loop.notifyPositionDoubleClicked (nullptr, 0.5);
    EXPECT_EQ (log.joinIntoString ("|"), "first @0.5");
}
