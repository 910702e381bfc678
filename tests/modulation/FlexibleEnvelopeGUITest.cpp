/*
 * Builds small envelopes and checks the views over them: the curve editor with its sustain and
 * release overlay, the overview, the segment rows in a list and in one line, and the editor that
 * holds them. makeEnvelope supplies the model; the views are then read back through bounds, slider
 * parameters and painted pixels. Changes reach the views as messages, so tests pump or wait before
 * looking. Several tests delete the envelope under a living view, which must then report null or
 * no rows and still paint. Value 0 is the top of the curve and value 1 the bottom.
 */
#include "gui/GestureHelpers.h"
#include "gui/PaintHelpers.h"

#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/PresetListGUI.h"
#include "Orbolib/gui/SimpleStrecher.h"
#include "Orbolib/gui/ZoomerViewPort.h"
#include "Orbolib/modulation/EnvelopeSegmentModulationsGUI.h"
#include "Orbolib/modulation/EnvelopeSegmentModulationsGUIHorz.h"
#include "Orbolib/modulation/FlexibleEnvelope.h"
#include "Orbolib/modulation/FlexibleEnvelopeGUI.h"
#include "Orbolib/modulation/FlexibleEnvelopeGUIZ.h"
#include "Orbolib/modulation/FlexibleEnvelopeOverViewUI.h"
#include "Orbolib/modulation/SegmentModulationsGUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
juce::Colour accent()
{
    return BriskoLook::getInstance()->accentColour;
}

// An envelope of the fixed first segment (position 0, value 1) and the given (position, value)
// segments, all linear.
std::unique_ptr<FlexibleEnvelope> makeEnvelope (std::vector<std::pair<double, double>> nodes)
{
    auto env = std::make_unique<FlexibleEnvelope>();
    for (auto [position, value] : nodes)
        env->addNode (false, nullptr, (float)value, (float)position);
    // Set after the nodes exist, and from index 0, so the fixed first segment is straight as well;
    // the expected pixel rows rely on straight lines.
    for (int i = 0; i < env->size(); ++i)
        env->getSegment (i)->setMode (AutomationNode::linear);
    // Delivers the messages of the build now, so a view made later reacts just to what its test
    // changes.
    pumpMessages();
    return env;
}

// The envelope as a file would bring it back, with the attributes of one segment's element set.
void restoreSegmentAttributes (FlexibleEnvelope& env, int segment,
                               std::vector<std::pair<const char*, const char*>> attributes,
                               const char* parameter = nullptr, const char* parameterValue = nullptr)
{
    auto xml = env.createXml();
    env.writeXml (xml.get(), 0);
    auto* element = xml->getChildElement (segment);
    ASSERT_NE (element, nullptr);
    for (auto [name, value] : attributes)
        element->setAttribute (name, value);

    if (parameter != nullptr)
    {
        // A parameter is a nested element known by its name attribute. Without the check on found,
        // a misspelt name would leave the envelope as it was and the test would pass for nothing.
        bool found = false;
        for (auto* child : element->getChildIterator())
            if (child->getStringAttribute ("name") == parameter)
            {
                child->setAttribute ("value", parameterValue);
                found = true;
            }
        ASSERT_TRUE (found) << xml->toString();
    }

    // Reading replaces the segments, so pointers taken before this call are stale; callers ask
    // getSegment again.
    env.readXml (xml.get(), 0, nullptr);
    pumpMessages();
}

int alphaAt (const juce::Image& image, int x, int y)
{
    return colourAt (image, {x, y}).getAlpha();
}

// The overlay alone, as it lies over the loop editor.
juce::Image overlayOf (FlexibleEnvelopeGUI& view)
{
    return paintWith (view.getWidth(), view.getHeight(),
                      [&] (juce::Graphics& g) { view.paintOverChildren (g); });
}

// The first row from the top that holds paint in the column, or -1.
int topOfColumn (const juce::Image& image, int x)
{
    // Alpha of 40 or less is skipped, so the soft edge of a line does not count as its top.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 40)
            return y;
    return -1;
}
} // namespace

