/*
 * These tests drive the compressor unit and its two curve views through real components, then
 * judge the views by the pixels they draw. A unit comes from the factory, either fresh or restored
 * from an edited state, and a view built on it is rendered to an image and reduced to one row
 * number per column. Rows count down from the top, so a smaller number means a higher level. The
 * other tests follow popup clicks to the floating windows and count repaints after parameter
 * changes. Both window and repaint tests also destroy the unit while its windows or views exist.
 */
#include "ChainTestTypes.h"
#include "gui/SliderTestPanel.h"

#include "Orbolib/fx/CompressorH.h"
#include "Orbolib/fx/FollowComp.h"
#include "Orbolib/fx/TransferComp.h"
#include "Orbolib/gui/QuickEditorFloatingWindow.h"
#include "Orbolib/gui/ToolbarSlider.h"
#include "Orbolib/gui/WidgetKit.h"

#include <gtest/gtest.h>

namespace
{
constexpr auto right = juce::ModifierKeys::rightButtonModifier;

// Installs the widget kit on each call, so a test needs no setup of its own. The factory result is
// cast down to CompressorH and the caller owns it.
std::unique_ptr<CompressorH> makeWendel()
{
    WidgetKit::install();
    return std::unique_ptr<CompressorH> (dynamic_cast<CompressorH*> (CompressorHFactory::registerFactory()->create (nullptr)));
}

// Picks the open windows whose owner is this unit's address, in the order of the open list. The
// pointers are borrowed and hold only while the windows stay open.
juce::Array<QuickEditorFloatingWindow*> windowsOf (const CompressorH& unit)
{
    juce::Array<QuickEditorFloatingWindow*> result;
    for (auto* w : QuickEditorFloatingWindow::getOpenWindows())
        if (w->getOwner() == static_cast<const void*> (&unit))
            result.add (w);
    return result;
}

/** The top of the drawn line in each column (the height where none is drawn). */
std::vector<int> columnTops (juce::Component& view)
{
    const auto image = snapshot (view);
    // Each column starts at the image height, one past the last row, so an empty column counts as
    // lower than any drawn one.
    std::vector<int> tops ((size_t) image.getWidth(), image.getHeight());
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                tops[(size_t) x] = y;
                break;
            }
    return tops;
}

/** A view that counts its paints. */
template <class View> struct Counted : View
{
    using View::View;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        View::paint (g);
    }
    int paints = 0;
};

/** The unit restored from a state whose parameter holds a value outside its range. */
std::unique_ptr<CompressorH> restoredWith (const juce::String& name, double value)
{
    auto source = makeWendel();
    juce::XmlElement parent ("chain");
    source->addToXml (&parent, XmlFlags::fullState);
    auto* stored = parent.getChildElement (0);
    // The value is written straight into the saved XML, which bypasses the parameter's own setter.
    // An entry matches by its name attribute or by its tag.
    for (auto* p : stored->getChildByName ("parameters")->getChildIterator())
        if (p->getStringAttribute ("name") == name || p->getTagName() == name)
            p->setAttribute ("value", value);

    auto c = makeWendel();
    // The stored element belongs to the parent, which has to live until this read is done.
    c->readXml (stored, XmlFlags::fullState, nullptr);
    return c;
}
} // namespace

TEST (CompressorH, aPopupClickOpensTheTwoCurveWindowsOnce)
{
    auto unit = makeWendel();
    EditorPanel panel;
    ToolbarSlider slider (0, &unit->getRatio(), "ratio", false);
    panel.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 40, 24);

    // The point (5, 5) is inside the slider's 40 by 24 area, but the component passed in decides
    // what was clicked.
    const auto clickOn = [&] (juce::Component& c, juce::ModifierKeys mods)
    { unit->itemClicked (makeMouseEvent (c, {5, 5}, mods)); };

    clickOn (panel, juce::ModifierKeys::leftButtonModifier);
    clickOn (slider, right);
    EXPECT_TRUE (windowsOf (*unit).isEmpty());

    clickOn (panel, right);
    auto windows = windowsOf (*unit);
    ASSERT_EQ (windows.size(), 2);
    EXPECT_NE (dynamic_cast<TransferComp*> (windows[0]->getEditedContent()), nullptr);
    EXPECT_NE (dynamic_cast<FollowComp*> (windows[1]->getEditedContent()), nullptr);
    // Packs both sizes into one number: 500 * 1000 + 500 = 500500, so a 500 by 500 content passes.
    for (auto* w : windows)
        EXPECT_EQ (w->getEditedContent()->getBounds().getWidth() * 1000 + w->getEditedContent()->getHeight(), 500500);

    clickOn (panel, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (windowsOf (*unit).size(), 2);

    // The address is kept only for comparison after the unit is destroyed and is never
    // dereferenced.
    const void* key = unit.get();
    unit.reset();
    pumpMessages();
    int left = 0;
    for (auto* w : QuickEditorFloatingWindow::getOpenWindows())
        left += w->getOwner() == key ? 1 : 0;
    EXPECT_EQ (left, 0);
}

TEST (TransferComp, columnsRiseWithTheTransferCurveAtTheDefaults)
{
    auto unit = makeWendel();
    TransferComp view (*unit);
    // With 201 columns the divisor is 200, so column 150 stands for an envelope of 1.5. Its output
    // is 1 + 0.5 / 2 = 1.25, drawn at row 400 * (1 - 0.625) = 150.
    view.setSize (201, 400);
    const auto tops = columnTops (view);

    // Envelope 2x / (width - 1); below the knee the output follows it, above it the ratio halves the rest.
    const std::pair<int, double> cases[] = {{50, 0.5}, {100, 1.0}, {150, 1.25}, {200, 1.5}};
    for (auto [x, out] : cases)
        EXPECT_NEAR (tops[(size_t) x], 400 * (1.0 - out / 2.0), 1.0) << x;
}

