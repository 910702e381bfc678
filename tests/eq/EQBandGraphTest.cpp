/*
 * Draws the layers of the EQ graph into images and judges them by their pixels: the response
 * curves, the band fills, and the whole stack with its frame. Other tests read state directly,
 * such as the type of band an add area stands for, a fill's opacity or its timer interval.
 * Expected colours are matched with a tolerance, since lines are smoothed at their edges. Changes
 * to bands, selections and settings reach the layers through notifications, so most tests pump
 * messages between a change and its check.
 */
#include "EQEditorTestHelpers.h"

#include "Orbolib/analyser/ChannelSwitches.h"
#include "Orbolib/analyser/GritComp.h"
#include "Orbolib/eq/EQAddAreaPane.h"
#include "Orbolib/eq/EQBandFills.h"
#include "Orbolib/eq/EQBandGraph.h"
#include "Orbolib/eq/EQBandGraphDotPane.h"
#include "Orbolib/eq/EQMasterGUI.h"

#include <gtest/gtest.h>

using namespace eqeditor;

namespace
{
juce::Colour channelColour (int bandChannel)
{
    // Band channel 0, which stands for all channels, takes default colour 4, and the others move
    // down by one: channel 1 takes colour 0 and channel 3 takes colour 2.
    return ChannelSwitches::getDefaultColour (bandChannel == 0 ? 4 : bandChannel - 1);
}

struct GraphFixture : public ::testing::Test, public EditorSetup
{
    // Builds a new graph at each call, so the image shows the scene as it is now and carries
    // nothing over from earlier paints.
    juce::Image paintCurves (int w = 200, int h = 100)
    {
        EQBandGraph graph (&own->getScene(), own);
        graph.setSize (w, h);
        return paintComponent (graph);
    }

    /** A layer inside a parent, composed from its buffer as the editor shows it. */
    struct LayerHolder
    {
        // The layer stays the caller's and is only borrowed as a child, so it has to be declared
        // before its holder.
        explicit LayerHolder (juce::Component& layer, int w = 200, int h = 100)
        {
            parent.setSize (w, h);
            parent.addAndMakeVisible (layer);
            layer.setBounds (parent.getLocalBounds());
        }
        juce::Image composed() { return snapshot (parent); }
        juce::Component parent;
    };

    // Only a's area is walked, and outside b juce::Image::getPixelAt returns transparent black.
    // Anything b has beyond a's size goes uncounted.
    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += isNear (a.getPixelAt (x, y), b.getPixelAt (x, y), 2) ? 0 : 1;
        return n;
    }

    /** Drawn pixels of the colour above (or below) the band of rows around mid height. */
    static int offMidPixels (const juce::Image& image, juce::Colour colour)
    {
        // At a height of 100 this leaves out rows 46 to 53: the upper part covers rows 0 to 45 and
        // the lower part starts at row 54. A flat curve at mid height falls into the gap and
        // counts as 0.
        const int h = image.getHeight(), w = image.getWidth();
        return countNear (image, colour, 24, {0, 0, w, h / 2 - 4}) +
               countNear (image, colour, 24, {0, h / 2 + 4, w, h - (h / 2 + 4)});
    }
};
} // namespace

TEST_F (GraphFixture, withoutBandsOneFlatLineAtMidHeightInTheAllColour)
{
    const auto image = paintCurves();
    const auto drawn = paintedBounds (image);
    EXPECT_GE (drawn.getWidth(), 199);
    // getBottom() is the row after the last one drawn, so the line has to lie within rows 47 to
    // 52.
    EXPECT_GE (drawn.getY(), 47);
    EXPECT_LE (drawn.getBottom(), 53);
    EXPECT_GT (countNear (image, channelColour (0)), 190);
}