//==============================================================================
TEST (FlexibleEnvelopeGUI, sustainOverlayMarksAndFillsOnlyAProperRange)
{
    // Segments at x = 0, 50, 100, 150 of 200; the loop editor is 100 high.
    auto env = makeEnvelope ({{0.25, 0.3}, {0.5, 0.6}, {0.75, 0.2}});
    FlexibleEnvelopeGUI view (*env);
    // Of the 110 rows the ruler takes the lowest 10, which leaves 100 for the curve: a value of
    // 0.3 lies at y = 30 and a position of 0.25 at x = 50.
    view.setSize (200, 110);
    ASSERT_EQ (view.getLoopEditor().getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    ASSERT_EQ (view.getRuler().getBounds(), juce::Rectangle<int> (0, 100, 200, 10));

    struct Case
    {
        const char* name;
        int start, end;
        bool align;
        std::vector<int> markers;
        bool filled;
    };
    // The fill needs the end to the right of the start, and the line needs align as well; the
    // markers are drawn in all four cases, as one column where both fall on x = 50.
    const Case cases[] = {
        {"start and end on one segment", 1, 1, true, {50}, false},
        {"end left of start", 2, 1, true, {50, 100}, false},
        {"a range without align", 1, 2, false, {50, 100}, true},
        {"a range with align", 1, 2, true, {50, 100}, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        env->getSegment (c.start)->setSustainStart (true);
        env->getSegment (c.end)->setSustainEnd (true);
        env->alignSustainEdges = c.align;
        const auto image = overlayOf (view);

        // A middle row: the markers and the fill, no release.
        std::vector<int> columns;
        // Collects painted columns at row 80, away from the align line at row 30. Where a fill is
        // expected, columns 51 to 99 are left out, so what remains must be the marker columns.
        for (int x = 0; x < 200; ++x)
            if (alphaAt (image, x, 80) > 0 && !(c.filled && x > 50 && x < 100))
                columns.push_back (x);
        EXPECT_EQ (columns, c.markers);

        for (int x : c.markers)
            EXPECT_TRUE (isNear (colourAt (image, {x, 80}).withAlpha (1.0f), accent(), 8));

        const int inside = alphaAt (image, 75, 80);
        EXPECT_EQ (inside > 0, c.filled);
        if (c.filled)
            EXPECT_NEAR (inside, 128, 3);

        // The align line lies at the start's value (0.3 of 100) across the range.
        const bool lineDrawn = alphaAt (image, 75, 30) > inside + 20;
        // The line shows as more than 20 alpha above the fill under it; without align the two rows
        // match.
        EXPECT_EQ (lineDrawn, c.filled && c.align);
        EXPECT_EQ (alphaAt (image, 75, 105), 0) << "nothing over the ruler";

        // The envelope is shared by the cases, so its flags go back to false; a leftover marker
        // would show up in the next case.
        env->getSegment (c.start)->setSustainStart (false);
        env->getSegment (c.end)->setSustainEnd (false);
    }
}

TEST (FlexibleEnvelopeGUI, releaseGradientFadesFromHalfAlphaToTheRightEdge)
{
    auto env = makeEnvelope ({{0.25, 0.3}, {0.5, 0.6}, {0.75, 0.2}});
    FlexibleEnvelopeGUI view (*env);
    view.setSize (200, 110);
    const auto before = snapshot (view);
    env->getSegment (3)->setRelease (true);

    // Over the loop editor the release range turns toward the accent colour.
    const auto after = snapshot (view);
    // Blue minus red measures how far a pixel has turned to the accent colour; comparing it with
    // the image from before cancels out what lies underneath.
    const auto tinted = [&] (const juce::Image& img, int x, int y) {
        return colourAt (img, {x, y}).getBlue() - colourAt (img, {x, y}).getRed();
    };
    EXPECT_GT (tinted (after, 152, 80), tinted (before, 152, 80) + 10);
    EXPECT_EQ (colourAt (after, {100, 80}), colourAt (before, {100, 80}));

    const auto image = overlayOf (view);
    EXPECT_EQ (alphaAt (image, 149, 50), 0);
    // The gradient starts on the column of segment 3, 0.75 * 200 = 150, and the column before it
    // stays empty. The loop below lets neighbours be equal but never lets alpha rise on the way to
    // the right edge.
    EXPECT_NEAR (alphaAt (image, 150, 50), 128, 4);
    EXPECT_LE (alphaAt (image, 199, 50), 8);
    for (int x = 151; x < 200; ++x)
        ASSERT_LE (alphaAt (image, x, 50), alphaAt (image, x - 1, 50)) << x;
    EXPECT_EQ (alphaAt (image, 175, 105), 0);
}

TEST (FlexibleEnvelopeGUI, restoredPositionsOutsideTheLoopDrawInside)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attributes;
        int column; // where the end marker is drawn, of 200
    };
    // pos comes with a limit of the same size, because reading clamps it to minpos and maxpos.
    // Drawn positions are held to columns 0 to 199, so 5 lands on 199 and not on 1000; a wild
    // value leaves the column at 0.5 * 200 = 100.
    const Case cases[] = {
        {"pos 5", {{"pos", "5"}, {"maxpos", "5"}}, 199},
        {"pos 1e300", {{"pos", "1e300"}, {"maxpos", "1e300"}}, 199},
        {"pos -1e300", {{"pos", "-1e300"}, {"minpos", "-1e300"}}, 0},
        {"value 1e300", {{"value", "1e300"}}, 100},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto env = makeEnvelope ({{0.5, 0.5}});
        FlexibleEnvelopeGUI view (*env);
        view.setSize (200, 110);
        restoreSegmentAttributes (*env, 1, c.attributes);
        // With start, end, release and align set, markers, fill, line and gradient are drawn
        // together where the range allows.
        env->getSegment (0)->setSustainStart (true);
        env->getSegment (1)->setSustainEnd (true);
        env->getSegment (1)->setRelease (true);
        env->alignSustainEdges = true;

        const auto image = overlayOf (view);
        EXPECT_GT (alphaAt (image, c.column, 50), 0);
        EXPECT_TRUE (image.getBounds().contains (paintedBounds (image)));
        snapshot (view);
    }
}

