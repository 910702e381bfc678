/*
 * Drives the band handles of the graph with simulated mouse gestures and compares bands,
 * selection, undo history and pixels with what is expected. Most tests place bands by frequency
 * and gain, find their handles on the pane and send presses, drags or wheel steps through the
 * desktop or straight to a handle. The pane follows changes of bands and instances through
 * messages, so a test pumps them before it looks a handle up again. Menus are answered by hooks or
 * by applying a result number directly. Undo checks read the panel's one history, which the
 * gestures share.
 */
#include "EQBandHandlesTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eqhandles;

namespace
{
struct HandlesFixture : public ::testing::Test, public PaneSetup
{
    OrboHistory& history() { return panel.history; }

    struct Values
    {
        // Plain numbers copied out of the parameters, so a later change of the band leaves them as
        // they were.
        double frequency, gain;
    };
    static Values valuesOf (EQSceneBand& b) { return {b.getFrequency().getValue(), b.getGain().getValue()}; }

    /** The selection ring's pixels: the accent is the one blue colour here, the bands draw in the
        grey "all" colour. */
    static int accentPixels (const juce::Image& image)
    {
        // In a grey pixel red equals blue, so it fails the margin of 30, and the alpha limit drops
        // the faint edge pixels of the ring.
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 60 && p.getBlue() > p.getRed() + 30)
                    ++n;
        return n;
    }

    /** The edited bands are those of both instances. */
    void editBandsOf (EQScenes& other)
    {
        // The old choice is cleared first, so exactly these two references are selected. The pane
        // gets its handles for the other instance's bands while the messages are pumped; before
        // that handleOf may find none.
        auto& chosen = references().getSelection();
        chosen.deselectAll();
        chosen.addToSelection (references().getOrCreateReference (*own));
        chosen.addToSelection (references().getOrCreateReference (other));
        pumpMessages (20);
    }
};
} // namespace

//==============================================================================
TEST_F (HandlesFixture, handlesSitAtTheirBandsPointsAtTheScaledSize)
{
    struct Case
    {
        // Frequency and gain are the normalised parameter values: frequency runs from 0 to 1
        // across the width, and a gain of 1 lies at the top edge.
        double frequency, gain, dotScale;
        // The side is 30 pixels times the dot scale: 0.5 gives 15 and 2.0 gives 60.
        int side;
    };
    const Case cases[] = {
        {0.5, 0.0, 1.0, 30}, {0.1, 0.6, 1.0, 30}, {0.9, -0.4, 0.5, 15}, {0.25, 1.0, 2.0, 60}};

    for (const auto& c : cases)
    {
        own->getDotScale().setValue (c.dotScale);
        auto& b = bandAt (c.frequency, c.gain);
        pumpMessages (10);
        auto* h = handleOf (b);
        ASSERT_NE (h, nullptr);
        EXPECT_EQ (h->getWidth(), c.side);
        EXPECT_EQ (h->getHeight(), c.side);
        // G / 2R with G = gain x R: the gain's half below the middle.
        const auto centre = h->getBounds().getCentre();
        // The pane is 600 by 400 pixels. For the second case, frequency 0.1 gives x = 60 and gain
        // 0.6 gives y = (0.5 - 0.3) x 400 = 80. One pixel of tolerance covers the rounding to
        // whole bounds.
        EXPECT_NEAR (centre.x, 600.0 * c.frequency, 1.0) << c.frequency;
        EXPECT_NEAR (centre.y, (0.5 - c.gain / 2.0) * 400.0, 1.0) << c.gain;
    }
}

TEST_F (HandlesFixture, aCornerClickFallsThroughARoundHandleButNotASquareOneAndHiddenHandlesTakeNoClick)
{
    auto& round = bandAt (0.3, 0.0);
    auto& square = bandAt (0.7, 0.0);
    // Linear phase is what makes this handle square; the band is otherwise set up like the round
    // one.
    square.getLinearPhase().setValue (1.0);
    auto& hidden = bandAt (0.5, 0.5);
    hidden.getChannelParameter().setValue (1);
    // The band on channel 1 loses its handle from view once the left side is switched off; the
    // other two bands stay visible.
    own->getScene().getView().getLeft().setValue (0.0);
    pumpMessages (10);

    // In a 30 pixel handle the point (1, 1) lies about 19.8 pixels from the centre (15, 15),
    // outside the circle's radius of 15 but inside the square.
    EXPECT_FALSE (handleOf (round)->hitTest (1, 1));
    EXPECT_TRUE (handleOf (round)->hitTest (15, 15));
    EXPECT_TRUE (handleOf (square)->hitTest (1, 1));
    EXPECT_FALSE (handleOf (hidden)->isVisible());

    DesktopGesture g (panel);
    // The handle is invisible but still has bounds, so centreOf gives the very place where it
    // would have been hit.
    g.click (*pane, centreOf (hidden));
    EXPECT_FALSE (selection().isSelected (&hidden));
    // The round handle's corner: the click reaches the empty graph, not the band.
    g.click (*pane, handleOf (round)->getPosition() + juce::Point<int> (1, 1));
    EXPECT_FALSE (selection().isSelected (&round));
    g.click (*pane, handleOf (square)->getPosition() + juce::Point<int> (1, 1));
    EXPECT_TRUE (selection().isSelected (&square));
}