TEST_F (GraphFixture, aStaticSingleChannelBandDrawsOnlyThatChannelOverTheAllCurve)
{
    band (*own, 1000, 0.6, 1);
    const auto image = paintCurves();

    EXPECT_GT (offMidPixels (image, channelColour (1)), 10) << "the left curve carries the boost";
    EXPECT_EQ (offMidPixels (image, channelColour (0)), 0) << "the all curve stays flat";
    // Channel 0 is left out because its flat curve is drawn even without a band of its own.
    for (int other : {2, 3, 4})
        EXPECT_EQ (countNear (image, channelColour (other), 12), 0) << other;
}

TEST_F (GraphFixture, aDynamicBandAddsADashedCurveUnderTheFlatSolidOne)
{
    band (*own, 1000, 0.6, 0, true);
    const auto image = paintCurves();

    // The solid all curve holds only static bands: flat. The dashed one carries the band.
    const int above = countNear (image, channelColour (0), 40, {0, 0, 200, 44});
    EXPECT_GT (above, 0);
    // Counts the columns in which the dashed curve shows above row 44, to be set against the
    // columns in which the band's response itself rises above that row. An unbroken line would
    // show in nearly all of the latter, so the gaps make this count the smaller one.
    int columnsAbove = 0;
    for (int x = 0; x < 200; ++x)
        columnsAbove += countNear (image, channelColour (0), 40, {x, 0, 1, 44}) > 0 ? 1 : 0;
    int bumpColumns = 0;
    EQBandGraph probe (&own->getScene(), own);
    // columnPosition turns a column into a place from 0 to 1, and the response y is a share of the
    // height measured from the top. Times 100 it is a row of the image, and less than 44 means
    // above row 44.
    for (int x = 0; x < 200; ++x)
        bumpColumns +=
            own->getScene().getBand (0)->getResponseY (EQBandGraph::columnPosition (x, 200), false) * 100 < 44
                ? 1
                : 0;
    EXPECT_LT (columnsAbove, bumpColumns) << "dashed: gaps along the bump";
}

TEST_F (GraphFixture, aSingleChannelWithOnlyDynamicBandsDrawsNoCurve)
{
    band (*own, 1000, 0.6, 3, true);
    const auto image = paintCurves();
    EXPECT_EQ (countNear (image, channelColour (3), 12), 0);
}

TEST_F (GraphFixture, curvesTakeTheInstanceColourOnceAnyReferenceIsSelectedOrShown)
{
    own->setColour (juce::Colour (0xff20a0a0));
    EQBandGraph graph (&own->getScene(), own);
    LayerHolder holder (graph);
    EXPECT_GT (countNear (holder.composed(), channelColour (0), 8), 190);

    // One buffered curve throughout: each selection change must redraw it.
    auto* ownReference = references().getOwnReference();
    struct Case
    {
        const char* what;
        juce::SelectedItemSet<ListItem*>& set;
    };
    // One set is selected at a time and cleared before the next, so each of the three has to bring
    // about the colour on its own.
    for (auto c : {Case{"list", references().getSelection()}, Case{"curve", references().getCurveSelection()},
                   Case{"analyser", references().getAnalyserSelection()}})
    {
        c.set.selectOnly (ownReference);
        pumpMessages (20);
        EXPECT_GT (countNear (holder.composed(), juce::Colour (0xff20a0a0), 8), 190) << c.what;
        c.set.deselectAll();
        pumpMessages (20);
        EXPECT_GT (countNear (holder.composed(), channelColour (0), 8), 190) << c.what << " off again";
    }
}

TEST_F (GraphFixture, theBufferedLayersShowTheirWholeDrawingAfterEachChange)
{
    // The curve and a static fill compose only what they drew: a band growing must not be cut.
    auto& b = band (*own, 1000, 0.1, 1);
    EQBandGraph graph (&own->getScene(), own);
    EQBandFill fill (&b, own);
    for (auto* layer : {static_cast<juce::Component*> (&graph), static_cast<juce::Component*> (&fill)})
    {
        LayerHolder holder (*layer);
        // The boost grows from 0.1 to 0.9 and then turns into a cut of the same size. The drawing
        // thus first outgrows its earlier area and then moves to the other side of the middle.
        for (double gain : {0.1, 0.9, -0.9})
        {
            b.getGain().setValue (gain);
            b.handleNotification();
            pumpMessages (20);
            const auto shown = holder.composed();
            // Serves as the reference for the composed image. Equal bounds show that nothing was
            // cut off, and no differing pixel shows that nothing was left over from the previous
            // gain.
            const auto drawn = paintComponent (*layer);
            EXPECT_EQ (paintedBounds (shown), paintedBounds (drawn)) << gain;
            EXPECT_EQ (differingPixels (shown, drawn), 0) << gain;
        }
    }
}