TEST (FlexibleEnvelopeGUI, zoomLimitsFollowTheEnvelope)
{
    auto env = makeEnvelope ({});
    FlexibleEnvelopeGUI view (*env);
    EXPECT_FLOAT_EQ (view.getZoomed().getMaxXZoom(), 200.0f);
    EXPECT_FLOAT_EQ (view.getZoomed().getMaxYZoom(), 1.0f);
    EXPECT_EQ (view.getZoomed().getContent(), &view);
    EXPECT_EQ (view.getLoopEditor().getLoop(), static_cast<AutomationLoop*> (env.get()));
    EXPECT_EQ (view.getLoopEditor().getParentComponent(), &view);
    EXPECT_EQ (view.getRuler().getParentComponent(), &view);
}

TEST (FlexibleEnvelopeGUI, deletedEnvelopeDrawsNoOverlay)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    // The release gives the overlay something to draw, so the empty result below comes from the
    // missing envelope.
    env->getSegment (1)->setRelease (true);
    FlexibleEnvelopeGUI view (*env);
    view.setSize (200, 110);
    paintAndClickAfter (view, [&] { env.reset(); });
    EXPECT_EQ (view.getEnvelope(), nullptr);
    EXPECT_TRUE (paintedBounds (overlayOf (view)).isEmpty());
}