TEST_F (HandlesFixture, paintShowsSelectionInAccentDynamicsDashedAndInaudibleFaint)
{
    auto& b = bandAt (0.5, 0.0);
    auto* h = handleOf (b);
    // Taken while the band is static, audible and not selected; the later comparisons all go back
    // to this picture.
    const auto plain = snapshot (*h);
    EXPECT_EQ (accentPixels (plain), 0);

    select ({&b});
    // The same handle is painted again, so the new blue pixels can come from nothing but the
    // selection.
    EXPECT_GT (accentPixels (snapshot (*h)), 50);

    // A dynamic band is drawn as an outline: fewer coloured pixels than the filled static one.
    select ({});
    const auto colour = EQScenes::getDisplayColour (own, -1, own);
    const int filled = countNear (plain, colour, 30);
    b.getRatio().setValue (0.5);
    // The notification is delivered by hand, ahead of the pump, so that the snapshot below sees
    // the band in its dynamic state.
    b.handleNotification();
    pumpMessages (10);
    const int dashed = countNear (snapshot (*h), colour, 30);
    EXPECT_GT (filled, 0);
    EXPECT_LT (dashed, filled / 2);

    // Muted: the band's colour at alpha 0.3 over the dark base.
    b.getRatio().setValue (0.0);
    // The ratio is back at 0 here. Otherwise the thin dashed outline, and not the muting, could be
    // the reason for the missing pixels.
    b.handleNotification();
    b.setMuted (true);
    pumpMessages (10);
    const auto opaque = [&colour] (const juce::Image& image)
    {
        // Counts pixels that are both nearly opaque and close to the band's colour. Drawn at alpha
        // 0.3, that colour mixes with the dark base and no longer matches.
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 200 && isNear (p, colour, 30))
                    ++n;
        return n;
    };
    // Shows that the count finds something in the unmuted picture, without which the zero below
    // would prove nothing.
    EXPECT_GT (opaque (plain), 20);
    EXPECT_EQ (opaque (snapshot (*h)), 0);
}

//==============================================================================
TEST_F (HandlesFixture, aPlainClickSelectsOnlyItsBandAndChangesNothing)
{
    auto& a = bandAt (0.3, 0.2);
    auto& b = bandAt (0.6, -0.2);
    select ({&a});
    // Band b is the one clicked, and a press is also how a drag begins, so its values must be
    // compared exactly and not within a tolerance.
    const auto before = valuesOf (b);

    DesktopGesture g (panel);
    g.click (*pane, centreOf (b));
    pumpMessages (5);
    EXPECT_FALSE (selection().isSelected (&a));
    EXPECT_TRUE (selection().isSelected (&b));
    EXPECT_EQ (valuesOf (b).frequency, before.frequency);
    EXPECT_EQ (valuesOf (b).gain, before.gain);
    EXPECT_FALSE (history().canUndo());
    // An empty history is not enough: an action already performed in the open transaction would
    // show up here.
    EXPECT_EQ (history().getNumActionsInCurrentTransaction(), 0);

    // A press inside a multiple selection keeps it, also after the release.
    select ({&a, &b});
    // The press must not reduce the selection to the pressed band, or a drag of several bands
    // could not start on one of them.
    g.click (*pane, centreOf (a));
    EXPECT_TRUE (selection().isSelected (&a));
    EXPECT_TRUE (selection().isSelected (&b));
}

TEST_F (HandlesFixture, draggingOneOfThreeSelectedMovesAllByTheSameOffsetAndOneUndoRestoresThem)
{
    // The gains leave room for the drag: 40 pixels up add 0.2, so the highest goes from 0.3 to 0.5
    // and no band is stopped at a limit, which would break the equal offsets.
    EQSceneBand* bands[] = {&bandAt (0.2, 0.0), &bandAt (0.4, 0.3), &bandAt (0.6, -0.3)};
    auto* unselected = &bandAt (0.8, 0.0);
    select ({bands[0], bands[1], bands[2]});
    Values before[3];
    juce::Point<int> centres[3];
    for (int i = 0; i < 3; ++i)
    {
        before[i] = valuesOf (*bands[i]);
        centres[i] = centreOf (*bands[i]);
    }
    const auto untouched = valuesOf (*unselected);

    DesktopGesture g (panel);
    // The middle band is grabbed, so the bands before and after it in the list both have to
    // follow.
    g.press (*pane, centres[1]);
    g.dragBy (30, -40);
    g.release();
    pumpMessages (10);

    for (int i = 0; i < 3; ++i)
    {
        const auto moved = centreOf (*bands[i]);
        // Centres are whole pixels, rounded before and after the move, hence the tolerance of 2.
        EXPECT_NEAR (moved.x - centres[i].x, 30, 2) << i;
        EXPECT_NEAR (moved.y - centres[i].y, -40, 2) << i;
    }
    EXPECT_EQ (valuesOf (*unselected).frequency, untouched.frequency);
    EXPECT_EQ (history().getUndoDescription(), "drag band");

    history().undo();
    for (int i = 0; i < 3; ++i)
    {
        // Undo has to bring back the stored values themselves, not values worked out again from
        // pixels.
        EXPECT_DOUBLE_EQ (valuesOf (*bands[i]).frequency, before[i].frequency) << i;
        EXPECT_DOUBLE_EQ (valuesOf (*bands[i]).gain, before[i].gain) << i;
    }
    // The one undo covered all three bands; a transaction per band would leave two more here.
    EXPECT_FALSE (history().canUndo());
}

TEST_F (HandlesFixture, dragsPastTheEndsKeepTheFrequencyInsideAndAOneWideParentChangesNothing)
{
    auto& b = bandAt (0.5, 0.0);
    {
        DesktopGesture g (panel);
        g.press (*pane, centreOf (b));
        // The press is at x = 300. Moving by -1000 leads to -700, which is held at 0; the
        // following +3000 leads to 2300, held at 1.
        g.dragBy (-1000, 0);
        EXPECT_EQ (b.getFrequency().getValue(), 0.0);
        g.dragBy (3000, 0);
        EXPECT_EQ (b.getFrequency().getValue(), 1.0);
        g.release();
    }

    // One pane is a single pixel wide, the other has no height, so neither gives a usable scale
    // for turning pixels into frequency and gain.
    for (auto size : {juce::Point<int> (1, 400), juce::Point<int> (600, 0)})
    {
        pane->setSize (size.x, size.y);
        pumpMessages (5);
        const auto before = valuesOf (b);
        // The gesture goes straight to the handle, in the handle's own coordinates, so it does not
        // depend on hitting anything in the collapsed pane.
        HandlerGesture g (*handleOf (b));
        g.press ({15.0f, 15.0f});
        g.dragBy (7.0f, 9.0f);
        g.release();
        // Exact equality also rules out a value that is not a number, which equals nothing.
        EXPECT_EQ (valuesOf (b).frequency, before.frequency) << size.x;
        EXPECT_EQ (valuesOf (b).gain, before.gain) << size.x;
    }
}

