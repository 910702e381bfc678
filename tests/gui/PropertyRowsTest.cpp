/*
 * Checks the components that show parameters: a single property row, the rows an oversampler hands
 * out, a panel with one row per parameter of a source, and an analyzer row with icon, title,
 * description and slider. Sizes are set before child bounds are read back, as the layout depends
 * on them. Where a parameter or source must vanish while its component lives on, the test holds it
 * in a unique_ptr and passes the deletion to paintAndClickAfter.
 */
#include "SliderTestPanel.h"

#include "Orbolib/core/ParameterList.h"
#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/fx/MultiOverSampler.h"
#include "Orbolib/gui/ParameterAnalyzer.h"
#include "Orbolib/gui/ParameterPropertyComp.h"
#include "Orbolib/gui/ParameterSourceGUI.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Text is drawn in the text colour, or in the accent colour for a switch that is on.
int textPixels (juce::Component& c)
{
    // The accent count skips the outer 4 pixels, so accent colour at the very edge is not taken
    // for text. A pixel close to both colours counts twice, so the sum serves for a test against
    // zero, not as an exact measure.
    const auto image = snapshot (c);
    return countPixelsNear (image, look().textColour, c.getLocalBounds(), 60) +
           countPixelsNear (image, look().accentColour, c.getLocalBounds().reduced (4), 40);
}
} // namespace

TEST (PropertyRows, parameterRowIsNamedSizedAndIdentifiedByItsParameter)
{
    auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.0);
    p->setDisplayName ("output gain");
    ParameterPropertyComp row (*p);
    row.setSize (300, row.getPreferredHeight());

    EXPECT_EQ (row.getName(), "output gain");
    EXPECT_EQ (row.getPreferredHeight(), 20);
    // The ID matches the name given at construction apart from its capital letter; the display
    // name does not enter it.
    EXPECT_EQ (row.getComponentID(), "Gain");
    EXPECT_EQ (row.getParameter(), p.get());
    EXPECT_TRUE (row.getLocalBounds().contains (row.getSlider().getBounds()));
    EXPECT_GT (row.getSlider().getWidth(), 0);

    // The row outlives its parameter here and must then report null instead of the old address.
    paintAndClickAfter (row, [&] { p.reset(); });
    EXPECT_EQ (row.getParameter(), nullptr);
}

TEST (PropertyRows, oversamplerRowsDrawTheirValues)
{
    MultiOverSampler os (48);
    auto rows = os.getPropertyComponents();
    ASSERT_FALSE (rows.isEmpty());

    for (auto* r : rows)
    {
        // The raw pointer gets an owner before the first assertion, because a failing ASSERT_NE
        // returns from the test at once.
        std::unique_ptr<juce::PropertyComponent> owned (r);
        auto* row = dynamic_cast<ParameterPropertyComp*> (r);
        ASSERT_NE (row, nullptr);
        SCOPED_TRACE (row->getName());
        row->setSize (300, row->getPreferredHeight());

        auto& slider = row->getSlider();
        EXPECT_EQ (slider.getShownText(), row->getParameter()->getText());
        // The right text in the slider does not prove that it is painted, so the pixels are
        // counted as well.
        EXPECT_GT (textPixels (slider), 0) << "the value is drawn";
    }
}

TEST (PropertyRows, productRowsPutTheLastParameterOnTopInEqualShares)
{
    auto source = std::make_unique<ParameterList>();
    for (auto* name : {"first", "second", "third"})
        source->addParameter (new SimpleParameter (name, 0.0, 1.0, 0.5));

    ParameterSourceGUI gui (*source);
    gui.setSize (200, 100);

    ASSERT_EQ (gui.getNumRows(), 3);
    for (int i = 0; i < 3; ++i)
    {
        // The order is reversed: of three rows, row 0 shows parameter 2 and row 2 shows parameter
        // 0.
        EXPECT_EQ (gui.getRow (i)->getMainParameter(), source->getParameter (2 - i));
        // The share is a whole number: 100 / 3 gives 33, so the rows start at 0, 33 and 66 and the
        // last pixel line stays unused.
        EXPECT_EQ (gui.getRow (i)->getBounds(), juce::Rectangle<int> (0, i * 33, 200, 33));
    }
    EXPECT_TRUE (overlappingChildren (gui).isEmpty());

    // It shows the parameters as they were built until it is told of a change.
    source->addParameter (new SimpleParameter ("fourth", 0.0, 1.0, 0.5));
    EXPECT_EQ (gui.getNumRows(), 3);
    // Calling the callback directly makes the rebuild happen here, without a message loop. The new
    // parameter goes on top and the four rows get 100 / 4 = 25 pixels each.
    gui.changeListenerCallback (source.get());
    ASSERT_EQ (gui.getNumRows(), 4);
    EXPECT_EQ (gui.getRow (0)->getMainParameter(), source->getParameter (3));
    EXPECT_EQ (gui.getRow (3)->getBounds(), juce::Rectangle<int> (0, 75, 200, 25));

    paintAndClickAfter (gui, [&] { source.reset(); });
    // The source is already deleted, so the panel has to notice that from its own reference and
    // not from the argument.
    gui.changeListenerCallback (nullptr);
    EXPECT_EQ (gui.getNumRows(), 0) << "a gone source leaves nothing to show";
}