//==============================================================================
TEST (FlexibleEnvelopeOverViewUI, timesAndVolumesShapeTheCurve)
{
    // Level 0 at 0, 1 at the middle, 1 at three quarters, 1 at the end: a ramp up, then flat.
    struct Case
    {
        const char* name;
        double firstTime, secondVol;
        int tops[3]; // the curve's top at x = 25, 50, 75 of 100, 50 high
    };
    // Rows are 50 * (1 - level). With second vol 0.5 the first segment climbs to 0.5 at x = 50,
    // row 25, and passes 0.25 at x = 25, row 37; the second then climbs on to the top at x = 75.
    // With first time 0 the ramp has no width and the flat part starts at the left edge.
    const Case cases[] = {
        {"plain", 1.0, 1.0, {25, 0, 0}},
        {"second vol 0.5 ends the first at half the second level", 1.0, 0.5, {37, 25, 0}},
        {"first time 0 takes no width", 0.0, 1.0, {0, 0, 0}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto env = makeEnvelope ({{0.5, 0.0}, {0.75, 0.0}, {1.0, 0.0}});
        env->getSegment (0)->time.setValue (c.firstTime);
        env->getSegment (1)->vol.setValue (c.secondVol);
        // Makes sure the parameter takes 0 as given; if it were raised to a minimum, the third
        // case would show a ramp.
        ASSERT_DOUBLE_EQ (env->getSegment (0)->time.getValue(), c.firstTime);

        FlexibleEnvelopeOverViewUI overview (*env);
        overview.setSize (100, 50);
        const auto image = snapshot (overview);
        const int xs[] = {25, 50, 75};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (topOfColumn (image, xs[i]), c.tops[i], 2) << "x " << xs[i];
        // Column 1 tells the two starts apart: a ramp begins at the bottom row 49, a first segment
        // without width leaves the curve at the top.
        EXPECT_NEAR (topOfColumn (image, 1), c.firstTime == 0.0 ? 0 : 49, 2);
        EXPECT_TRUE (isNear (colourAt (image, {50, 49}).withAlpha (1.0f), juce::Colours::white, 8));
    }
}

TEST (FlexibleEnvelopeOverViewUI, restoredValuesFarOutsideTheirRangesDrawFinite)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> attributes;
        const char* parameter;
        const char* value;
    };
    const Case cases[] = {
        {"time 1e300", {}, "time", "1e300"},
        {"vol 1e300", {}, "vol", "1e300"},
        {"time -1e300", {}, "time", "-1e300"},
        {"pos 5", {{"pos", "5"}, {"maxpos", "5"}}, nullptr, nullptr},
        {"value far out", {{"value", "1e300"}}, nullptr, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto env = makeEnvelope ({{0.5, 0.0}, {1.0, 0.5}});
        restoreSegmentAttributes (*env, 1, c.attributes, c.parameter, c.value);

        FlexibleEnvelopeOverViewUI overview (*env);
        overview.setSize (100, 50);
        // The path itself is measured, since an infinite or far-off point could be lost in the
        // clipped image.
        const auto curve = overview.createCurve (100, 50);
        const auto bounds = curve.getBounds();
        EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getY()) &&
                     std::isfinite (bounds.getWidth()) && std::isfinite (bounds.getHeight()));
        EXPECT_LE (bounds.getRight(), 100.0f);
        // Level L lies at 50 - 50 * L, so -50 is level 2: a restored vol of 1e300 must be limited
        // before it scales the curve.
        EXPECT_GE (bounds.getY(), -50.0f) << "levels stay within the limited vol";

        const auto image = snapshot (overview);
        EXPECT_FALSE (paintedBounds (image).isEmpty());
    }
}

TEST (FlexibleEnvelopeOverViewUI, aFlatOrEmptyEnvelopeDrawsWithoutStretching)
{
    auto env = makeEnvelope ({});
    FlexibleEnvelopeOverViewUI overview (*env);
    overview.setSize (100, 50);
    EXPECT_TRUE (paintedBounds (snapshot (overview)).isEmpty()) << "one segment has no span";

    // Both values are 1, the bottom, so the path has no height. A scale made from that height
    // would divide by zero.
    auto flat = makeEnvelope ({{1.0, 1.0}});
    FlexibleEnvelopeOverViewUI flatView (*flat);
    flatView.setSize (100, 50);
    const auto curve = flatView.createCurve (100, 50);
    EXPECT_FLOAT_EQ (curve.getBounds().getHeight(), 0.0f);
    snapshot (flatView);

    paintAndClickAfter (overview, [&] { env.reset(); });
    EXPECT_TRUE (paintedBounds (snapshot (overview)).isEmpty());
}

