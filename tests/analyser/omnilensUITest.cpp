/*
 * Checks the layout and painting of the view of one tap and of the view of a pair: where names,
 * setup, reference columns, grid and graphs lie, when a background picture shows and when
 * frequency lines appear. The fixture holds two pairs, because a tap needs another analyser of its
 * group before its reference column can grow. Changes to the model reach an open view as messages,
 * so they are pumped between a change and its check. The last test deletes the model under living
 * views.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/omnilensIO.h"
#include "Orbolib/analyser/omnilensUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace analyserViews;

namespace
{
juce::File imageFixture (const char* name)
{
    // The image reader's own seeds: a small picture and a header claiming 100 000 pixels a side.
    return juce::File (ORBO_TEST_DATA_DIR)
        .getSiblingFile ("fuzz")
        .getChildFile ("seeds/ImageHeader")
        .getChildFile (name);
}

/** Two instances, so each tap's group holds another analyser to reference. */
struct TapViews : ::testing::Test
{
    /** Gives the tap a reference to the other instance's tap of the same name. */
    static void referenceOther (omnilens& tap, omnilens& other)
    {
        // The reference is not there yet, so toggling adds it. The pump then delivers the change
        // to any open view, which lays itself out again.
        tap.getReferences().toggleReference (&other.getAnalyser(), nullptr);
        pumpMessages();
    }

    omnilensIO first, second;
};

/** A column 96 wide: four rows of the look's row height. */
constexpr int column = 96;
} // namespace

TEST_F (TapViews, theTapViewPutsNameSetupAndColumnAlongTheTopAndTheGridBelow)
{
    omnilensUI view (first.getPost());
    view.setSize (600, 300);

    EXPECT_EQ (omnilensUI::getColumnWidth(), column);
    // The column ends at the right edge, 600 - 96 = 504, and is one row of 24 high. Setup fills
    // what the name and the column leave over: 600 - 2 * 96 = 408.
    EXPECT_EQ (view.getReferencesGUI().getBounds(), juce::Rectangle<int> (504, 0, column, 24));
    EXPECT_EQ (view.getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, column, 24));
    EXPECT_EQ (view.getSetup().getBounds(), juce::Rectangle<int> (column, 0, 408, 24));
    EXPECT_EQ (view.getNameLabel().getText(), first.getSettings().getNameObject().getName());

    // Picture, grid and graph share one rectangle so that their coordinates agree. A column of a
    // single row stays within the top strip, so they get the full width.
    const juce::Rectangle<int> full (0, 24, 600, 276);
    for (auto* c : {(juce::Component*)&view.getGrid(), (juce::Component*)&view.getBackground(),
                    (juce::Component*)&view.getGraph()})
        EXPECT_EQ (c->getBounds(), full);
    EXPECT_EQ (view.getChildComponent (0), &view.getBackground()) << "the picture lies at the back";
    EXPECT_EQ (view.getGrid().getPane(), first.getPost().getSettings());
    // getComponentAt() finds nothing in an invisible component. The graph covers the same area and
    // must let the mouse through.
    view.setVisible (true);
    EXPECT_EQ (view.getComponentAt (300, 150), &view.getGrid()) << "the mouse reaches the grid's hover help";

    referenceOther (first.getPost(), second.getPost());
    // With a second analyser the column is three rows high, 3 * 24 = 72, and reaches below the top
    // strip, so the grid gives up 96 pixels of its width.
    EXPECT_EQ (view.getReferencesGUI().getBounds(), juce::Rectangle<int> (504, 0, column, 72));
    EXPECT_EQ (view.getGrid().getBounds(), juce::Rectangle<int> (0, 24, 504, 276))
        << "the column is kept free";
    EXPECT_EQ (view.getGraph().getBounds(), view.getGrid().getBounds());
    EXPECT_TRUE (childrenOutsideParent (view).isEmpty());

    first.getSettings().getNameObject().setName ("kick bus");
    pumpMessages();
    EXPECT_EQ (view.getNameLabel().getText(), "kick bus");
}

