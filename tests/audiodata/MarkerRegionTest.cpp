/*
 * Checks markers and regions without any view: how positions are clamped and snapped, which
 * messages listeners get, and how values are stored and undone. A Region keeps its range in two
 * paired Markers, and a change of either comes out of the region as a class message, code 0 for a
 * move and 1 for a finished drag. Joint moves suspend messages so that listeners hear one instead
 * of two, and many tests check that no suspension is left over. Owners derived from Part supply
 * the length and the snapping rule.
 */
#include "Orbolib/audiodata/CopyableUndoableAction.h"
#include "Orbolib/audiodata/Region.h"
#include "Orbolib/audiodata/Sequence.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// An owner whose length and snapping answer are set by the test. It ignores the position it is
// asked about, and noSnap stands for a rule that found nothing.
struct FixedPart : public Part
{
    explicit FixedPart (double l, double snapTo = Part::noSnap)
        : length (l)
        , snapResult (snapTo)
    {
    }

    double getLength() const override { return length; }
    double snap (double) override { return snapResult; }

    double length, snapResult;
};

// Overrides the length alone, so snapping follows the rule of Sequence.
struct Beats : public Sequence
{
    double getLength() const override { return 8.0; }
};

struct ClassMessageLog : public ClassMessageListener
{
    void handleClassMessage (ClassMessageBroadcaster*, int code) override { codes.add (code); }
    // Returns the number of codes since the last call and empties the log, so each check counts
    // only what happened after the one before.
    int take() { return std::exchange (codes, {}).size(); }
    juce::Array<int> codes;
};

// A region with a listener, both ends where asked.
struct RegionFixture
{
    // Takes both ends, while setRange wants a length. The listener is added after the range is
    // set, so the log starts empty.
    RegionFixture (float start, float end)
    {
        region.setRange (false, start, end - start);
        region.addClassListener (&log);
    }

    double start() const { return region.getStartMarker().getPosition(); }
    double end() const { return region.getEndMarker().getPosition(); }

    Region region;
    ClassMessageLog log;
};
} // namespace

TEST (ClassMessageBroadcasterTest, deliversLastAddedFirstAndSwallowsSuspendedMessages)
{
    struct Named : public ClassMessageListener
    {
        Named (juce::StringArray& l, const char* n)
            : log (l)
            , name (n)
        {
        }

        void handleClassMessage (ClassMessageBroadcaster*, int code) override
        {
            log.add (juce::String (name) + juce::String (code));
        }

        juce::StringArray& log;
        const char* name;
    };

    juce::StringArray log;
    Named a (log, "a"), b (log, "b");
    ClassMessageBroadcaster broadcaster;
    broadcaster.addClassListener (&a);
    broadcaster.addClassListener (&b);
    // Adding a listener again neither doubles its messages nor changes its place: a still hears
    // each message once, after b.
    broadcaster.addClassListener (&a);

    broadcaster.sendClassMessage (3);
    // The count is of messages, not listeners: 4 and 5 are swallowed for both a and b, and 6 is
    // delivered again without any call to resume.
    broadcaster.suspendClassMessages (2);
    broadcaster.sendClassMessage (4);
    broadcaster.sendClassMessage (5);
    broadcaster.sendClassMessage (6);
    broadcaster.removeClassListener (&b);
    broadcaster.sendClassMessage (7);

    EXPECT_EQ (log.joinIntoString (" "), "b3 a3 b6 a6 a7");
}

TEST (MarkerTest, anUnchangedPositionSendsNothing)
{
    Marker marker ("m");
    ClassMessageLog log;
    marker.addClassListener (&log);
    ChangeCounter changes (marker);

    EXPECT_TRUE (marker.setPosition (true, 0.5));
    EXPECT_EQ (log.take(), 1);
    EXPECT_GE (changes.take(), 1);

    EXPECT_FALSE (marker.setPosition (true, 0.5));
    // NaN differs from every number, so a mere comparison with the old position would take it for
    // a change. It and infinity are refused, clamped or not.
    EXPECT_FALSE (marker.setPosition (true, std::nan ("")));
    EXPECT_FALSE (marker.setPosition (false, std::numeric_limits<double>::infinity()));
    EXPECT_EQ (log.take(), 0);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (marker.getPosition(), 0.5);
}

