/*
 * Builds columns or lines of rows in a SimpleStrecher, attaches them to a component that holds an
 * XML state element, and compares the pixel bounds, the bars between rows and the saved records.
 * Restoring tests write a "state" element with "row" children before attaching the strecher,
 * because joining the holder is what makes it read them. Saving tests drag a bar or hide a row and
 * then look up the same elements with rowRecord. The expected positions follow from the row sizes
 * plus 6 px for each bar.
 */
#include "GestureHelpers.h"
#include "PaintHelpers.h"
#include "TestHelpers.h"

#include "Orbolib/gui/SimpleStrecher.h"
#include "Orbolib/gui/UIStateSource.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// The editor window's part in this: it keeps the UI-state element.
class StateHolder : public juce::Component, public UIStateSource
{
public:
    // Gives the same element for every name and index, and the holder keeps ownership of it.
    juce::XmlElement* getUIState (const juce::String&, int) override { return &uiState; }
    juce::XmlElement uiState{"uistate"};
};

// The bare pointer goes straight into addRow, and the tests never delete it themselves.
juce::Component* namedRow (const juce::String& id = {})
{
    auto* c = new juce::Component();
    c->setComponentID (id);
    return c;
}

// Looks up in two steps, the strecher's record by ID and then the row by index. It creates
// nothing, and a null result means that either of them was not saved.
juce::XmlElement* rowRecord (StateHolder& holder, const juce::String& strecherId, int index)
{
    if (auto* record = holder.uiState.getChildByAttribute ("id", strecherId))
        return record->getChildByAttribute ("index", juce::String (index));
    return nullptr;
}

// Three rows: 40 px fixed-range, 50 px stretchable, the rest filling.
std::unique_ptr<SimpleStrecher> threeRows (bool vertical, bool fit, const juce::String& id = "rows")
{
    auto s = std::make_unique<SimpleStrecher> (vertical, fit);
    s->setComponentID (id);
    s->addRow (namedRow(), false, false, 20, 200, 40);
    s->addRow (namedRow ("middle"), false, true, 20, 200, 50);
    // The fit flag decides the last row: in a fitted column it is an ordinary row of 30 px,
    // otherwise it is the filling row, and its size of -1.0 is no pixel count.
    s->addRow (namedRow(), !fit, false, 20, 400, fit ? 30 : -1.0);
    return s;
}
} // namespace

TEST (StretchableRows, laidOutAtZeroSizeTheLayoutIsBuiltAtTheNextResize)
{
    StateHolder holder;
    auto rows = threeRows (true, false);
    holder.addAndMakeVisible (*rows);

    EXPECT_EQ (rows->getNumBars(), 0) << "nothing to lay out at 0 x 0";

    rows->setSize (200, 300);
    ASSERT_EQ (rows->getNumBars(), 2);
    // Each edge adds up from the top: 40, then 6 for the bar gives 46, then 50 gives 96, then 6
    // gives 102, which leaves 300 - 102 = 198 for the filling row.
    EXPECT_EQ (rows->getRow (0)->component->getBounds(), juce::Rectangle<int> (0, 0, 200, 40));
    EXPECT_EQ (rows->getBar (0)->getBounds(), juce::Rectangle<int> (0, 40, 200, 6));
    EXPECT_EQ (rows->getRow (1)->component->getBounds(), juce::Rectangle<int> (0, 46, 200, 50));
    EXPECT_EQ (rows->getRow (2)->component->getBounds(), juce::Rectangle<int> (0, 102, 200, 198))
        << "the filling row takes the rest";
}

TEST (StretchableRows, sideBySideRowsGetVerticalBars)
{
    StateHolder holder;
    auto rows = threeRows (false, false);
    holder.addAndMakeVisible (*rows);
    rows->setSize (300, 80);

    ASSERT_EQ (rows->getNumBars(), 2);
    // The same sums now run along x: the second row starts at 40 + 6 = 46 and the bar after it at
    // 46 + 50 = 96, while the height is the full 80.
    EXPECT_EQ (rows->getRow (1)->component->getBounds(), juce::Rectangle<int> (46, 0, 50, 80));
    EXPECT_EQ (rows->getBar (1)->getBounds(), juce::Rectangle<int> (96, 0, 6, 80));
}

