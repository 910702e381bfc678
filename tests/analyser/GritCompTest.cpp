/*
 * Tests the frequency and level grid by painting it into images and finding the painted rows and
 * columns, and by sending mouse events to its info bar. The fixture writes a frequency list to
 * disk, then makes the pane, then the grid that draws from that pane. Tests alter the pane's top
 * frequency or destroy the pane to see how the grid reacts. Help bars are created by the grid but
 * owned by the test or its panel, so either one can be destroyed first.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/GritComp.h"

#include "TestDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace analyserViews;

namespace
{
/** A grid of 400 × 300 on a pane made after the frequency-list file holds the given values. */
struct GridFixture : ::testing::Test
{
    // The file has to be written before the pane is constructed, or the pane would not start from
    // these frequencies. A failed write ends only this helper, leaving pane and grid null.
    void makeGrid (std::initializer_list<float> frequencies)
    {
        juce::XmlElement list ("frequencys");
        for (auto f : frequencies)
            list.createNewChildElement ("frequency")->setAttribute ("freq", f);
        auto file = FreqPane::getFrequencyListFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (list.writeTo (file, {}));

        pane = std::make_unique<TestPane>();
        grid = std::make_unique<GritComp> (pane.get());
        grid->setBounds (0, 0, 400, 300);
        grid->setVisible (true);
        grid->setContrast (1.0);
    }

    // Members are destroyed in reverse order: the grid goes before the pane it points to, and the
    // folders outlast both.
    TestDataFolders folders;
    std::unique_ptr<TestPane> pane;
    std::unique_ptr<GritComp> grid;
};

/** x = W · log(r f / F) / log(r) for the pane's defaults on a 400-pixel grid. */
int expectedX (double f)
{
    // The scale runs from 10 Hz at x = 0 to 22050 Hz at x = 400, a ratio of 2205. For 1000 Hz the
    // inner value is 2205 · 1000 / 22050 = 100, and 400 · log(100) / log(2205) is about 239.3, cut
    // to 239.
    return (int)(400.0 * std::log (2205.0 * f / 22050.0) / std::log (2205.0));
}

void expectNear (const juce::Array<int>& found, std::initializer_list<int> expected)
{
    // The count is checked first, so the loop below cannot run past the found positions. One pixel
    // of tolerance covers the difference between cutting and rounding a position.
    ASSERT_EQ (found.size(), (int)expected.size()) << juce::String (found.size());
    int i = 0;
    for (auto e : expected)
        EXPECT_NEAR (found[i++], e, 1);
}
} // namespace

TEST_F (GridFixture, frequencyLinesLieAtTheirLogPositionsAndLevelLinesAtSixths)
{
    makeGrid ({100.0f, 1000.0f, 10000.0f});
    const auto image = paintComponent (*grid);

    expectNear (paintedColumns (image), {expectedX (100.0), expectedX (1000.0), expectedX (10000.0)});
    // Six lines divide 300 pixels into steps of 50, starting at the top edge; the bottom edge at
    // 300 gets no line.
    expectNear (paintedRows (image), {0, 50, 100, 150, 200, 250});
    EXPECT_TRUE (isNear (image.getPixelAt (expectedX (1000.0), 150), look().dimTextColour, 2))
        << "contrast 1 draws the light grey opaque";

    // Each frequency's label runs down from y = 5 in the 15 pixels left of its line.
    for (auto f : {100.0, 1000.0, 10000.0})
        EXPECT_FALSE (paintedBounds (image.getClippedImage ({expectedX (f) - 15, 5, 14, 40})).isEmpty()) << f;

    // The upper three level labels hang below their lines, the lower three sit above the next line.
    for (auto labelTop : {285, 235, 185, 100, 50, 0})
        EXPECT_FALSE (paintedBounds (image.getClippedImage ({5, labelTop + 1, 20, 13})).isEmpty())
            << labelTop;
    // The lower labels start 15 pixels above their line, the first at 200 - 15 = 185, while the
    // last upper label starts at 100. The strip from 120 to 145 therefore has to be empty.
    EXPECT_TRUE (paintedBounds (image.getClippedImage ({5, 120, 20, 25})).isEmpty())
        << "nothing between the labels";
}