TEST (MarkerTest, snapsThroughItsOwnerAndKeepsThePositionWhenTheRuleFindsNothing)
{
    // The position is a share of the owner's length. 0.3 * 8 = 2.4 beats snaps to 2.5 and is
    // stored as 2.5 / 8 = 0.3125; the absolute position is the product again.
    Beats beats;
    Marker onBeats (&beats, "m");
    onBeats.setSnap (true);
    onBeats.setPosition (true, 0.3); // 2.4 beats
    EXPECT_DOUBLE_EQ (onBeats.getPosition(), 0.3125);
    EXPECT_DOUBLE_EQ (onBeats.getAbsolutePosition(), 2.5);

    // Finding nothing used to give -1 / L, which clamping put on the lower limit.
    for (bool clamp : {true, false})
    {
        FixedPart nothingToSnapTo (1000.0, Part::noSnap);
        Marker marker (&nothingToSnapTo, "m");
        marker.setSnap (true);
        marker.setPosition (clamp, 0.42);
        EXPECT_DOUBLE_EQ (marker.getPosition(), 0.42) << "clamp " << clamp;
    }

    // An owner without length used to divide by zero.
    FixedPart empty (0.0, 5.0);
    // The owner offers 5.0 as a snap target, but with length 0 it has no share to convert to, so
    // the marker keeps 0.42.
    Marker marker (&empty, "m");
    marker.setSnap (true);
    marker.setPosition (false, 0.42);
    EXPECT_DOUBLE_EQ (marker.getPosition(), 0.42);
    EXPECT_DOUBLE_EQ (marker.getAbsolutePosition(), 0.0);
}

TEST (MarkerTest, pairedMarkersLimitEachOtherOnlyWhenClamped)
{
    RegionFixture f (0.2f, 0.6f);
    // The end at 0.6 is the upper limit of the start when clamping is on.
    f.region.getStartMarker().setPosition (true, 0.9);
    EXPECT_FLOAT_EQ ((float) f.start(), 0.6f);

    // Without clamping the start may pass the end, 0.9 against 0.6. The clamped end below is then
    // stopped by the start at 0.9, not by 0.
    f.region.getStartMarker().setPosition (false, 0.9);
    EXPECT_FLOAT_EQ ((float) f.start(), 0.9f);

    f.region.getEndMarker().setPosition (true, -3.0);
    EXPECT_FLOAT_EQ ((float) f.end(), 0.9f);
}

TEST (RegionTest, setRangeMovesBothMarkersWithOneClassMessage)
{
    Region region;
    ClassMessageLog log;
    region.addClassListener (&log);

    region.setRange (true, 0.1f, 0.3f);
    EXPECT_FLOAT_EQ (region.getStart(), 0.1f);
    EXPECT_FLOAT_EQ ((float) region.getEndMarker().getPosition(), 0.4f);
    // Two markers moved, yet a single 0 arrived. The pending count must be back at zero, or a
    // later message would be lost.
    EXPECT_EQ (log.codes, juce::Array<int> ({0}));
    EXPECT_EQ (region.getNumSuspendedClassMessages(), 0);
}

// setRange used to swallow the one message of a move of the end alone, and to leave the
// suspension pending when nothing moved, so the region's next message was lost.
TEST (RegionTest, setRangeSendsOneMessageWhenEitherMarkerMovedAndNoneOtherwise)
{
    struct Case
    {
        const char* name;
        float start, length;
        int messages;
    };

    // The region begins as 0.1 to 0.4. A start of 0.1 with length 0.5 moves only the end, to 0.6;
    // 0.2 with 0.2 leaves the end at 0.4; 0.1 with 0.3 changes nothing.
    for (auto c : {Case{"end only", 0.1f, 0.5f, 1}, Case{"start only", 0.2f, 0.2f, 1},
                   Case{"both", 0.0f, 1.0f, 1}, Case{"neither", 0.1f, 0.3f, 0}})
    {
        SCOPED_TRACE (c.name);
        RegionFixture f (0.1f, 0.4f);

        f.region.setRange (true, c.start, c.length);
        EXPECT_EQ (f.log.take(), c.messages);
        EXPECT_EQ (f.region.getNumSuspendedClassMessages(), 0);

        // A suspension left behind would swallow this message.
        f.region.setStart (true, 0.05f);
        EXPECT_EQ (f.log.take(), 1) << "the next message arrives";
    }
}