// Bars dragged with the mouse on the desktop: a bar beside a fixed row does not move.
TEST (StretchableRows, aBarBesideAFixedRowIsDisabledAndTheOthersMoveRowsAndSaveThem)
{
    struct Case
    {
        const char* name;
        double firstMin, firstMax;
        bool enabled;
        int firstHeightAfter;
    };
    // Equal minimum and maximum make the first row fixed, which disables its bar. Otherwise the
    // drag of 20 px takes the row from 40 to 60, well inside its range of 20 to 200.
    const Case cases[] = {
        {"stretchable", 20, 200, true, 60},
        {"fixed first row", 40, 40, false, 40},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StateHolder holder;
        holder.setBounds (80, 80, 200, 300);
        holder.addToDesktop (0);
        holder.setVisible (true);

        auto rows = std::make_unique<SimpleStrecher> (true, false);
        rows->setComponentID ("rows");
        rows->addRow (namedRow(), false, false, c.firstMin, c.firstMax, 40);
        rows->addRow (namedRow(), true, false, 20, 400, -1.0);
        holder.addAndMakeVisible (*rows);
        rows->setBounds (holder.getLocalBounds());
        ASSERT_EQ (rows->getNumBars(), 1);
        EXPECT_EQ (rows->getBar (0)->isEnabled(), c.enabled);

        {
            DesktopGesture gesture (holder);
            // The bar covers y 40 to 45 below the first row, so y 43 presses on it in both cases.
            gesture.press (*rows, {100, 43});
            gesture.dragBy (0, 20);
            gesture.release();
        }
        EXPECT_EQ (rows->getRow (0)->component->getHeight(), c.firstHeightAfter);
        ASSERT_NE (rowRecord (holder, "rows", 0), nullptr);
        // The record exists in the fixed case too and holds the unchanged 40.
        EXPECT_EQ (rowRecord (holder, "rows", 0)->getDoubleAttribute ("size"), (double)c.firstHeightAfter);

        // Reopened, the saved size comes back.
        rows.reset();
        SimpleStrecher reopened (true, false);
        reopened.setComponentID ("rows");
        reopened.setSize (200, 300);
        // Starts at 40 again, so in the stretchable case a height of 60 can come only from the
        // record.
        reopened.addRow (namedRow(), false, false, 20, 200, 40);
        reopened.addRow (namedRow(), true, false, 20, 400, -1.0);
        holder.addAndMakeVisible (reopened);
        EXPECT_EQ (reopened.getRow (0)->component->getHeight(), c.firstHeightAfter);
        holder.removeFromDesktop();
    }
}

TEST (StretchableRows, aFillingRowIgnoresASavedSize)
{
    StateHolder holder;
    auto* record = holder.uiState.createNewChildElement ("state");
    record->setAttribute ("id", "rows");
    auto* saved = record->createNewChildElement ("row");
    saved->setAttribute ("index", 2);
    // A size of 25 lies within the filling row's range of 20 to 400, so it is ignored because the
    // row fills and not because of its value.
    saved->setAttribute ("size", 25.0);

    auto rows = threeRows (true, false);
    rows->setSize (200, 300);
    holder.addAndMakeVisible (*rows);

    EXPECT_EQ (rows->getRow (2)->component->getHeight(), 198);
}