TEST (PropertyRows, sourceWithoutParametersLaysOutNothing)
{
    ParameterList empty;
    ParameterSourceGUI gui (empty);
    // An equal share of the height among 0 rows would be a division by zero, so the layout has to
    // handle this count separately.
    gui.setSize (200, 100);
    EXPECT_EQ (gui.getNumRows(), 0);
    EXPECT_EQ (gui.getNumChildComponents(), 0);
}

TEST (PropertyRows, analyzerRowShowsIconTitleAndAFittingDescription)
{
    struct Case
    {
        const char* icon;
        const char* expectedIcon;
        const char* description;
        bool fits;
    };

    // An empty icon name falls back to "start". The long text pairs with fits = false.
    const Case cases[] = {
        {"", "start", "fine", true},
        {"volume", "volume", "a description far too long for the little room that the row leaves it", false},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.expectedIcon);
        SimpleParameter p ("gain", 0.0, 1.0, 0.5);
        p.setIconName (c.icon);
        p.setHelpText (c.description);
        ParameterAnalyzer row (&p);
        row.setSize (400, 24);

        EXPECT_EQ (row.getIconButton().getIcon(), c.expectedIcon);
        // Only the label is shortened to "..."; getDescription() keeps the full text.
        EXPECT_EQ (row.getDescriptionLabel().getText(),
                   c.fits ? juce::String (c.description) : juce::String ("..."));
        EXPECT_EQ (row.getDescription(), c.description);
        ASSERT_NE (row.getSlider(), nullptr);
        EXPECT_EQ (row.getSlider()->getBounds(), juce::Rectangle<int> (400 - 90, 0, 90, 24));
        EXPECT_TRUE (overlappingChildren (row).isEmpty());
    }
}

TEST (PropertyRows, tallAnalyzerRowSharesItsHeightBetweenTitleAndDescription)
{
    SimpleParameter p ("gain", 0.0, 1.0, 0.5);
    p.setHelpText ("fine");
    ParameterAnalyzer row (&p);
    row.setSize (600, 80);

    // Both labels start at x 80 and are 600 - 90 - 80 = 430 wide, so they end at 510, where the 90
    // pixels of the slider begin. The height of 80 is split into 40 and 40.
    EXPECT_EQ (row.getTitleLabel().getBounds(), juce::Rectangle<int> (80, 0, 600 - 90 - 80, 40));
    EXPECT_EQ (row.getDescriptionLabel().getBounds(), juce::Rectangle<int> (80, 40, 600 - 90 - 80, 40));
    EXPECT_EQ (row.getDescriptionLabel().getText(), "fine");
}

TEST (PropertyRows, analyzerWithoutParameterHasNoSliderAndDeletedParameterIsSafe)
{
    ParameterAnalyzer none (nullptr);
    none.setSize (300, 24);
    EXPECT_EQ (none.getSlider(), nullptr);

    auto p = std::make_unique<SimpleParameter> ("gain", 0.0, 1.0, 0.5);
    ParameterAnalyzer row (p.get());
    row.setSize (300, 24);
    paintAndClickAfter (row, [&] { p.reset(); });
    // The row keeps its slider after the parameter is gone, so the slider is tried on its own too,
    // with nothing left to delete.
    paintAndClickAfter (*row.getSlider(), [] {});
}