TEST (RegionTest, readXmlKeepsStoredValuesAndSendsOneMessageWhenSomethingMoved)
{
    RegionFixture f (0.1f, 0.4f);

    // The missing length is read as 1, not kept from before, so the end becomes 0.25 + 1 = 1.25.
    const auto xml = juce::parseXML ("<region start='0.25'/>");
    f.region.readXml (*xml);
    EXPECT_FLOAT_EQ ((float) f.start(), 0.25f);
    EXPECT_FLOAT_EQ ((float) f.end(), 1.25f); // unclamped, as stored
    EXPECT_EQ (f.log.take(), 1);

    f.region.readXml (*xml);
    EXPECT_EQ (f.log.take(), 0);
    EXPECT_EQ (f.region.getNumSuspendedClassMessages(), 0);

    // 1e39 is beyond the range of a float, so the start falls back to 0 while the valid length is
    // kept.
    const auto outOfRange = juce::parseXML ("<region start='1e39' length='0.5'/>");
    f.region.readXml (*outOfRange);
    EXPECT_FLOAT_EQ ((float) f.start(), 0.0f);
    EXPECT_FLOAT_EQ ((float) f.end(), 0.5f);
}

TEST (RegionTest, moveToKeepsTheLengthWithinTheLimits)
{
    RegionFixture f (0.1f, 0.4f);

    // One call takes the start no further than the current end: asked for 0.8, it stops at 0.4 and
    // the end follows to 0.7. The second call starts from there and reaches 0.7 to 1.0. The length
    // of 0.3 survives both.
    f.region.moveTo (0.8f);
    EXPECT_NEAR (f.start(), 0.4, 1.0e-6);
    EXPECT_NEAR (f.end(), 0.7, 1.0e-6);

    f.region.moveTo (0.8f);
    EXPECT_NEAR (f.start(), 0.7, 1.0e-6);
    EXPECT_NEAR (f.end(), 1.0, 1.0e-6);

    RegionFixture g (0.1f, 0.4f);
    g.region.moveTo (-0.2f);
    EXPECT_NEAR (g.start(), 0.0, 1.0e-6);
    EXPECT_NEAR (g.end(), 0.3, 1.0e-6);
}

TEST (RegionTest, createXmlNamesTheElementAfterTheTag)
{
    // 0.25, 0.5 and 0.75 are exact in binary, so the values can be compared for equality after the
    // trip through XML.
    RegionFixture f (0.25f, 0.75f);

    const auto plain = f.region.createXml ({});
    EXPECT_EQ (plain->getTagName(), "region");
    EXPECT_EQ (plain->getDoubleAttribute ("start"), 0.25);
    EXPECT_EQ (plain->getDoubleAttribute ("length"), 0.5);
    EXPECT_EQ (f.region.createXml ("loop")->getTagName(), "loop");

    Region copy;
    copy.readXml (*plain);
    EXPECT_EQ (copy.getStart(), 0.25f);
    EXPECT_EQ (copy.getLength(), 0.5f);
}

TEST (RegionTest, attachingSwallowsTheNextMessageAndDetachingSendsOne)
{
    FixedPart part (100.0);
    RegionFixture f (0.1f, 0.4f);

    // Attaching sends nothing itself but leaves one suspension pending, so the message of the
    // following setStart is lost. Detaching is not symmetric: it sends a 0 at once.
    f.region.setOwnerPart (&part);
    EXPECT_EQ (f.region.getStartMarker().getOwnerPart(), &part);
    f.region.setStart (true, 0.2f);
    EXPECT_EQ (f.log.take(), 0);

    f.region.setOwnerPart (nullptr);
    EXPECT_EQ (f.log.codes, juce::Array<int> ({0}));
    EXPECT_EQ (f.region.getEndMarker().getOwnerPart(), nullptr);
}

TEST (RegionTest, aFinishedDragIsPassedOnAsMessageOne)
{
    RegionFixture f (0.1f, 0.4f);
    f.region.getEndMarker().sendClassMessage (1);
    EXPECT_EQ (f.log.codes, juce::Array<int> ({1}));
}