TEST (FollowComp, stepAnswerRisesToNineTenthsThenFalls)
{
    auto unit = makeWendel();
    FollowComp view (*unit);
    view.setSize (300, 400);

    for (double attack : {0.1, 1.0})
    {
        SCOPED_TRACE (attack);
        // The same view serves both attacks, since each snapshot is drawn from the current values.
        unit->getAttack().setValue (attack);
        const auto tops = columnTops (view);
        const auto highest = std::min_element (tops.begin(), tops.end());

        // The input is released after the step that reaches 0.9, so the top lies a little above.
        EXPECT_NEAR (*highest, 0.55 * 400, 0.02 * 400);
        // Sorting by greater allows equal neighbours, so flat steps in the rise pass.
        EXPECT_TRUE (std::is_sorted (tops.begin(), highest, std::greater<int>()));
        EXPECT_GT (tops.back(), *highest + 20);
        if (attack == 1.0)
            EXPECT_GT (highest - tops.begin(), 3); // the slowest attack rises over several columns
    }
}

TEST (CompressorCurveComp, drawsOnlyFromLimitedValuesAndAWidthOfTwo)
{
    // A value restored outside its range draws as the unit set to the nearest end of that range.
    const struct
    {
        const char* name;
        double restored, limit;
    } restored[] = {{"attack", 3.0, 1.0}, {"release", -1.0, 0.0}, {"accel", 9.0, 1.0}, {"knee", 2.0, 1.0},
                    {"steep", -3.0, 0.0}, {"range", -900.0, 0.0}, {"ratio", 3.0, 1.0}};
    for (auto& c : restored)
    {
        SCOPED_TRACE (c.name);
        auto unit = restoredWith (c.name, c.restored);
        for (auto* p : unit->getParameters())
            if (p->getName() == c.name)
                ASSERT_EQ (p->getValue(), c.restored); // kept as read
        auto reference = makeWendel();
        for (auto* p : reference->getParameters())
            if (p->getName() == c.name)
                p->setValue (c.limit);

        TransferComp transfer (*unit), transferAtLimit (*reference);
        FollowComp follow (*unit), followAtLimit (*reference);
        const std::pair<juce::Component*, juce::Component*> views[] = {{&transfer, &transferAtLimit},
                                                                       {&follow, &followAtLimit}};
        for (auto [view, atLimit] : views)
        {
            view->setSize (120, 100);
            atLimit->setSize (120, 100);
            const auto tops = columnTops (*view);
            // Two blank views would also be equal, so the next check requires a row above the
            // empty mark of 100.
            EXPECT_EQ (tops, columnTops (*atLimit));
            EXPECT_LT (*std::min_element (tops.begin(), tops.end()), 100); // something is drawn
        }
    }

    auto unit = makeWendel();
    // A width of 1 would make the divisor width - 1 zero. The bottom left pixel is where a curve
    // starting at level zero would show.
    for (int w : {0, 1})
    {
        TransferComp transfer (*unit);
        FollowComp follow (*unit);
        transfer.setSize (w, 100);
        follow.setSize (w, 100);
        EXPECT_EQ (paintComponent (transfer).getPixelAt (0, 99).getAlpha(), 0);
        EXPECT_EQ (paintComponent (follow).getPixelAt (0, 99).getAlpha(), 0);
    }
}

TEST (CompressorCurveComp, repaintsOnItsParametersAndDrawsNothingOnceTheUnitIsGone)
{
    auto unit = makeWendel();
    // Apart, so that one view's repaint never paints the other.
    EditorPanel transferPanel ({60, 60, 120, 120}), followPanel ({300, 60, 120, 120});
    Counted<TransferComp> transfer (*unit);
    Counted<FollowComp> follow (*unit);
    transferPanel.addAndMakeVisible (transfer);
    followPanel.addAndMakeVisible (follow);
    transfer.setBounds (0, 0, 100, 100);
    follow.setBounds (0, 0, 100, 100);
    pumpUntil ([&] { return transfer.paints > 0 && follow.paints > 0; }, 2000);
    pumpMessages (200); // the first paints of a new window come in more than one pass

    const struct
    {
        Parameter* parameter;
        // One means the view must repaint for this parameter; zero is met at once and leaves that
        // view unchecked.
        int transferPaints, followPaints;
    } cases[] = {{&unit->getRatio(), 1, 0}, {&unit->getKnee(), 1, 0}, {&unit->getAttack(), 0, 1}, {&unit->getAccel(), 0, 1}};
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.parameter->getName());
        // Cleared before the change, so paints from setup or an earlier case don't count.
        transfer.paints = follow.paints = 0;
        c.parameter->setValue (c.parameter->getValue() * 0.5 + 0.1);
        pumpUntil ([&] { return transfer.paints >= c.transferPaints && follow.paints >= c.followPaints; }, 2000);
        // Only the watching view is checked: a window may be exposed again at any time.
        if (c.transferPaints > 0)
            EXPECT_GT (transfer.paints, 0);
        if (c.followPaints > 0)
            EXPECT_GT (follow.paints, 0);
    }

    // The first callback destroys the unit both views watch, so the second has nothing left to do.
    // The views themselves live on and must still accept paints and clicks.
    paintAndClickAfter (transfer, [&] { unit.reset(); }, right);
    paintAndClickAfter (follow, [] {}, right);
    EXPECT_TRUE (paintedBounds (paintComponent (transfer)).isEmpty());
    EXPECT_TRUE (paintedBounds (paintComponent (follow)).isEmpty());
}