TEST_F (TapViews, thePairsGridLiesBetweenTheColumnsThatAreKeptFree)
{
    // Each column that reaches below the top strip takes 96 pixels from its side of the grid: both
    // together leave 600 - 192 = 408, starting at x = 96.
    struct Case
    {
        bool preTwo, postTwo;
        int gridX, gridWidth;
    };
    for (auto c : {Case{false, false, 0, 600}, Case{true, false, column, 504}, Case{false, true, 0, 504},
                   Case{true, true, column, 408}})
    {
        // New instances for each row, so a reference toggled in one row does not carry over to the
        // next.
        omnilensIO a, b;
        if (c.preTwo)
            referenceOther (a.getPre(), b.getPre());
        if (c.postTwo)
            referenceOther (a.getPost(), b.getPost());

        // The references exist before the view does, so it has to pick them up when it is built,
        // without a change message to tell it.
        omnilensIOUI view (a);
        view.setSize (600, 300);
        pumpMessages();

        const auto& pre = view.getPreReferencesGUI();
        const auto& post = view.getReferencesGUI();
        EXPECT_EQ (pre.getBounds(), juce::Rectangle<int> (0, 0, column, c.preTwo ? 72 : 24));
        EXPECT_EQ (post.getBounds(), juce::Rectangle<int> (504, 0, column, c.postTwo ? 72 : 24));
        // The same in all four rows: both columns take their 96 pixels of the top strip whatever
        // their height.
        EXPECT_EQ (view.getSetup().getBounds(), juce::Rectangle<int> (column, 0, 408, 24));

        const juce::Rectangle<int> grid (c.gridX, 24, c.gridWidth, 276);
        EXPECT_EQ (view.getGrid().getBounds(), grid) << c.preTwo << c.postTwo;
        EXPECT_EQ (view.getPreGraph().getBounds(), grid);
        EXPECT_EQ (view.getGraph().getBounds(), grid);
        EXPECT_EQ (view.getBackground().getBounds(), grid);
        EXPECT_FALSE (view.getGrid().getBounds().intersects (pre.getBounds()));
        EXPECT_FALSE (view.getGrid().getBounds().intersects (post.getBounds()));
        EXPECT_FALSE (view.getSetup().getBounds().intersects (pre.getBounds()));
        EXPECT_FALSE (view.getSetup().getBounds().intersects (post.getBounds()));
        EXPECT_TRUE (childrenOutsideParent (view).isEmpty());
    }
}

TEST_F (TapViews, aStoredBackgroundPictureShowsUnlessItsHeaderClaimsTooMuch)
{
    struct Case
    {
        const char* file;
        bool shows;
    };
    for (auto c : {Case{"small.png", true}, Case{"claims-100000.png", false}})
    {
        // A missing file would let the second row pass for the wrong reason, since no picture is
        // expected there.
        ASSERT_TRUE (imageFixture (c.file).existsAsFile()) << c.file;
        juce::XmlElement element ("postomnilens");
        // The tap's own state is written first and the picture's path alone is replaced, so
        // loading it back alters nothing else.
        first.getPost().writeXml (&element, XmlFlags::fullState);
        element.setAttribute ("bgimage", imageFixture (c.file).getFullPathName());

        omnilensUI view (first.getPost());
        view.setSize (300, 200);
        first.getPost().readXml (&element, XmlFlags::fullState, nullptr);
        pumpMessages();

        EXPECT_EQ (view.getBackground().getImage().isValid(), c.shows) << c.file;
        if (!c.shows)
        {
            const auto image = paintComponent (view.getBackground());
            // No tolerance and the full pixel count: one differing pixel fails.
            EXPECT_EQ (countPixelsNear (image, look().darkColour, image.getBounds(), 0),
                       image.getWidth() * image.getHeight())
                << "only the dark face";
        }
        // Both rows use the fixture's tap, so the picture is taken away again before the next one.
        first.getPost().getBackgroundFile().setFile ({});
    }
}

TEST_F (TapViews, theGridDrawsFrequencyLinesOnceTheRateArrives)
{
    omnilensIOUI view (first);
    view.setSize (600, 300);
    auto& grid = view.getGrid();
    // The lines are searched for by their colour, so they are painted at contrast 1.
    grid.setContrast (1.0);
    const auto line = look().dimTextColour;

    const auto before = paintedWithinParent (grid);
    EXPECT_TRUE (paintedColumns (before, line).isEmpty()) << "no rate: no frequency line, no NaN";
    // The horizontal lines do not depend on the rate and are there from the start.
    EXPECT_EQ (paintedRows (before, line).size(), 6);

    first.setSampleRate (44100.0);
    pumpMessages();
    int expected = 0;
    // Counts the frequencies that fall on the axis, from 22050 / 2205 = 10 Hz up to but not
    // including 22050 Hz. The count equals the number of painted columns as long as no two lines
    // share a pixel.
    for (auto f : first.getSettings().getAnalyserSettings().getFrequencies())
        expected += f >= 22050.0f / 2205.0f && f < 22050.0f ? 1 : 0;
    EXPECT_GT (expected, 0);
    EXPECT_EQ (paintedColumns (paintedWithinParent (grid), line).size(), expected)
        << "the rate's message redrew the buffered grid";
}

TEST_F (TapViews, viewsOutlivingTheirTapsPaintAndIgnoreClicks)
{
    auto pair = std::make_unique<omnilensIO>();
    omnilensIOUI pairView (*pair);
    omnilensUI tapView (pair->getPre());
    pairView.setSize (600, 300);
    tapView.setSize (600, 300);

    paintAndClickAfter (pairView, [&] { pair.reset(); });
    // Nothing is left to delete: the step before took the pre tap along with its pair.
    paintAndClickAfter (tapView, [] {});
    EXPECT_EQ (pairView.getPair(), nullptr);
    EXPECT_EQ (tapView.getTap(), nullptr);
    // Resizing runs the layout without a model, and the pump lets pending messages and timers run
    // in that state too.
    pairView.setSize (500, 200);
    tapView.setSize (500, 200);
    pumpMessages (60);
}