TEST_F (GridFixture, onlyLevelLinesWhileTheTopFrequencyOrAnEntryIsNotAboveZero)
{
    // Only 100 has a logarithm, so with a valid top frequency just one of the three entries gives
    // a line. With the top at 0 or below no position can be worked out, but the six level lines do
    // not depend on it.
    makeGrid ({0.0f, -5.0f, 100.0f});

    struct Case
    {
        double top;
        int frequencyLines;
    };
    for (auto c : {Case{-0.5, 0}, Case{0.0, 0}, Case{22050.0, 1}})
    {
        pane->top = c.top;
        grid->repaint();
        const auto image = paintComponent (*grid);
        EXPECT_EQ (paintedColumns (image).size(), c.frequencyLines) << c.top;
        EXPECT_EQ (paintedRows (image).size(), 6) << c.top;
    }
}

TEST_F (GridFixture, contrastIsTheAlphaOfTheLines)
{
    makeGrid ({1000.0f});
    const int x = expectedX (1000.0);

    struct Case
    {
        double contrast;
        int alpha;
    };
    // Alpha is contrast times 255, so 0.2 gives 51. A contrast of 7 is held at 255 and must not
    // wrap round.
    for (auto c : {Case{0.0, 0}, Case{0.2, 51}, Case{1.0, 255}, Case{7.0, 255}})
    {
        grid->setContrast (c.contrast);
        const auto image = paintComponent (*grid);
        // Row 170 lies between the level lines at 150 and 200, so this pixel shows the frequency
        // line alone.
        EXPECT_NEAR (image.getPixelAt (x, 170).getAlpha(), c.alpha, 1) << c.contrast;
        if (c.contrast == 0.0)
            EXPECT_TRUE (paintedBounds (image).isEmpty()) << "the background stays untouched";
    }
}

TEST_F (GridFixture, anOpaqueGridFillsTheLightBaseColourUnderItsLines)
{
    makeGrid ({1000.0f});
    grid->setOpaque (true);
    const auto image = paintComponent (*grid);
    // The point (300, 170) is clear of the frequency line near x = 239 and of the level lines, so
    // it shows the bare background.
    EXPECT_TRUE (isNear (image.getPixelAt (300, 170), look().lightColour, 2));
}

TEST_F (GridFixture, theBufferedGridRedrawsOnThePanesChangeMessageOnly)
{
    makeGrid ({1000.0f});
    juce::Component holder;
    holder.setSize (400, 300);
    holder.addAndMakeVisible (*grid);

    pane->top = -0.5;
    grid->repaint();
    EXPECT_TRUE (paintedColumns (paintedWithinParent (*grid)).isEmpty());

    pane->top = 22050.0;
    EXPECT_TRUE (paintedColumns (paintedWithinParent (*grid)).isEmpty())
        << "the buffered image stays until told";

    // The message is delivered asynchronously, so the queue must run before the next painting can
    // show the new line.
    pane->sendChangeMessage();
    pumpMessages();
    EXPECT_EQ (paintedColumns (paintedWithinParent (*grid)).size(), 1);
}