TEST_F (HandlesFixture, theWheelStepsQByTheDirectionRulesAndARunIsOneTransaction)
{
    struct Case
    {
        bool invert, alt;
        float deltaY, deltaX;
        // The expected direction of the change in Q, not its size: 1 for up, -1 for down.
        int sign;
    };
    // Up raises, Alt and "invertQWheel" each turn it round; a horizontal-only step is down.
    const Case cases[] = {{false, false, 0.5f, 0.0f, 1},  {false, true, 0.5f, 0.0f, -1},
                          {true, true, 0.5f, 0.0f, 1},    {true, false, 0.5f, 0.0f, -1},
                          {false, false, 0.0f, 0.5f, -1}, {false, false, -0.5f, 0.0f, -1}};

    auto& b = bandAt (0.5, 0.0);
    for (const auto& c : cases)
    {
        own->getInvertQWheel().setValue (c.invert ? 1.0 : 0.0);
        // Each case starts from 0, so the sign of the value afterwards is the sign of that one
        // step. With invert and Alt both set, the two reversals cancel and 0.5 still raises Q.
        b.getWidthParameter().setValue (0.0);
        auto* h = handleOf (b);
        const auto mods = c.alt ? juce::ModifierKeys::altModifier : 0;
        juce::MouseWheelDetails details{};
        details.deltaX = c.deltaX;
        details.deltaY = c.deltaY;
        h->mouseWheelMove (eventOn (*h, {15, 15}, mods), details);
        const double q = b.getWidthParameter().getValue();
        EXPECT_EQ (q > 0.0 ? 1 : (q < 0.0 ? -1 : 0), c.sign) << c.invert << c.alt << c.deltaY;
    }

    // The cases above have left wheel steps in the history; without clearing, the check for a
    // single transaction could not hold.
    history().clearUndoHistory();
    own->getInvertQWheel().setValue (0.0);
    b.getWidthParameter().setValue (0.0);
    auto* h = handleOf (b);
    juce::MouseWheelDetails up{};
    up.deltaY = 0.5f;
    // The four steps follow one another without a pause, so they join one transaction and a single
    // undo returns to 0.
    for (int i = 0; i < 4; ++i)
        h->mouseWheelMove (eventOn (*h, {15, 15}, {}), up);
    EXPECT_GT (b.getWidthParameter().getValue(), 0.0);
    EXPECT_EQ (history().getUndoDescription(), "changeQ");
    history().undo();
    EXPECT_EQ (b.getWidthParameter().getValue(), 0.0);
    EXPECT_FALSE (history().canUndo());
}