//==============================================================================
TEST (SegmentModulationsGUI, rowOfNineHeightsGivesLabelThreeSlidersTwoButtonsOne)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    SegmentModulationsGUI row (*env->getSegment (1));
    const int h = 24;
    // At a height of 24 the shares 3, 2, 1, 2, 1 give edges at 0, 72, 120, 144, 192 and 216, which
    // fills the row exactly.
    row.setSize (9 * h, h);

    EXPECT_EQ (row.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 3 * h, h));
    EXPECT_EQ (row.getTimeSlider().getBounds(), juce::Rectangle<int> (3 * h, 0, 2 * h, h));
    EXPECT_EQ (row.getClockButton().getBounds(), juce::Rectangle<int> (5 * h, 0, h, h));
    EXPECT_EQ (row.getVolumeSlider().getBounds(), juce::Rectangle<int> (6 * h, 0, 2 * h, h));
    EXPECT_EQ (row.getVolumeButton().getBounds(), juce::Rectangle<int> (8 * h, 0, h, h));
    EXPECT_TRUE (childrenOutsideParent (row).isEmpty());
    EXPECT_TRUE (overlappingChildren (row).isEmpty());
    EXPECT_EQ (row.getTimeSlider().getMainParameter(), &env->getSegment (1)->time);
    EXPECT_EQ (row.getVolumeSlider().getMainParameter(), &env->getSegment (1)->vol);
}

TEST (SegmentModulationsGUI, switchesLightAndSetTheMacroFlagsWithoutUndo)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    auto* segment = env->getSegment (1);
    SegmentModulationsGUI row (*segment);
    row.setBounds (50, 50, 9 * 24, 24);
    // The gestures go through the desktop, so the row needs a window of its own and must be
    // visible.
    row.addToDesktop (0);
    row.setVisible (true);

    {
        DesktopGesture gesture (row);
        gesture.click (row.getClockButton(), {12, 12});
    }
    EXPECT_TRUE (segment->isTimeInMacro());
    EXPECT_FALSE (segment->isVolumeInMacro());
    EXPECT_TRUE (row.getClockButton().getToggleState());
    EXPECT_FALSE (row.getVolumeButton().getToggleState());

    {
        DesktopGesture gesture (row);
        gesture.click (row.getVolumeButton(), {12, 12});
        // A second click turns the time flag off again while the volume flag set just before stays
        // on, so the two switches do not share state.
        gesture.click (row.getClockButton(), {12, 12});
    }
    EXPECT_FALSE (segment->isTimeInMacro());
    EXPECT_TRUE (segment->isVolumeInMacro());
    EXPECT_FALSE (row.getClockButton().getToggleState());
    EXPECT_TRUE (row.getVolumeButton().getToggleState());

    // The flag set elsewhere reaches the switch through the segment's change message.
    segment->setTimeInMacro (true);
    EXPECT_TRUE (pumpUntil ([&] { return row.getClockButton().getToggleState(); }, 3000));
    row.removeFromDesktop();
}

TEST (SegmentModulationsGUI, selectedSegmentLightsItsRow)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    SegmentModulationsGUI row (*env->getSegment (1));
    row.setSize (9 * 24, 24);
    const auto label = row.getNameLabel().getBounds();

    // Fewer accent pixels than one row of the label (72) counts as unlit, more than half its area
    // (864) as lit; the gap leaves room for text and edges.
    EXPECT_LT (countPixelsNear (snapshot (row), accent(), label), label.getWidth());
    env->getNodeSelection().selectOnly (env->getSegment (1));
    pumpMessages();
    EXPECT_GT (countPixelsNear (snapshot (row), accent(), label), label.getWidth() * label.getHeight() / 2);
    env->getNodeSelection().deselectAll();
    pumpMessages();
    EXPECT_LT (countPixelsNear (snapshot (row), accent(), label), label.getWidth());
}

TEST (SegmentModulationsGUI, deletedSegmentRowPaintsAndIgnoresClicks)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    // Selected before the deletion, so the row is lit and tied to the selection when the envelope
    // goes.
    env->getNodeSelection().selectOnly (env->getSegment (1));
    SegmentModulationsGUI row (*env->getSegment (1));
    row.setSize (9 * 24, 24);
    paintAndClickAfter (row, [&] { env.reset(); });
    EXPECT_EQ (row.getSegment(), nullptr);
    // Two ways into the button: mouse events on the component, and triggerClick, which posts its
    // click and therefore needs the pump after it.
    HandlerGesture (row.getClockButton()).click ({12, 12});
    row.getClockButton().triggerClick();
    pumpMessages();
}