TEST_F (GridFixture, theInfoBarShowsTheFrequencyUnderTheMouse)
{
    makeGrid ({1000.0f});
    // The caller owns the component that createHelpComponent returns, hence the unique_ptr around
    // it.
    std::unique_ptr<juce::Component> help (grid->createHelpComponent());
    auto* bar = dynamic_cast<GritComp::InfoBar*> (help.get());
    ASSERT_NE (bar, nullptr);

    struct Case
    {
        double top;
        int width;
        float x;
        juce::String text;
    };
    // Halfway across a logarithmic scale lies the geometric mean: 22050 · sqrt(2205) / 2205 is
    // about 469.6 Hz, not 11025. A top frequency below 0 or a width of 0 leaves nothing to
    // compute, and the text must be empty.
    const Case cases[] = {
        {22050.0, 400, 0.0f, "10hz"},
        {22050.0, 400, 400.0f, "22050hz"},
        {22050.0, 400, 200.0f, GritComp::frequencyText (22050.0 * std::sqrt (2205.0) / 2205.0)},
        {-0.5, 400, 200.0f, ""},
        {22050.0, 0, 200.0f, ""},
    };
    for (const auto& c : cases)
    {
        pane->top = c.top;
        grid->setSize (c.width, 300);
        // Puts in a leftover text first, so that the rows expecting an empty string prove that the
        // mouse move cleared it.
        bar->setText ("stale", juce::dontSendNotification);
        bar->mouseMove (makeMouseEvent (*grid, {c.x, 10.0f}));
        EXPECT_EQ (bar->getText(), c.text) << c.top << " " << c.width << " " << c.x;
    }
}

TEST_F (GridFixture, hoverHelpShowsTheInfoBarWhichFollowsMovesOverTheGrid)
{
    makeGrid ({1000.0f});

    /** A panel whose help renderer shows the help component as the editor's status bar would. */
    struct HelpPanel : public EditorPanel
    {
        int getHelpDelay() override { return 1; }
        void showHelp (HelpCompSource* source) override
        {
            // A null source means the help has ended, and resetting to null deletes the bar on
            // show. Otherwise the panel takes ownership of the new one.
            shown.reset (source != nullptr ? source->createHelpComponent() : nullptr);
            ++calls;
        }
        std::unique_ptr<juce::Component> shown;
        int calls = 0;
    };
    HelpPanel panel;
    panel.addAndMakeVisible (*grid);
    grid->setBounds (0, 0, 400, 300);

    {
        DesktopGesture gesture (panel);
        gesture.moveTo (*grid, {100, 40});
        ASSERT_TRUE (pumpUntil ([&] { return panel.shown != nullptr; }, 3000))
            << "the grid asked for its help";
        auto* bar = dynamic_cast<GritComp::InfoBar*> (panel.shown.get());
        ASSERT_NE (bar, nullptr);

        gesture.moveTo (*grid, {200, 40});
        EXPECT_EQ (bar->getText(), GritComp::frequencyText (grid->frequencyAt (200.0)));

        gesture.moveTo (panel, {450, 40}); // off the grid, outside the panel
    }
    EXPECT_EQ (panel.shown, nullptr) << "leaving the grid ends its help";

    // A new bar is made because leaving the grid deleted the first. The grid is then destroyed
    // before the bar, so the bar's destructor must not reach for it.
    panel.shown.reset (grid->createHelpComponent());
    grid.reset();
    panel.shown.reset(); // a bar outliving its grid leaves quietly
}

TEST (GritCompText, frequenciesReadAsAStreamWritesThem)
{
    EXPECT_EQ (GritComp::frequencyText (100.0), "100hz");
    EXPECT_EQ (GritComp::frequencyText (12000.0), "12000hz");
    // A stream writes six significant digits by default, so 1234.5678 is rounded to 1234.57 and a
    // million switches to exponent form.
    EXPECT_EQ (GritComp::frequencyText (1234.5678), "1234.57hz");
    EXPECT_EQ (GritComp::frequencyText (1.0e6), "1e+06hz");
}

TEST_F (GridFixture, aGoneOrMissingPaneLeavesTheGridBlank)
{
    makeGrid ({1000.0f});
    // The pane is destroyed while the grid that was built on its pointer lives on. Painting
    // afterwards must notice this and leave the image empty, as it does for a grid made with a
    // null pane.
    paintAndClickAfter (*grid, [this] { pane.reset(); });
    grid->repaint();
    EXPECT_TRUE (paintedBounds (paintComponent (*grid)).isEmpty());

    GritComp without (nullptr);
    without.setBounds (0, 0, 50, 50);
    EXPECT_TRUE (paintedBounds (paintComponent (without)).isEmpty());
}