TEST_F (HandlesFixture, aMiddleClickAuditionsWhileHeldAndTogglesMuteOrWithAltSolo)
{
    auto& b = bandAt (0.4, 0.3);
    auto& listen = own->getScene().getListenBand();
    DesktopGesture g (panel);

    // The press alone starts the audition: the listen band is unmuted and takes over the band's
    // frequency. Mute is toggled by the release, which is why b is checked for it after that.
    g.press (*pane, centreOf (b), juce::ModifierKeys::middleButtonModifier);
    EXPECT_FALSE (listen.isMuted());
    EXPECT_EQ (listen.getPopupState(), 1);
    EXPECT_EQ (listen.getFrequency().getValue(), b.getFrequency().getValue());
    g.release();
    EXPECT_TRUE (listen.isMuted());
    EXPECT_EQ (listen.getPopupState(), 0);
    EXPECT_TRUE (b.isMuted());
    EXPECT_FALSE (b.isSoloed());

    // With Alt the release toggles solo instead. The mute set by the first click must still be
    // there, so neither click may touch the other's state.
    g.click (*pane, centreOf (b), juce::ModifierKeys::middleButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_TRUE (b.isMuted());
    EXPECT_TRUE (b.isSoloed());
    // Mute, solo and the audition all stay out of the undo history.
    EXPECT_FALSE (history().canUndo());
}

TEST_F (HandlesFixture, withSeveralSelectedTheListenBandTakesTheValuesOfTheLastHandlePressed)
{
    EQSceneBand* bands[] = {&bandAt (0.2, 0.0), &bandAt (0.5, 0.3), &bandAt (0.8, -0.3)};
    // Gives the bands widths of 0.2, 0.4 and 0.6, so the listen band's values tell which band they
    // came from.
    for (int i = 0; i < 3; ++i)
        bands[i]->getWidthParameter().setValue (0.2 * (i + 1));
    select ({bands[0], bands[1], bands[2]});
    auto& listen = own->getScene().getListenBand();

    // The pressed handle first, then the others from the pane's last handle (the first band's)
    // to its first (the last band's).
    struct Case
    {
        // Both are indices into bands; source is the band whose press came last and so overwrote
        // the earlier values.
        int pressed, source;
    };
    // Pressing 0 runs 0, 1, 2 and ends at 2. Pressing 1 runs 1, 0, 2 and also ends at 2. Pressing
    // 2 runs 2, 0, 1 and ends at 1.
    const Case cases[] = {{0, 2}, {1, 2}, {2, 1}};
    for (const auto& c : cases)
    {
        DesktopGesture g (panel);
        g.press (*pane, centreOf (*bands[c.pressed]),
                 juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        // The listen band is one object shared by the scene's bands, so a single release has to
        // mute it again even after three presses.
        EXPECT_FALSE (listen.isMuted()) << c.pressed;
        EXPECT_EQ (listen.getFrequency().getValue(), bands[c.source]->getFrequency().getValue()) << c.pressed;
        EXPECT_EQ (listen.getWidthParameter().getValue(), bands[c.source]->getWidthParameter().getValue())
            << c.pressed;
        g.release();
        EXPECT_TRUE (listen.isMuted()) << c.pressed;
        EXPECT_EQ (listen.getPopupState(), 0) << c.pressed;
    }
}

TEST_F (HandlesFixture, anAuditionClickOnOneOfSeveralSelectedEndsTheAuditionOfEveryPressedBand)
{
    auto& other = add ("other");
    auto& mine = bandAt (0.3, 0.2);
    auto& theirs = bandAt (0.6, -0.2, &other);
    editBandsOf (other);
    // If the second instance's band had no handle, the press could not reach it and the test would
    // say nothing about it.
    ASSERT_NE (handleOf (theirs), nullptr);

    // The release of a click reaches only the clicked handle; the presses went to both.
    for (const bool legacy : {false, true})
    {
        // The mode is a setting of each instance, so it has to be switched in both for the two
        // bands to behave alike.
        for (auto* i : {own, &other})
            i->getMonitorLegacyMode().setValue (legacy ? 1.0 : 0.0);
        select ({&mine, &theirs});
        DesktopGesture g (panel);
        g.press (*pane, centreOf (mine), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        // In legacy mode the band itself is turned into type 3 while held; otherwise its
        // instance's listen band is unmuted. Checking the band that was not clicked shows that the
        // press was passed on.
        if (legacy)
            EXPECT_EQ ((int)theirs.getType().getValue(), 3);
        else
            EXPECT_FALSE (other.getScene().getListenBand().isMuted());
        g.release();

        // Type 0 is what both bands had before, so the release must also have restored the one it
        // did not reach directly.
        for (auto* b : {&mine, &theirs})
            EXPECT_EQ ((int)b->getType().getValue(), 0) << legacy;
        for (auto* i : {own, &other})
        {
            EXPECT_TRUE (i->getScene().getListenBand().isMuted()) << legacy << i->getName();
            EXPECT_EQ (i->getScene().getListenBand().getPopupState(), 0) << legacy << i->getName();
        }
    }
}

TEST_F (HandlesFixture, aDoubleClickRemovesOnlyItsBand)
{
    auto& a = bandAt (0.3, 0.0);
    auto& b = bandAt (0.6, 0.0);
    // Both bands are selected on purpose: the removal must follow the clicked handle and not the
    // selection.
    select ({&a, &b});
    DesktopGesture g (panel);
    g.doubleClick (*pane, centreOf (b));
    pumpMessages (10);
    EXPECT_EQ (own->getScene().size(), 1);
    EXPECT_EQ (own->getScene().getItem (0), &a);
    EXPECT_EQ (history().getUndoDescription(), "remove");
    // The double click also contains ordinary clicks; one undo is enough because these add no
    // transaction of their own.
    history().undo();
    EXPECT_EQ (own->getScene().size(), 2);
}

TEST_F (HandlesFixture, aBandAddedByADoubleClickIsTheOnlySelectedBandAndItsHandleShowsIt)
{
    auto& a = bandAt (0.2, 0.0);
    select ({&a});
    DesktopGesture g (panel);
    // The point lies in the empty graph: band a is at (120, 200), and its handle reaches 15 pixels
    // from there.
    g.doubleClick (*pane, {300, 200});
    pumpMessages (10);

    ASSERT_EQ (own->getScene().size(), 2);
    // A new band is appended, so index 1 is the added one and index 0 remains a.
    auto* added = dynamic_cast<EQSceneBand*> (own->getScene().getItem (1));
    ASSERT_NE (handleOf (*added), nullptr);
    EXPECT_EQ (selection().getNumSelected(), 1);
    EXPECT_TRUE (selection().isSelected (added));
    EXPECT_GT (accentPixels (snapshot (*handleOf (*added))), 50);
    // The old band's handle must have been repainted too; a selection changed without telling it
    // would leave the ring behind.
    EXPECT_EQ (accentPixels (snapshot (*handleOf (a))), 0);
}

TEST_F (HandlesFixture, bandsLeaveTheBandSelectionWhenRemovedOrWhenTheirInstanceCloses)
{
    auto& other = add ("other");
    auto& a = bandAt (0.2, 0.0);
    auto& b = bandAt (0.5, 0.0);
    auto& theirs = bandAt (0.7, 0.0, &other);
    editBandsOf (other);
    // Three ways out are covered in turn: b is removed, theirs goes with its instance, and a stays
    // as the control.
    select ({&a, &b, &theirs});

    DesktopGesture g (panel);
    g.doubleClick (*pane, centreOf (b));
    pumpMessages (10);
    EXPECT_FALSE (selection().isSelected (&b));
    // The scene reuses its removed bands: the next one added does not come selected.
    auto* reused = own->getScene().addBand (nullptr, 0, 1000.0, 0.0, false);
    // The pointer may be the same as &b. Had the selection kept it, the new band would appear
    // selected without having been chosen.
    pumpMessages (10);
    EXPECT_FALSE (selection().isSelected (reused));

    // Closing deletes the instance's bands; the selection keeps no pointer to them, which the
    // menu's "duplicate" of the selection would follow.
    instances.remove (other);
    pumpMessages (10);
    // The count comes first because it does not follow any of the pointers; the deleted band
    // itself must not be touched here.
    EXPECT_EQ (selection().getNumSelected(), 1);
    EXPECT_TRUE (selection().isSelected (&a));
    const int before = own->getScene().size();
    juce::PopupMenu menu;
    handleOf (a)->buildBandMenu (menu);
    // Result 2 duplicates what is selected. That is a alone, so the scene grows by exactly one.
    handleOf (a)->applyBandMenu (2);
    EXPECT_EQ (own->getScene().size(), before + 1);
}

TEST_F (HandlesFixture, bandsNoLongerEditedLeaveTheBandSelection)
{
    auto& other = add ("other");
    auto& mine = bandAt (0.2, 0.0);
    auto& theirs = bandAt (0.7, 0.0, &other);
    editBandsOf (other);
    select ({&mine, &theirs});

    // Their list is followed no more: a state loaded there would delete the bands under the selection.
    references().getSelection().selectOnly (references().getOrCreateReference (*own));
    // Narrowing the edited instances to the own one takes effect through messages, so the band
    // selection is read after them.
    pumpMessages (20);
    EXPECT_TRUE (selection().isSelected (&mine));
    EXPECT_FALSE (selection().isSelected (&theirs));
}

TEST_F (HandlesFixture, theLegacyAuditionKeepsItsHandleThroughSceneGainChangesAndTheReleaseRestores)
{
    own->getMonitorLegacyMode().setValue (1.0);
    auto& b = bandAt (0.5, 0.2);
    // Type 1 and Q 0.4 are set so that the restored state differs from the type 3 shown during the
    // audition and can be recognised.
    b.getType().setValue (1);
    b.getWidthParameter().setValue (0.4);
    auto& sceneGain = own->getScene().getGain();
    const double gainBefore = sceneGain.getValue();
    auto* handle = handleOf (b);

    DesktopGesture g (panel);
    g.press (*pane, centreOf (b), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    EXPECT_EQ ((int)b.getType().getValue(), 3);
    // In this mode the vertical drag moves the scene's gain, which the audition borrows until the
    // release.
    g.dragBy (0, -30);
    own->getScene().sendChangeMessage(); // as any scene message would
    pumpMessages (10);
    EXPECT_NE (sceneGain.getValue(), gainBefore);
    // The same handle object has to survive: it receives the rest of the drag and the release, and
    // the release is what restores the band.
    ASSERT_EQ (handleOf (b), handle) << "the scene's messages keep the handle";
    juce::MouseWheelDetails up{};
    up.deltaY = 0.5f;
    // A wheel step during the audition changes Q for its duration; the release returns it to 0.4
    // along with type and scene gain.
    handle->mouseWheelMove (eventOn (*handle, {15, 15}, {}), up);
    EXPECT_NE (b.getWidthParameter().getValue(), 0.4);
    g.release();

    EXPECT_EQ ((int)b.getType().getValue(), 1);
    EXPECT_EQ (sceneGain.getValue(), gainBefore);
    EXPECT_NEAR (b.getWidthParameter().getValue(), 0.4, 1e-9);
}

//==============================================================================
TEST_F (HandlesFixture, theBandMenuListsItsEntriesAndEachResultIsOneUndoableStep)
{
    auto& other = add ("other");
    auto& a = bandAt (0.3, 0.2);
    auto& b = bandAt (0.6, -0.4);
    select ({&a, &b});
    auto* h = handleOf (a);

    juce::PopupMenu menu;
    h->buildBandMenu (menu);
    // Result numbers are grouped: 1 to 4 are actions, from 101 types, from 151 the phase kinds,
    // from 201 channels. Copy and move targets lie at 1000 and 2000 plus the registry index.
    for (int id : {1, 2, 3, 4, 101, 111, 151, 152, 201, 205})
        EXPECT_TRUE (menuEntryWithId (menu, id).hasIcon) << id;
    // Entry 4 is ticked while the band is audible; choosing it mutes the selected bands.
    EXPECT_TRUE (menuEntryWithId (menu, 4).ticked);
    EXPECT_TRUE (menuEntryWithId (menu, 101).ticked);
    EXPECT_TRUE (menuEntryWithId (menu, 151).ticked);
    EXPECT_TRUE (menuEntryWithId (menu, 201).ticked);
    // The number is the menu's own and not the type's: 110 sets type 6, as the rows below show.
    EXPECT_EQ (menuEntryWithId (menu, 110).text, "notch");

    auto* registry = EQInstanceList::getInstance();
    const int ownIndex = registry->indexOf (own), otherIndex = registry->indexOf (&other);
    const auto ownMove = menuEntryWithId (menu, 2000 + ownIndex);
    EXPECT_TRUE (ownMove.ticked);
    // Moving a band to where it already is makes no sense as an action, so that entry is ticked
    // but disabled. Copying within the own instance stays possible.
    EXPECT_FALSE (ownMove.enabled);
    EXPECT_TRUE (menuEntryWithId (menu, 2000 + otherIndex).enabled);
    EXPECT_TRUE (menuEntryWithId (menu, 1000 + ownIndex).enabled);
    EXPECT_EQ (menuEntryWithId (menu, 1000 + otherIndex).text, "other");

    struct Row
    {
        int result;
        const char* transaction; // null: none
        // Tells, after the messages are pumped, whether the result took effect.
        std::function<bool()> changed;
    };
    auto& scene = own->getScene();
    // The rows can stand in any order because the loop brings both scenes back to the same start
    // after each. The channel row shows the offset: 204 is three after 201 and gives index 3.
    const Row rows[] = {
        {1, "remove", [&] { return scene.size() == 0; }},
        {2, "duplicate", [&] { return scene.size() == 4; }},
        {3, "mirror band(s)",
         [&] { return a.getGain().getValue() == -0.2 && b.getGain().getValue() == 0.4; }},
        {110, "change type",
         [&] { return (int)a.getType().getValue() == 6 && (int)b.getType().getValue() == 6; }},
        {152, "change kind", [&] { return a.isLinearPhase() && b.isLinearPhase(); }},
        {204, "change channel", [&] { return a.getChannelIndex() == 3 && b.getChannelIndex() == 3; }},
        {1000 + otherIndex, "copy band", [&] { return other.getScene().size() == 2 && scene.size() == 2; }},
        {2000 + otherIndex, "move band", [&] { return other.getScene().size() == 2 && scene.size() == 0; }},
        {4, nullptr, [&] { return a.isMuted() && b.isMuted(); }},
        {0, nullptr, [&] { return false; }},
    };

    for (const auto& row : rows)
    {
        // With an empty history, the undo below can take back this row's step and nothing from an
        // earlier row.
        history().clearUndoHistory();
        juce::PopupMenu m;
        // The menu is built anew for each row, because copy and move act on the instances listed
        // when it was built.
        h->buildBandMenu (m);
        h->applyBandMenu (row.result);
        pumpMessages (5);
        // Result 0 means the menu was dismissed. Its test function returns false and is not asked;
        // what counts is that nothing can be undone.
        if (row.result != 0)
            EXPECT_TRUE (row.changed()) << row.result;
        if (row.transaction == nullptr)
        {
            EXPECT_FALSE (history().canUndo()) << row.result;
            // Muting cannot be undone through the history, so it is reset by hand before the next
            // row.
            a.setMuted (false);
            b.setMuted (false);
            continue;
        }
        EXPECT_EQ (history().getUndoDescription(), row.transaction) << row.result;
        history().undo();
        pumpMessages (5);
        // The same start is checked after each undo, whichever value the row changed, so side
        // effects on the other values are found as well.
        EXPECT_EQ (scene.size(), 2) << row.result;
        EXPECT_EQ (other.getScene().size(), 0) << row.result;
        EXPECT_NEAR (a.getGain().getValue(), 0.2, 1e-9) << row.result;
        EXPECT_EQ ((int)a.getType().getValue(), 0) << row.result;
        EXPECT_FALSE (b.isLinearPhase()) << row.result;
        EXPECT_EQ (b.getChannelIndex(), 0) << row.result;
        // Removing or moving bands takes them out of the selection and deletes their handles. Undo
        // brings the bands back, but the selection must be made again and the old handle pointer
        // replaced.
        select ({&a, &b});
        h = handleOf (a);
        ASSERT_NE (h, nullptr);
    }
}

TEST_F (HandlesFixture, aMenuWhoseViewWentWhileItWasOpenChangesNothing)
{
    auto& a = bandAt (0.3, 0.2);
    select ({&a});
    using Hook = std::function<int (juce::PopupMenu&)>;
    // The modal loop may rebuild the graph: the pane goes, and its handles with it.
    struct Case
    {
        // The handle's menu and the pane's menu have separate hooks; the pointer picks the one
        // this case replaces.
        Hook* slot;
        int answer; // "mirror", "notch"
        bool onHandle;
    };
    const Case cases[] = {{&EQBandGUIGraphic::menuHook, 3, true}, {&EQBandGraphDotPane::menuHook, 10, false}};
    for (const auto& c : cases)
    {
        // The case before has deleted the pane, so each one needs its own.
        makePane (own);
        const auto at = c.onHandle ? centreOf (a) : juce::Point<int> (450, 100);
        // The comma expression deletes the pane, and with it the component whose click handler is
        // still running, and then returns a valid answer. The code after the menu must notice this
        // before it uses any member.
        ScopedHookAnswer<Hook> hook (*c.slot, [&] (juce::PopupMenu&) { return pane.reset(), c.answer; });
        DesktopGesture g (panel);
        g.click (*pane, at, juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (pane, nullptr);
        // Acting on the mirror answer would have given -0.2, and the notch answer would have made
        // a second band.
        EXPECT_EQ (a.getGain().getValue(), 0.2) << c.answer;
        EXPECT_EQ (own->getScene().size(), 1) << c.answer;
        EXPECT_FALSE (history().canUndo()) << c.answer;
    }
}

TEST_F (HandlesFixture, aDoubleClicksTypeMenuMayTakeThePaneAlongAndTheBandIsStillAdded)
{
    auto& scene = own->getScene();
    // Here the answer is to be carried out, unlike in the menus of the pane: the scene opens this
    // menu itself and does not depend on the pane that passed on the click.
    scene.showTypeMenu = [&] (juce::PopupMenu&) { return pane.reset(), 1; };
    {
        DesktopGesture g (panel);
        // Ctrl held: addBand asks for the type.
        g.doubleClick (*pane, {300, 200}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    }
    // Clears the lambda, which refers to this test's fixture state through its captures, before
    // the results are read.
    scene.showTypeMenu = nullptr;
    EXPECT_EQ (pane, nullptr);
    EXPECT_EQ (scene.size(), 1);
    EXPECT_EQ (history().getUndoDescription(), "add band");
}

TEST_F (HandlesFixture, copyToActsOnTheListedInstanceOpensNoTypeMenuAndAGoneOneReceivesNothing)
{
    auto& other = add ("other");
    auto& third = add ("third");
    auto& a = bandAt (0.3, 0.2);
    select ({&a});
    auto* registry = EQInstanceList::getInstance();
    const int otherIndex = registry->indexOf (&other), thirdIndex = registry->indexOf (&third);

    int typeMenus = 0;
    third.getScene().showTypeMenu = [&] (juce::PopupMenu&) { return ++typeMenus, 0; };
    // Ctrl counts as held until the end of the test, the state in which addBand would ask for a
    // type. That makes the count of type menus meaningful.
    HeldModifiers::Override ctrl ({false, true, false, false});

    juce::PopupMenu menu;
    handleOf (a)->buildBandMenu (menu);
    // The menu was built while both instances existed. The entry numbers keep their meaning from
    // then, even though the registry has closed the gap.
    instances.remove (other);
    ASSERT_NE (registry->indexOf (&third), thirdIndex) << "the registry shifted";

    handleOf (a)->applyBandMenu (1000 + otherIndex);
    EXPECT_FALSE (history().canUndo()) << "a gone instance receives nothing";
    // If third had index 2 when listed, it now has another one. Looking up 2 in the present
    // registry would miss it, so the entry must be resolved through the list stored with the menu.
    handleOf (a)->applyBandMenu (1000 + thirdIndex);
    ASSERT_EQ (third.getScene().size(), 1);
    EXPECT_EQ (typeMenus, 0);
    auto* copy = dynamic_cast<EQSceneBand*> (third.getScene().getItem (0));
    EXPECT_EQ (copy->getFrequency().getValue(), a.getFrequency().getValue());
    EXPECT_EQ (copy->getGain().getValue(), 0.2);
    third.getScene().showTypeMenu = nullptr;
}

TEST_F (HandlesFixture, aBandRemovedMidDragEndsItsGestureAndAudition)
{
    auto& a = bandAt (0.3, 0.2);
    // A second band that takes no part in the gesture, so that its handle can be counted
    // afterwards.
    auto& b = bandAt (0.6, 0.2);
    auto& listen = own->getScene().getListenBand();
    {
        DesktopGesture g (panel);
        g.press (*pane, centreOf (a),
                 juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        g.dragBy (10, 10);
        EXPECT_FALSE (listen.isMuted());
        // The band goes while the button is still down, so its handle gets no release. Its
        // deletion has to end the audition instead.
        a.removeToTrash (nullptr);
        pumpMessages (10);
        EXPECT_EQ (handleOf (a), nullptr);
        EXPECT_TRUE (listen.isMuted()) << "the deleted handle ended the audition";
        EXPECT_EQ (listen.getPopupState(), 0);
        // The mouse goes on moving and is released with the handle gone; nothing may reach the
        // deleted component.
        g.dragBy (10, 10);
        g.release();
    }
    EXPECT_EQ (pane->getHandles().size(), 1);
    EXPECT_EQ (own->getScene().size(), 1);
    (void)b;
}

//==============================================================================
TEST_F (HandlesFixture, theLassoSelectsByHandleCentresWithTheModifierRules)
{
    auto& a = bandAt (0.2, 0.0);
    auto& b = bandAt (0.4, 0.0);
    auto& c = bandAt (0.8, 0.0);
    auto& hidden = bandAt (0.6, 0.0);
    // Channel 1 with the left side off hides the handle, yet its centre remains at (360, 200) for
    // the lasso.
    hidden.getChannelParameter().setValue (1);
    own->getScene().getView().getLeft().setValue (0.0);
    pumpMessages (10);

    // The centres lie at y = 200 and at x = 120, 240, 480 and, hidden, 360. The first area spans x
    // from 80 to 280 and holds a and b, the second ends at 160 and holds a, the third spans 300 to
    // 400.
    const juce::Rectangle<int> aAndB (80, 150, 200, 100), onlyA (80, 150, 80, 100),
        withHidden (300, 150, 100, 100);
    struct Case
    {
        const char* name;
        std::vector<EQSceneBand*> before;
        juce::ModifierKeys keys;
        juce::Rectangle<int> area;
        std::vector<EQSceneBand*> after;
        // Where the lasso shrinks to before the release; empty means it is released at its full
        // size.
        juce::Rectangle<int> backTo;
    };
    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier;
    // In the toggle cases a was selected and is covered, so it goes; b is covered and comes in; c
    // lies outside and keeps its state.
    const Case cases[] = {
        {"plain", {&c}, {}, aAndB, {&a, &b}, {}},
        {"shift keeps", {&c}, shift, onlyA, {&a, &c}, {}},
        {"ctrl toggles", {&a, &c}, ctrl, aAndB, {&b, &c}, {}},
        {"alt toggles", {&a, &c}, alt, aAndB, {&b, &c}, {}},
        {"dragged back out", {}, {}, aAndB, {&a}, onlyA},
        {"hidden included", {}, {}, withHidden, {&hidden}, {}},
    };

    for (const auto& k : cases)
    {
        // The lasso cases must not inherit the selection left by the one before.
        selection().deselectAll();
        for (auto* s : k.before)
            selection().addToSelection (s);
        DesktopGesture g (panel);
        g.press (*pane, k.area.getTopLeft(), k.keys.withFlags (juce::ModifierKeys::leftButtonModifier));
        g.dragTo (*pane, k.area.getBottomRight());
        // Pulling the corner back from x = 280 to 160 uncovers b again, which must then leave the
        // selection although it was already caught.
        if (!k.backTo.isEmpty())
            g.dragTo (*pane, k.backTo.getBottomRight());
        g.release();
        // The number together with the membership checks below proves the selection to be exactly
        // the expected set.
        EXPECT_EQ (selection().getNumSelected(), (int)k.after.size()) << k.name;
        for (auto* s : k.after)
            EXPECT_TRUE (selection().isSelected (s)) << k.name;
    }
}

TEST_F (HandlesFixture, aClickOnTheEmptyGraphClearsTheSelectionAndResetsPeaksButALassoDragDoesNeither)
{
    auto& a = bandAt (0.2, 0.5);
    auto& settings = own->getTaps().getSettings().getAnalyserSettings();
    select ({&a});
    // The generation is a counter that grows with each reset, so comparing two readings tells
    // whether one happened in between.
    const int generation = settings.getPeakResetGeneration();

    DesktopGesture g (panel);
    // Shift keeps the existing selection through the lasso, whose area from (400, 300) to (440,
    // 340) is far from the band at (120, 100).
    g.press (*pane, {400, 300}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    g.dragBy (40, 40);
    g.release();
    EXPECT_TRUE (selection().isSelected (&a));
    EXPECT_EQ (settings.getPeakResetGeneration(), generation);

    g.click (*pane, {400, 300});
    EXPECT_FALSE (selection().isSelected (&a));
    // The same point as the press before, now without a drag: the movement is what separates a
    // lasso from a click that resets.
    EXPECT_GT (settings.getPeakResetGeneration(), generation);
}

TEST_F (HandlesFixture, aRightClickOffersTheTypesAndAddsTheChosenOneInOneUndoableStep)
{
    auto& a = bandAt (0.2, 0.0);
    // Leaves a finished step in the history. If adding a band did not open its own transaction,
    // the undo further down would take this gain change back as well.
    beginTransactionOn (history(), "earlier");
    a.getGain().setValue (0.1, &history());

    int entries = 0;
    // Captured by reference, so the same hook can give another answer for the second click.
    int answer = 10; // "notch"
    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> hook (EQBandGraphDotPane::menuHook,
                                                                  [&] (juce::PopupMenu& menu)
                                                                  {
                                                                      entries =
                                                                          (int)menuEntries (menu).size();
                                                                      return answer;
                                                                  });

    DesktopGesture g (panel);
    g.click (*pane, {300, 100}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (entries, 11);
    ASSERT_EQ (own->getScene().size(), 2);
    auto* added = dynamic_cast<EQSceneBand*> (own->getScene().getItem (1));
    // The menu's answer 10 stands for type 6; the two numberings differ.
    EXPECT_EQ ((int)added->getType().getValue(), 6);
    // The click's position sets the values: x = 300 of 600 gives frequency 0.5, and y = 100 of 400
    // is a quarter from the top, which gives gain 0.5.
    EXPECT_NEAR (added->getFrequency().getValue(), 0.5, 0.002);
    EXPECT_NEAR (added->getGain().getValue(), (0.5 - 0.25) * 2.0, 1e-6);
    EXPECT_EQ (history().getUndoDescription(), "add band");

    history().undo();
    EXPECT_EQ (own->getScene().size(), 1);
    EXPECT_EQ (a.getGain().getValue(), 0.1) << "the earlier transaction stays";
    EXPECT_EQ (history().getUndoDescription(), "earlier");

    // An answer of 0 is a dismissed menu and must add nothing.
    answer = 0;
    g.click (*pane, {300, 100}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (own->getScene().size(), 1);
}

TEST_F (HandlesFixture, thePaneAndItsHandlesPaintAndTakeClicksAfterTheirInstanceIsDeleted)
{
    auto& other = add ("other");
    bandAt (0.4, 0.2, &other);
    // The pane is made for the other instance, so deleting that one takes away what the pane
    // itself shows and not just some of the bands.
    makePane (&other);
    ASSERT_EQ (pane->getHandles().size(), 1);
    // Kept across the deletion and used again below, so the pane must not drop its handles when
    // the instance goes.
    auto* handle = pane->getHandles()[0];
    paintAndClickAfter (*pane, [&] { instances.remove (other); });
    snapshot (*handle);
    HandlerGesture (*handle).click ({15.0f, 15.0f});
    pumpMessages (10);
}

TEST_F (HandlesFixture, handlesLeftOrDeletedBringNoPopupWindowBack)
{
    // A handle may go late, after the popup window was deleted at shut-down.
    auto& a = bandAt (0.3, 0.0);
    CompPopup::deleteInstance();
    {
        DesktopGesture g (panel);
        // Enters the handle and leaves it for the lower left corner; the exit is a moment when a
        // handle might turn to the popup window.
        g.moveTo (*pane, centreOf (a));
        g.moveTo (*pane, {5, 395});
    }
    // Deletes the handles too, so their destructors run with no popup window present.
    pane.reset();
    // Asks without creating, since getInstance would make the very window whose absence is being
    // checked.
    EXPECT_EQ (CompPopup::getInstanceWithoutCreating(), nullptr);
}

TEST_F (HandlesFixture, hoverHighlightsTheBandAndShowsItsValuePopupOnlyWhenAsked)
{
    auto& a = bandAt (0.3, 0.0);
    auto& b = bandAt (0.6, 0.0);
    {
        DesktopGesture g (panel);
        g.moveTo (*pane, centreOf (a));
        EXPECT_TRUE (a.isHighlighted());
        // Called with two null pointers, showFor is used here to ask for the current popup; null
        // means that none has been made.
        EXPECT_EQ (EQPopup::showFor (nullptr, nullptr), nullptr) << "\"showPopUps\" is off";
        g.moveTo (*pane, {5, 395});
        EXPECT_FALSE (a.isHighlighted());

        own->getShowPopUps().setValue (1.0);
        g.moveTo (*pane, centreOf (b));
        auto* popup = EQPopup::showFor (nullptr, nullptr);
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getBand(), &b);
        // Held as a pointer to watch the window fade out of use; the popup inside it is checked
        // separately above.
        auto* window = CompPopup::getInstance();
        g.moveTo (*pane, {5, 395});
        // Hidden a second after the exit, not at once.
        pumpMessages (300);
        EXPECT_TRUE (window->isVisible());
        // Waits for the condition for up to five seconds and not for a fixed time, so a slow
        // machine does not fail the test.
        EXPECT_TRUE (pumpUntil ([window] { return !window->isVisible(); }, 5000));

        g.moveTo (*pane, centreOf (b));
        ASSERT_TRUE (window->isVisible());
        // Starts the delay once more. The band is then removed while the window is still due to be
        // hidden, so the handle goes with its popup pending.
        g.moveTo (*pane, {5, 395});
    }
    // The handle of the shown band goes: its popup goes with it.
    b.removeToTrash (nullptr);
    pumpMessages (10);
    EXPECT_EQ (handleOf (b), nullptr);
    // The handle was the one to clear the highlight, so its deletion must not leave the band
    // highlighted.
    EXPECT_FALSE (b.isHighlighted());
    CompPopup::closeAfter (0);
}