TEST_F (GraphFixture, aGraphOnePixelWideOrEmptyPaints)
{
    band (*own, 1000, 0.6, 0);
    band (*own, 300, -0.4, 0, true);
    for (auto size : {juce::Point<int> (1, 100), juce::Point<int> (1, 1), juce::Point<int> (0, 0)})
        EXPECT_NO_FATAL_FAILURE (paintCurves (size.x, size.y));
    // With one column there is no distance to divide by, and the position is 0. With four columns,
    // column 3 is the last and lies at 1.
    EXPECT_EQ (EQBandGraph::columnPosition (0, 1), 0.0);
    EXPECT_EQ (EQBandGraph::columnPosition (3, 4), 1.0);
}

TEST_F (GraphFixture, theEditorsDrawTheOwnCurveOnlyWhileNothingIsSelected)
{
    auto& other = add ("other");
    EQGraphicEditors editors (own);
    editors.setSize (300, 200);
    ASSERT_EQ (editors.getNumCurves(), 1);
    EXPECT_EQ (editors.getCurve (0)->getScene(), &own->getScene());

    auto* otherReference = references().getOrCreateReference (other);
    references().getSelection().selectOnly (otherReference);
    pumpMessages (20);
    EXPECT_EQ (editors.getNumCurves(), 0) << "a selected row with no curve selected shows none";

    // The two selections have separate effects. Selecting the row ended the display of the own
    // curve, and selecting the curve now names the scene to draw.
    references().getCurveSelection().addToSelection (otherReference);
    pumpMessages (20);
    ASSERT_EQ (editors.getNumCurves(), 1);
    EXPECT_EQ (editors.getCurve (0)->getScene(), &other.getScene());
}

//==============================================================================
TEST_F (GraphFixture, theAddAreasClassifyByTheirTable)
{
    EQAddAreaPane pane (&own->getScene(), own);
    pane.setSize (400, 300);

    struct Case
    {
        juce::Point<int> at;
        bool alt;
        int type;
    };
    // -1 means that the point lies in no area, and alt changes the type in the two lower corners,
    // from 5 to 8 and from 4 to 10. The last three rows test the edges at 400 x 300: x = 39 is
    // still in the left area and x = 40 is not, and in the middle y = 44 is still in the top area
    // and y = 45 is not.
    const Case cases[] = {{{10, 10}, false, 1},  {{10, 290}, false, 5},   {{10, 290}, true, 8},
                          {{200, 10}, false, 3}, {{200, 150}, false, -1}, {{200, 290}, false, 6},
                          {{390, 10}, false, 2}, {{390, 290}, false, 4},  {{390, 290}, true, 10},
                          {{39, 149}, false, 1}, {{40, 44}, false, 3},    {{40, 45}, false, -1}};
    for (const auto& c : cases)
        EXPECT_EQ (pane.classifyPoint (c.at, c.alt), c.type) << c.at.toString() << (c.alt ? " alt" : "");
}