//==============================================================================
TEST (EnvelopeSegmentModulationsGUI, rowsFollowMembershipAndOrderNotValues)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    EnvelopeSegmentModulationsGUI list (*env);
    list.setSize (216, 200);
    // A hidden list box leaves its rows as they are on updates.
    list.setVisible (true);
    list.updateContent();
    EXPECT_EQ (list.getName(), "segemnts");
    EXPECT_EQ (list.getRowHeight(), 24);
    ASSERT_EQ (list.getModel()->getNumRows(), 2);

    const auto rowOf = [&] (int i)
    { return dynamic_cast<SegmentModulationsGUI*> (list.getComponentForRowNumber (i)); };
    ASSERT_NE (rowOf (1), nullptr);
    EXPECT_EQ (rowOf (1)->getSegment(), env->getSegment (1));
    auto* before = rowOf (1);

    // Neither change touches which segments exist or their order, so the very same row component
    // has to survive.
    env->getSegment (1)->setValue (0.9f);
    env->getSegment (1)->time.setValue (1.5);
    pumpMessages();
    EXPECT_EQ (rowOf (1), before) << "a value change keeps the rows";

    env->addNode (false, nullptr, 0.2f, 0.75f);
    ASSERT_TRUE (pumpUntil ([&] { return rowOf (2) != nullptr; }, 3000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rowOf (i)->getSegment(), env->getSegment (i)) << i;

    // A preset load replaces every segment; the rows then show the new ones.
    auto other = makeEnvelope ({{0.3, 0.1}, {0.6, 0.9}});
    // The loaded envelope has three segments, as many as the present one. Comparing counts would
    // miss the change, so the rows must go by segment identity.
    auto xml = other->createXml();
    other->writeXml (xml.get(), 0);
    env->readXml (xml.get(), 0, nullptr);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            for (int i = 0; i < env->size(); ++i)
                if (rowOf (i) == nullptr || rowOf (i)->getSegment() != env->getSegment (i))
                    return false;
            return true;
        },
        3000));
}

TEST (EnvelopeSegmentModulationsGUI, aCachedSegmentThatIsGoneNeverMatches)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    // The cache holds references that turn null when a segment is deleted, not raw pointers; a new
    // segment at an old address can therefore not pass for the cached one.
    auto cache = EnvelopeSegmentModulationsGUI::segmentsOf (*env);
    EXPECT_TRUE (EnvelopeSegmentModulationsGUI::sameSegments (cache, *env));

    // Another envelope's segments at the same count do not match either.
    auto other = makeEnvelope ({{0.5, 0.5}});
    EXPECT_FALSE (EnvelopeSegmentModulationsGUI::sameSegments (cache, *other));

    auto swapped = cache;
    // Same segments, other order: rows are shown by index, so this must count as a change.
    swapped.swap (0, 1);
    EXPECT_FALSE (EnvelopeSegmentModulationsGUI::sameSegments (swapped, *env));

    env.reset();
    EXPECT_EQ (cache[1].get(), nullptr);
    EXPECT_FALSE (EnvelopeSegmentModulationsGUI::sameSegments (cache, *other));
}

TEST (EnvelopeSegmentModulationsGUI, deletedEnvelopeLeavesAModelOfNoRows)
{
    auto env = makeEnvelope ({{0.5, 0.5}, {0.7, 0.1}});
    EnvelopeSegmentModulationsGUI list (*env);
    list.setSize (216, 200);
    list.updateContent();
    ASSERT_EQ (list.getModel()->getNumRows(), 3);

    paintAndClickAfter (list, [&] { env.reset(); });
    EXPECT_EQ (list.getModel()->getNumRows(), 0);
    list.updateContent();
    EXPECT_EQ (list.getComponentForRowNumber (0), nullptr);
    HandlerGesture (list).click ({20, 12});
    snapshot (list);
}

