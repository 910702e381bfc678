/*
 * Renders the ruler into images and compares the columns of white pixels with the line positions
 * expected from beats and width. The menu tests replace the ruler's menu hook by a fixed answer,
 * so clicks run through the normal handler without a window popping up. Expected positions follow
 * one rule: pixels per beat are width divided by beats, and each further level splits that
 * distance by four for as long as it stays above ten pixels.
 */
#include "TimeLineViewFixtures.h"

#include "Orbolib/audiodata/TimeRulerGUI.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace timeLineViews;

namespace
{
// The columns of one row where the ruler drew white, outside the level-one labels.
std::set<int> whiteColumns (const juce::Image& image, int y, int labelEvery)
{
    std::set<int> columns;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Leaves out columns 2 to 21 after each level-one line, where the label text is white as
        // well; with 100 that is 2 to 21, 102 to 121 and so on. A value of 0 skips nothing, and
        // testing it first also avoids a division by zero.
        const bool inLabel = labelEvery > 0 && x % labelEvery >= 2 && x % labelEvery < 22;
        if (! inLabel && isWhite (image.getPixelAt (x, y)))
            columns.insert (x);
    }
    return columns;
}

// The end is exclusive: a step of 100 below 400 gives 0, 100, 200 and 300. The step must be
// positive or the loop would not end.
std::set<int> multiplesOf (int step, int below)
{
    std::set<int> s;
    for (int x = 0; x < below; x += step)
        s.insert (x);
    return s;
}

// Answers the menu with a fixed id while counting how often it was asked and keeping the entries
// it was shown. The lambda holds a pointer to this object, so the object must not be moved while
// the hook is set.
struct ScopedMenuAnswer
{
    explicit ScopedMenuAnswer (int id)
        : answer (TimeRulerGUI::menuHook, [this, id] (juce::PopupMenu& menu) {
            ++shown;
            lastMenu = menuEntries (menu);
            return id;
        })
    {
    }

    ScopedHookAnswer<std::function<int (juce::PopupMenu&)>> answer;
    int shown = 0;
    std::vector<MenuEntry> lastMenu;
};
} // namespace

TEST (TimeRulerGUITest, levelsOfFourTimesAsManyLinesWhileTheyStayTenPixelsApart)
{
    // 400 pixels / 4 beats = 100 per beat; the second level is 25 apart, and a third would be
    // 6.25, below the limit.
    Beats beats (4.0);
    beats.getTempo().setBpm (120.0);
    TimeRulerGUI ruler (&beats);
    ruler.setSize (400, 30);
    const auto image = snapshot (ruler);

    // Level one from the top with a label each 100 pixels, level two from half height, no level three.
    EXPECT_EQ (whiteColumns (image, 8, 100), multiplesOf (100, 400));
    // The rows lie on both sides of half height, 15: row 13 still has the first level alone, row
    // 16 has both.
    EXPECT_EQ (whiteColumns (image, 13, 100), multiplesOf (100, 400));
    EXPECT_EQ (whiteColumns (image, 16, 100), multiplesOf (25, 400));
    // The labels do not reach the bottom row, so no columns are left out there.
    EXPECT_EQ (whiteColumns (image, 29, 0), multiplesOf (25, 400));
    EXPECT_GT (countWhite (image, {102, 1, 20, 24}), 0) << "a label beside the line";
}

// 50 beats on 400 pixels leave 8 per beat. 40 beats leave exactly 10 and still draw nothing, so
// the distance has to be greater than ten, not equal to it. Zero, negative and non-finite lengths
// and a width of 0 draw nothing either.
TEST (TimeRulerGUITest, lengthsWithoutRoomOrAboveZeroDrawNothing)
{
    struct Case
    {
        double beats;
        int width;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    for (const auto& c : {Case{50.0, 400}, Case{40.0, 400}, Case{0.0, 400}, Case{-4.0, 400}, Case{-1.0e30, 400},
                          Case{nan, 400}, Case{inf, 400}, Case{4.0, 0}, Case{1.0e-30, 400}})
    {
        SCOPED_TRACE (juce::String (c.beats) + " beats on " + juce::String (c.width));
        Beats beats (c.beats);
        TimeRulerGUI ruler (&beats);
        ruler.setSize (c.width, 30);

        // A tiny length makes an enormous count of lines: it may draw, but must return.
        const auto image = paintComponent (ruler);
        // The tiny length is exempt from the check on the image; for it the test is that painting
        // comes to an end.
        if (c.beats != 1.0e-30)
            EXPECT_EQ (paintedBounds (image), juce::Rectangle<int>());
    }
}

TEST (TimeRulerGUITest, theMenuShowsAndTogglesSnapping)
{
    Beats beats (4.0);
    TimeRulerGUI ruler (&beats);
    ruler.setSize (400, 30);
    ScopedMenuAnswer menu (TimeRulerGUI::snapId);

    for (const bool snapping : {true, false})
    {
        // Set explicitly in each round, so the tick and the toggle are tested from both states.
        beats.setSnapping (snapping);
        HandlerGesture (ruler).click ({50.0f, 10.0f});
        ASSERT_EQ (menu.lastMenu.size(), 1u);
        EXPECT_EQ (menu.lastMenu[0].text, "snap");
        EXPECT_EQ (menu.lastMenu[0].ticked, snapping);
        EXPECT_EQ (beats.isSnapping(), ! snapping);
    }

    HandlerGesture (ruler).click ({50.0f, 10.0f}, juce::ModifierKeys::rightButtonModifier);
    // Still the two from the loop: the right click did not reach the hook.
    EXPECT_EQ (menu.shown, 2) << "only the left button opens it";

    // Answers 0 from here on, as a menu closed without a choice does. Snapping is on after the
    // second round of the loop and has to stay on.
    ScopedMenuAnswer dismissed (0);
    HandlerGesture (ruler).click ({50.0f, 10.0f});
    EXPECT_EQ (beats.isSnapping(), true) << "dismissing changes nothing";
}

TEST (TimeRulerGUITest, repaintsOnTheSequencesChangeMessages)
{
    Beats beats (4.0);
    TimeRulerGUI ruler (&beats);
    ruler.setSize (400, 30);
    ruler.setVisible (true);
    const auto before = snapshot (ruler);

    beats.length = 10.0;
    // Changing the length field alone tells nobody; the message is what makes the ruler draw
    // again, and it needs the message loop to run before it arrives.
    beats.sendChangeMessage();
    pumpMessages (50);
    // 400 / 10 = 40 pixels per beat. The next level would be exactly 10 apart, which is not
    // enough, so just one level remains.
    EXPECT_EQ (whiteColumns (snapshot (ruler), 29, 0), multiplesOf (40, 400)) << "the cached image was renewed";
    EXPECT_EQ (whiteColumns (before, 29, 0), multiplesOf (25, 400));
}

TEST (TimeRulerGUITest, aDeletedSequenceLeavesARulerThatDrawsAndDoesNothing)
{
    auto beats = std::make_unique<Beats> (4.0);
    TimeRulerGUI ruler (beats.get());
    ruler.setSize (400, 30);
    ScopedMenuAnswer menu (TimeRulerGUI::snapId);

    // The sequence is deleted while the ruler still refers to it; painting and clicking afterwards
    // must cope with that.
    paintAndClickAfter (ruler, [&] { beats.reset(); });
    // Calls the handler directly, since the click no longer opens a menu that could lead to it.
    ruler.menuItemChosen (TimeRulerGUI::snapId);
    EXPECT_EQ (menu.shown, 0);
    EXPECT_EQ (paintedBounds (paintComponent (ruler)), juce::Rectangle<int>());
}