TEST_F (GraphFixture, aDoubleClickAddsTheBandOfItsPlaceInAddBandAndSelectsIt)
{
    EQAddAreaPane pane (&own->getScene(), own);
    panel.addAndMakeVisible (pane);
    pane.setBounds (0, 0, 400, 300);

    struct Case
    {
        juce::Point<int> at;
        juce::ModifierKeys mods;
        int type;
        double gain;
    };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // The top row stands for a gain of 1 and the bottom for -1. Row 299 is one short of the height
    // of 300, and the tolerance of 0.01 below leaves room for that row's share of the range, 2 /
    // 300 or about 0.007. The middle lies in no area, and a click there adds a band of type 0.
    const Case cases[] = {{{10, 0}, left, 1, 1.0},
                          {{10, 299}, left | juce::ModifierKeys::altModifier, 8, -1.0},
                          {{200, 150}, left, 0, 0.0}};
    for (const auto& c : cases)
    {
        // The component under the point may be a child of the pane, so the event is expressed in
        // that component's coordinates although the pane's handler receives it.
        auto& area = *dynamic_cast<juce::Component*> (pane.getComponentAt (c.at));
        pane.mouseDoubleClick (eventOn (area, area.getLocalPoint (&pane, c.at), c.mods, 2));
        // The new band is expected at the end of the list.
        auto* added = own->getScene().getBand (own->getScene().getNumBands() - 1);
        ASSERT_NE (added, nullptr);
        EXPECT_EQ (added->getLimitedBandType(), c.type) << c.at.toString();
        EXPECT_NEAR (added->getGain().getValue(), c.gain, 0.01) << c.at.toString();
        // The frequency under the click, in the display's scale (the band's own range may differ).
        const double hz = own->getScene().positionToFrequency (c.at.x / 400.0);
        // Comparing the ratio with 1 makes the tolerance relative, so it is equally strict at low
        // and high frequencies.
        EXPECT_NEAR (added->getFrequency().getFrequency() / hz, 1.0, 1e-6) << c.at.toString();
        EXPECT_EQ (panel.history.getUndoDescription(), "add band");
        // The band selection the handles, rows and band editor show.
        auto& selection = own->getReferences().getBandReader().getSelection();
        EXPECT_TRUE (selection.isSelected (added));
        EXPECT_EQ (selection.getNumSelected(), 1);
    }

    const int before = own->getScene().getNumBands();
    // The place is the one where the last left click added a band, so only the button differs.
    pane.mouseDoubleClick (eventOn (pane, {200, 150}, juce::ModifierKeys::rightButtonModifier, 2));
    EXPECT_EQ (own->getScene().getNumBands(), before) << "left button only";
    panel.removeChildComponent (&pane);
}

//==============================================================================
TEST_F (GraphFixture, aFillsOpacityFollowsAudibilityTheSceneSwitchAndHighlight)
{
    auto& b = band (*own, 1000, 0.5);
    EQBandFill fill (&b, own);
    struct Case
    {
        bool muted, sceneOn, highlighted;
        float opacity;
    };
    // An audible band has 0.15 and an inaudible one 0.05, whether it is muted or its scene is off.
    // A highlight multiplies either by 1.5: 0.15 becomes 0.225 and 0.05 becomes 0.075.
    const Case cases[] = {{false, true, false, 0.15f},
                          {true, true, false, 0.05f},
                          {false, false, false, 0.05f},
                          {false, true, true, 0.225f},
                          {true, true, true, 0.075f}};
    for (const auto& c : cases)
    {
        b.setMuted (c.muted);
        // The parameter is 1 while the scene is on and 0 while it is off, which is the reverse of
        // what its getter's name suggests.
        own->getScene().getBypass().setValue (c.sceneOn ? 1.0 : 0.0);
        b.setHighlighted (c.highlighted);
        EXPECT_NEAR (fill.getOpacity(), c.opacity, 1e-6) << c.muted << c.sceneOn << c.highlighted;
    }
}