//==============================================================================
TEST (EnvelopeSegmentModulationsGUIHorz, macroSwitchesReachTheRowAtTheNextListChange)
{
    auto env = makeEnvelope ({{0.5, 0.5}, {0.75, 0.2}});
    std::unique_ptr<juce::Component> made (env->createGUI());
    auto* row = dynamic_cast<EnvelopeSegmentModulationsGUIHorz*> (made.get());
    ASSERT_NE (row, nullptr);
    row->setSize (400, 30);
    EXPECT_EQ (row->getNumSliders(), 0);

    env->getSegment (1)->setVolumeInMacro (true);
    env->getSegment (1)->setTimeInMacro (true);
    env->getSegment (2)->setVolumeInMacro (true);
    pumpMessages();
    EXPECT_EQ (row->getNumSliders(), 0) << "a switch changes no segment";

    // Adding a segment makes the row compare segments again and collect the flagged parameters,
    // which is when the three earlier switches take effect.
    env->addNode (false, nullptr, 0.5f, 0.9f);
    ASSERT_TRUE (pumpUntil ([&] { return row->getNumSliders() == 3; }, 3000));
    // Sliders run by segment, and within one segment time comes before volume.
    const Parameter* expected[] = {&env->getSegment (1)->time, &env->getSegment (1)->vol,
                                   &env->getSegment (2)->vol};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (row->getSlider (i)->getMainParameter(), expected[i]) << i;

    auto* first = row->getSlider (0);
    env->getSegment (1)->time.setValue (0.5);
    pumpMessages();
    EXPECT_EQ (row->getSlider (0), first) << "a value change keeps the sliders";

    // A preset load brings new segments; the sliders then drive the live ones.
    auto preset = makeEnvelope ({{0.4, 0.5}, {0.8, 0.2}, {0.9, 0.1}});
    // The flag travels in the XML. Both envelopes have four segments, so the drop from three
    // sliders to one shows that the row noticed the new segments and not a new count.
    preset->getSegment (3)->setTimeInMacro (true);
    auto xml = preset->createXml();
    preset->writeXml (xml.get(), 0);
    env->readXml (xml.get(), 0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return row->getNumSliders() == 1; }, 3000));
    EXPECT_EQ (row->getSlider (0)->getMainParameter(), &env->getSegment (3)->time);
    snapshot (*row);
}

TEST (EnvelopeSegmentModulationsGUIHorz, layoutPlacesSlidersAfterTheLabelAndCentresTheOverview)
{
    struct Case
    {
        const char* name;
        int sliders;
        int width, height;
    };
    const Case cases[] = {{"no slider", 0, 400, 30}, {"two sliders", 2, 400, 30}, {"narrow", 1, 120, 24}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto env = makeEnvelope ({{0.5, 0.5}});
        if (c.sliders > 0)
            env->getSegment (0)->setTimeInMacro (true);
        if (c.sliders > 1)
            env->getSegment (1)->setTimeInMacro (true);
        EnvelopeSegmentModulationsGUIHorz row (*env);
        row.setSize (c.width, c.height);
        ASSERT_EQ (row.getNumSliders(), c.sliders);

        const int h = c.height, w = c.width;
        EXPECT_EQ (row.getIconButton().getBounds(), juce::Rectangle<int> (0, 0, h, h));
        EXPECT_EQ (row.getMuteButton().getBounds(), juce::Rectangle<int> (h, 0, h, h));
        EXPECT_EQ (row.getNameLabel().getBounds(), juce::Rectangle<int> (2 * h, 0, 60, h));
        int x = 2 * h + 60;
        for (int i = 0; i < c.sliders; ++i, x += h)
            EXPECT_EQ (row.getSlider (i)->getBounds(), juce::Rectangle<int> (x, 0, h, h));
        EXPECT_EQ (row.getDeleteButton().getBounds(), juce::Rectangle<int> (w - h, 0, h, h));

        // f is the space between the last slider and the delete button, and the overview takes 0.8
        // of it. At 400 by 30 without sliders x = 120, f = 250, fw = 200 and the overview starts
        // at 145. At 120 by 24 with one slider x = 132, f = -36 and fw = -28, so the width is
        // limited to 0 and the left edge falls on 128.
        const int f = w - x - h;
        const int fw = (int)(0.8 * f), fh = (int)(0.8 * h);
        EXPECT_EQ (row.getOverview().getBounds(),
                   juce::Rectangle<int> (x + (f - fw) / 2, (h - fh) / 2, juce::jmax (0, fw), fh));
        EXPECT_FALSE (row.getSoloButton().isVisible());
    }
}