TEST (StretchableRows, hidingARowOfAFittedColumnTakesAwayTheRowAndItsBar)
{
    StateHolder holder;
    auto rows = threeRows (true, true);
    // The height of 10 is only a start; a fitted column replaces it with the sum of its rows and
    // bars, 132.
    rows->setSize (200, 10);
    holder.addAndMakeVisible (*rows);
    EXPECT_EQ (rows->getHeight(), 40 + 6 + 50 + 6 + 30);

    auto& middle = *rows->getRow (1)->component;
    // The layout and the records are checked with no messages pumped in between, so both must be
    // updated within this call.
    middle.setVisible (false);
    EXPECT_EQ (rows->getHeight(), 132 - (6 + 50));
    EXPECT_EQ (rows->getRow (2)->component->getY(), 46);
    ASSERT_NE (rowRecord (holder, "rows", 1), nullptr);
    // The default of -1 keeps a missing attribute apart from a stored 0.
    EXPECT_EQ (rowRecord (holder, "rows", 1)->getIntAttribute ("visible", -1), 0);
    auto* own = holder.uiState.getChildByAttribute ("id", "middle");
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->getIntAttribute ("visible", -1), 0) << "the row's own record too";

    middle.setVisible (true);
    EXPECT_EQ (rows->getHeight(), 132);
    EXPECT_EQ (rowRecord (holder, "rows", 1)->getIntAttribute ("visible", -1), 1);
}

TEST (StretchableRows, aRowSizedAsAProportionCountsByItsPixels)
{
    // A fitted column in a 400 px parent, the middle row a quarter of it: 100 px. A restored
    // proportion (sizes from -1 to 0 are taken) is laid out the same way.
    struct Case
    {
        const char* name;
        bool fit;
        int expectedMiddle;
        int expectedLast;
    };
    const Case cases[] = {
        {"fitted column", true, 100, 30},
        {"filling column", false, 100, 400 - 40 - 6 - 100 - 6},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StateHolder holder;
        holder.setSize (200, 400);
        auto rows = std::make_unique<SimpleStrecher> (true, c.fit);
        rows->addRow (namedRow(), false, false, 20, 200, 40);
        // A negative size is a share of the height: 0.25 of 400 gives 100. In the fitted case the
        // 400 is the parent's height, since the column itself ends up at 182.
        rows->addRow (namedRow(), false, false, 20, 200, -0.25);
        rows->addRow (namedRow(), !c.fit, false, 20, 400, c.fit ? 30 : -1.0);
        rows->setSize (200, 400);
        holder.addAndMakeVisible (*rows);

        EXPECT_EQ (rows->getRow (1)->component->getHeight(), c.expectedMiddle);
        EXPECT_EQ (rows->getRow (2)->component->getHeight(), c.expectedLast);
        if (c.fit)
            EXPECT_EQ (rows->getHeight(), 40 + 6 + 100 + 6 + 30) << "the column holds its rows";
        // Leaves no gap and no overhang at the end: both edges are at 182 in the fitted case and
        // at 400 in the filling one.
        EXPECT_EQ (rows->getRow (2)->component->getBottom(), rows->getHeight());
    }
}

TEST (StretchableRows, aColumnShorterThanItsFixedRowsLeavesTheFillingRowItsMinimum)
{
    // 40 + 6 + 50 + 6 leave nothing of 100 px for the filling row (at least 20).
    StateHolder holder;
    auto rows = threeRows (true, false);
    rows->setSize (200, 100);
    holder.addAndMakeVisible (*rows);

    // The two bars take 12 of the 100 px and this row its minimum of 20, so 68 px remain for two
    // rows that asked for 90. How they share the loss is left open; each must keep at least 20.
    EXPECT_EQ (rows->getRow (2)->component->getHeight(), 20);
    EXPECT_EQ (rows->getRow (2)->component->getBottom(), 100);
    EXPECT_GE (rows->getRow (0)->component->getHeight(), 20);
    EXPECT_GE (rows->getRow (1)->component->getHeight(), 20);
}