TEST_F (GraphFixture, aMidBandIsHatchedWithVerticalLinesAndAnAllBandIsPlain)
{
    for (int channel : {0, 3})
    {
        auto& b = band (*own, 1000, 1.0, channel);
        EQBandFill fill (&b, own);
        fill.setSize (400, 200);
        const auto image = paintComponent (fill);

        // A patch inside the boost just above the 0 dB line, around its peak.
        int peak = 0;
        // y grows downwards, so the column with the smallest response y is the top of the boost.
        for (int x = 1; x < 400; ++x)
            if (b.getResponseY (x / 399.0, false) < b.getResponseY (peak / 399.0, false))
                peak = x;
        // The patch covers rows 80 to 95, above the middle line at row 100. The two checks below
        // require the curve to be above row 80 at both ends of the patch; otherwise it would reach
        // outside the fill and the alphas would mean nothing.
        const juce::Rectangle<int> patch (peak - 10, 80, 20, 16);
        ASSERT_LT (200 * b.getResponseY ((peak - 10) / 399.0, false), 80.0);
        ASSERT_LT (200 * b.getResponseY ((peak + 10) / 399.0, false), 80.0);

        // Vertical lines: each column one alpha down the patch, the alphas differing across it.
        int lowest = 255, highest = 0;
        bool columnsUniform = true;
        for (int x = patch.getX(); x < patch.getRight(); ++x)
        {
            const int alpha = image.getPixelAt (x, patch.getY()).getAlpha();
            // Compares each pixel with the top one of its column. Slanted or horizontal lines
            // would make the alpha vary down a column.
            for (int y = patch.getY(); y < patch.getBottom(); ++y)
                columnsUniform &= std::abs (image.getPixelAt (x, y).getAlpha() - alpha) <= 2;
            lowest = juce::jmin (lowest, alpha);
            highest = juce::jmax (highest, alpha);
        }

        EXPECT_TRUE (columnsUniform) << channel;
        // The ground between the lines has to be filled as well, so even the weakest column must
        // have some alpha.
        EXPECT_GT (lowest, 0) << channel;
        if (channel == 3)
            EXPECT_GE (highest - lowest, 4) << "lines over the tile's ground";
        else
            EXPECT_LE (highest - lowest, 2) << "a plain area";
        b.setMuted (true);
    }
}

TEST_F (GraphFixture, aBandTurningDynamicRepaintsAtTheRefreshRateAndStopsWhenStatic)
{
    auto& b = band (*own, 1000, 0.5);
    EQBandFill fill (&b, own);
    EXPECT_FALSE (fill.isTimerRunning());

    // A ratio other than 0 is what turns this band dynamic, and setting it back to 0 below makes
    // it static again.
    b.getRatio().setValue (0.5);
    b.handleNotification();
    pumpMessages (20);
    ASSERT_TRUE (b.isDynamic());
    EXPECT_TRUE (fill.isTimerRunning());
    EXPECT_EQ (fill.getTimerInterval(), 50);

    b.getRatio().setValue (0.0);
    b.handleNotification();
    pumpMessages (20);
    EXPECT_FALSE (fill.isTimerRunning());

    auto& rate = own->getTaps().getSettings().getAnalyserSettings().getRefreshRateParameter();
    // The interval is 1000 / rate in whole milliseconds, with the rate held between 1 and 100. A
    // rate of 30 gives 33, 0 counts as 1 and gives 1000, and 500 counts as 100 and gives 10.
    for (auto [value, interval] :
         {std::pair<double, int> (1, 1000), {100, 10}, {0, 1000}, {500, 10}, {30, 33}})
    {
        rate.setValue (value);
        EXPECT_EQ (fill.getRefreshInterval(), interval) << value;
    }

    // A rate changed while dynamic reaches the running timer at its next tick.
    rate.setValue (20.0);
    b.getRatio().setValue (0.5);
    b.handleNotification();
    pumpMessages (20);
    ASSERT_EQ (fill.getTimerInterval(), 50);
    // The timer already runs at 50 ms, and changing the rate does not restart it. The longer pump
    // gives it time for a tick, at which it takes over the new interval of 1000 / 100 = 10.
    rate.setValue (100.0);
    pumpMessages (120);
    EXPECT_EQ (fill.getTimerInterval(), 10);
}