TEST (EnvelopeSegmentModulationsGUIHorz, deletedEnvelopeRowPaintsAndIgnoresClicks)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    env->getSegment (1)->setTimeInMacro (true);
    EnvelopeSegmentModulationsGUIHorz row (*env);
    row.setSize (400, 30);
    ASSERT_EQ (row.getNumSliders(), 1);
    paintAndClickAfter (row, [&] { env.reset(); });
    EXPECT_EQ (row.getEnvelope(), nullptr);
    // A new size runs the layout once more, now without an envelope behind it.
    row.setSize (300, 30);
    snapshot (row);
}

//==============================================================================
TEST (FlexibleEnvelopeGUIZ, editorHoldsPresetBarAndTheTwoStretchedRows)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    std::unique_ptr<juce::Component> made (env->createEditor());
    auto* editor = dynamic_cast<FlexibleEnvelopeGUIZ*> (made.get());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds().getWidth(), 500);
    EXPECT_EQ (editor->getBounds().getHeight(), 200);

    EXPECT_EQ (editor->getPresetBar().getBounds(), juce::Rectangle<int> (0, 0, 500, 24));
    EXPECT_EQ (editor->getPresetBar().getList(), &env->getPresets());
    EXPECT_EQ (editor->getStrecher().getBounds(), juce::Rectangle<int> (0, 24, 500, 176));
    EXPECT_EQ (editor->getStrecher().getComponentID(), "Envelope");
    ASSERT_EQ (editor->getStrecher().getNumRows(), 2);
    EXPECT_EQ (editor->getStrecher().getRow (0)->component.get(), editor->getSegmentList());
    EXPECT_EQ (editor->getStrecher().getRow (1)->component.get(), editor->getViewPort());
    // The view port scrolls the curve editor's zoomed object, not the curve editor itself.
    EXPECT_EQ (editor->getViewPort()->getZoomed(), &editor->getCurveEditor().getZoomed());
    EXPECT_EQ (editor->getSegmentList()->getEnvelope(), env.get());
    EXPECT_TRUE (childrenOutsideParent (*editor).isEmpty());
    EXPECT_TRUE (overlappingChildren (*editor).isEmpty());
    snapshot (*editor);
}

TEST (FlexibleEnvelopeGUIZ, deletedEnvelopeEditorPaintsAndIgnoresClicksThenCloses)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    env->getSegment (1)->setSustainStart (true);
    auto editor = std::make_unique<FlexibleEnvelopeGUIZ> (*env);
    paintAndClickAfter (*editor, [&] { env.reset(); });
    auto& curve = editor->getCurveEditor();
    HandlerGesture (curve).click ({20, 20});
    snapshot (curve);
    // Destroyed last and by hand, so the destructor, too, runs without the envelope.
    editor.reset();
}

TEST (FlexibleEnvelopeGUIZ, aNodeAddedInTheCurveEditorBecomesASegmentRow)
{
    auto env = makeEnvelope ({{0.5, 0.5}});
    FlexibleEnvelopeGUIZ editor (*env);
    // A hidden list box does not refresh its rows, so the editor is made visible.
    editor.setVisible (true);
    auto& loopEditor = editor.getCurveEditor().getLoopEditor();
    editor.getCurveEditor().setSize (400, 110);
    ASSERT_EQ (loopEditor.getHeight(), 100);

    // x = 100 of 400 is position 0.25, ahead of the segment at 0.5, so the new one takes index 1
    // and the old one moves to 2.
    HandlerGesture (loopEditor).doubleClick ({100.0f, 50.0f});
    ASSERT_EQ (env->size(), 3);
    EXPECT_NEAR (env->getSegment (1)->getPosition(), 0.25, 0.01);

    auto* list = editor.getSegmentList();
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return list->getModel()->getNumRows() == 3; }, 3000));
    // The model can count the new row before the list has made its component, so the component is
    // waited for on its own.
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            auto* row = dynamic_cast<SegmentModulationsGUI*> (list->getComponentForRowNumber (1));
            return row != nullptr && row->getSegment() == env->getSegment (1);
        },
        3000));
}