TEST (StretchableRows, aRestoredHiddenRowStaysHiddenAndTheOtherSizesSurvive)
{
    // The hidden row's entry comes first: applying it must not save over the entry after it.
    StateHolder holder;
    // The record has to be complete before the strecher joins the holder, as it is read at that
    // point.
    auto* record = holder.uiState.createNewChildElement ("state");
    record->setAttribute ("id", "rows");
    auto* hidden = record->createNewChildElement ("row");
    hidden->setAttribute ("index", 1);
    hidden->setAttribute ("size", 50.0);
    hidden->setAttribute ("visible", 0);
    auto* sized = record->createNewChildElement ("row");
    sized->setAttribute ("index", 0);
    sized->setAttribute ("size", 70.0);
    sized->setAttribute ("visible", 1);

    auto rows = threeRows (true, false);
    rows->setSize (200, 300);
    holder.addAndMakeVisible (*rows);
    EXPECT_FALSE (rows->getRow (1)->component->isVisible());
    // A height of 40 would mean that hiding the other row had saved the default layout over this
    // entry before it was read.
    EXPECT_EQ (rows->getRow (0)->component->getHeight(), 70);
    EXPECT_EQ (rows->getNumBars(), 1);
    // Only one bar is left, so the last row starts at 70 + 6 = 76 and gets 300 - 76 = 224.
    EXPECT_EQ (rows->getRow (2)->component->getBounds(), juce::Rectangle<int> (0, 76, 200, 224));
}

TEST (StretchableRows, withoutAnIdOrAHolderNothingIsSavedOrRead)
{
    StateHolder holder;
    auto unnamed = threeRows (true, false, {});
    unnamed->setSize (200, 300);
    holder.addAndMakeVisible (*unnamed);
    // This row has the ID "middle", yet it may not leave a record of its own while the strecher
    // has no ID.
    unnamed->getRow (1)->component->setVisible (false);
    // Destroyed before the check, so that anything written during destruction would be noticed as
    // well.
    unnamed.reset();
    EXPECT_EQ (holder.uiState.getNumChildElements(), 0);

    juce::Component plainParent;
    auto rows = threeRows (true, false);
    rows->setSize (200, 300);
    plainParent.addAndMakeVisible (*rows);
    rows->getRow (1)->component->setVisible (false);
    EXPECT_FALSE (rows->isStateRestored());
    EXPECT_EQ (rows->getRow (0)->component->getHeight(), 40) << "laid out all the same";

    // The first holder above reads the state, once.
    holder.addAndMakeVisible (plainParent);
    // The holder is now the grandparent, so it has to be found beyond the direct parent, and when
    // a higher ancestor is added later.
    EXPECT_TRUE (rows->isStateRestored());
}

TEST (StretchableRows, restoredIndicesAndSizesOutOfRangeChangeNothing)
{
    struct Case
    {
        const char* name;
        const char* index;
        const char* size;
        int expectedHeight;
    };
    // The row starts at 40, so 40 means that the entry was ignored and 70 that it was taken. An
    // ignored size is not clamped either: 1e12 would otherwise give the row's maximum of 200.
    const Case cases[] = {
        {"index -1", "-1", "70", 40},
        {"index 99", "99", "70", 40},
        {"size NaN", "0", "nan", 40},
        {"size 1e12", "0", "1e12", 40},
        {"size inf", "0", "inf", 40},
        {"size with a ten-digit exponent", "0", "1e+1222222222", 40},
        {"size with a long negative exponent", "0", "7e-00000000000000001222222222", 40},
        {"size below -1", "0", "-2", 40},
        {"a valid size is taken", "0", "70", 70},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StateHolder holder;
        auto* record = holder.uiState.createNewChildElement ("state");
        record->setAttribute ("id", "rows");
        auto* saved = record->createNewChildElement ("row");
        // Index and size are stored as text, so a case can hold forms that a number could not,
        // such as an exponent padded with zeros.
        saved->setAttribute ("index", c.index);
        saved->setAttribute ("size", c.size);

        auto rows = threeRows (true, false);
        rows->setSize (200, 300);
        holder.addAndMakeVisible (*rows);

        EXPECT_EQ (rows->getRow (0)->component->getHeight(), c.expectedHeight);
        // Checks every row and not just the first, because a bad index or size could also spoil
        // the stored size of another row.
        for (int i = 0; i < rows->getNumRows(); ++i)
            EXPECT_TRUE (std::isfinite (rows->getRow (i)->size));
    }
}