TEST (RegionTest, lengthInPartUnitsIsClampedToThePart)
{
    struct Case
    {
        const char* xml;
        double partLength;
        int units;
    };

    // The length alone is scaled, then held between 0 and the part's length: a missing length
    // counts as 1 and gives all 1000 units although the start is 0.25, and a negative one gives 0.
    // For the longest part, 0.5 * 1.0e12 does not fit an int, so the result stops at half the
    // largest int.
    for (auto c : {Case{"<region start='0.25' length='0.5'/>", 1000.0, 500},
                   Case{"<region start='0.25'/>", 1000.0, 1000},
                   Case{"<region start='0' length='3e38'/>", 1.0e9, 1000000000},
                   Case{"<region start='0.5' length='-0.25'/>", 1000.0, 0},
                   Case{"<region start='0' length='0.5'/>", 1.0e12, std::numeric_limits<int>::max() / 2}})
    {
        SCOPED_TRACE (c.xml);
        FixedPart part (c.partLength);
        Region region (&part);
        region.readXml (*juce::parseXML (c.xml));
        EXPECT_EQ (region.getLengthInPartUnits(), c.units);
    }

    EXPECT_EQ (Region().getLengthInPartUnits(), 0);
}

TEST (RegionTest, editsUndoThroughCopies)
{
    juce::UndoManager undo;
    RegionFixture f (0.1f, 0.4f);
    f.region.setName ("range");

    // The copies are taken around an edit that is already made, so perform finds the region at its
    // new range. Undo then moves both markers with one message.
    Region before;
    before.copyFrom (f.region);
    f.region.setRange (false, 0.5f, 0.25f);
    Region after;
    after.copyFrom (f.region);

    undo.perform (new CopyableUndoableAction<Region> (f.region, before, after));
    EXPECT_FLOAT_EQ (f.region.getStart(), 0.5f);

    f.log.take();
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (f.region.getStart(), 0.1f);
    EXPECT_FLOAT_EQ (f.region.getLength(), 0.3f);
    EXPECT_EQ (f.region.getName(), "range");
    EXPECT_EQ (f.log.take(), 1);

    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (f.region.getStart(), 0.5f);
    EXPECT_FLOAT_EQ (f.region.getLength(), 0.25f);
}

TEST (MarkerTest, undoOfADestroyedMarkerFailsAndChangesNothing)
{
    auto marker = std::make_unique<Marker> ("m");
    // before is a fresh marker at position 0, which is what undo brings back.
    Marker before, after;
    marker->setPosition (true, 0.7);
    after.copyFrom (*marker);

    CopyableUndoableAction<Marker> action (*marker, before, after);
    EXPECT_TRUE (action.perform());
    EXPECT_TRUE (action.undo());
    EXPECT_EQ (marker->getPosition(), 0.0);
    EXPECT_EQ (action.getSizeInUnits(), 10);

    // The action outlives the marker it was made for. It must notice this and return false, the
    // way an undoable action reports failure.
    marker.reset();
    EXPECT_FALSE (action.perform());
    EXPECT_FALSE (action.undo());
}

// The tag follows the parameter convention: the name, when there is one, is its prefix.
TEST (MarkerTest, persistsAsMarkerElementWithItsParameterValue)
{
    for (auto name : {"", "Start"})
    {
        SCOPED_TRACE (name);
        Marker saved (name);
        saved.setPosition (false, 0.3);
        juce::XmlElement parent ("sound");
        saved.addToXml (&parent, XmlFlags::fullState);

        auto* element = parent.getChildElement (0);
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getTagName(), juce::String (name).toLowerCase() + "marker");
        EXPECT_EQ (element->getStringAttribute ("type"), "marker");
        EXPECT_EQ (element->getStringAttribute ("id"), saved.getId().toString());
        EXPECT_EQ (element->getStringAttribute ("name"), name);

        // The tag is built from the name, \"startmarker\" for \"Start\" and plain \"marker\" for
        // none, so the marker that loads needs the same name to find its element.
        Marker restored (name);
        restored.loadFromXml (&parent, XmlFlags::fullState, nullptr);
        EXPECT_DOUBLE_EQ (restored.getPosition(), 0.3);
    }
}