TEST_F (GraphFixture, aBandHiddenByTheViewSwitchesDrawsNoFill)
{
    auto& b = band (*own, 1000, 0.8, 1);
    EQBandFill fill (&b, own);
    fill.setSize (200, 100);
    // Shows that the fill does draw while its channel is visible, so that the empty image below
    // can be put down to the switch.
    ASSERT_FALSE (paintedBounds (paintComponent (fill)).isEmpty());

    own->getScene().getView().getLeft().setValue (0.0);
    pumpMessages (20);
    EXPECT_TRUE (paintedBounds (paintComponent (fill)).isEmpty());
}

TEST_F (GraphFixture, theFillsHoldTheListenBandFirstThenTheEditedBandsInListOrder)
{
    auto& first = band (*own, 200, 0.5);
    auto& second = band (*own, 2000, -0.5);
    EQBandFills fills (&references().getBandReader(), own);
    // The scene's listen band has a fill without being one of the listed bands, so there is one
    // fill more than there are bands: two bands give 3, and the third added below gives 4.
    ASSERT_EQ (fills.getNumFills(), 3);
    EXPECT_EQ (fills.getFill (0)->getBand(), &own->getScene().getListenBand());
    EXPECT_EQ (fills.getFill (1)->getBand(), &first);
    EXPECT_EQ (fills.getFill (2)->getBand(), &second);

    band (*own, 5000, 0.1);
    pumpMessages (20);
    EXPECT_EQ (fills.getNumFills(), 4);
}

TEST_F (GraphFixture, theGraphStackPaintsAfterItsInstanceIsDeleted)
{
    band (*own, 1000, 0.5);
    band (*own, 300, -0.4, 2, true);
    EQMasterGUI graph (own);
    panel.addAndMakeVisible (graph);
    graph.setBounds (0, 0, 400, 300);
    EXPECT_NO_FATAL_FAILURE (paintComponent (graph));

    instances.remove (*own);
    // The removal leaves this pointer without its object, so it is cleared before anything can use
    // it again.
    own = nullptr;
    pumpMessages (20);
    EXPECT_NO_FATAL_FAILURE (paintComponent (graph));
    // The handler is called directly, without a search for the component under the mouse, so it
    // does run although its scene is gone. The pane itself may be absent, hence the check.
    if (auto* pane = graph.getEditors()->getSelectionPane())
        pane->getAddArea().mouseDoubleClick (
            eventOn (pane->getAddArea(), {10, 10}, juce::ModifierKeys::leftButtonModifier, 2));
    panel.removeChildComponent (&graph);
}

TEST_F (GraphFixture, theStackFollowsTheContrastFramesAnEditedSelectionAndReleasesResetPeaks)
{
    auto& other = add ("other");
    other.setColour (juce::Colour (0xffff0000));
    EQMasterGUI graph (own);
    panel.addAndMakeVisible (graph);
    graph.setBounds (0, 0, 400, 300);

    own->getGridContrast().setValue (0.7);
    pumpMessages (20);
    EXPECT_DOUBLE_EQ (graph.getGrid()->getContrast(), 0.7);

    // A point near the left edge and half way down, where the frame will run. It is read before
    // the selection to have something to compare with.
    const auto plain = snapshot (graph).getPixelAt (3, 150);
    references().getSelection().selectOnly (references().getOrCreateReference (other));
    pumpMessages (20);
    const auto framed = snapshot (graph).getPixelAt (3, 150);
    // Red minus blue is compared with the same pixel before the selection, so the result does not
    // depend on the colours of the grid beneath.
    EXPECT_GT (framed.getRed() - framed.getBlue(), plain.getRed() - plain.getBlue()) << "a red frame";

    auto& settings = own->getTaps().getSettings().getAnalyserSettings();
    // Peak resets are counted, not flagged, so a release is recognised by the count being exactly
    // one higher than before.
    const int generation = settings.getPeakResetGeneration();
    auto& analysers = *graph.getAnalysers();
    analysers.mouseUp (eventOn (analysers, {10, 10}, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (settings.getPeakResetGeneration(), generation + 1);
    panel.removeChildComponent (&graph);
}
