// The checks the main-view test relies on must fail where a user would see a fault: a check that
// never fails would pass every view.

#include "ViewShots.h"

#include "Orbolib/core/SimpleParameter.h"
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/ParameterSlider.h"

#include <gtest/gtest.h>

namespace
{
/** A window-sized panel with three children laid out by the test. */
struct Panel : juce::Component
{
    // The children start with empty bounds, so a test must call setBounds on them before it checks
    // positions. They are members, so they are destroyed before the Component base they were added
    // to.
    Panel()
    {
        setSize (200, 100);
        for (auto* c : {&a, &b, &c})
            addAndMakeVisible (*c);
    }

    juce::Component a, b, c;
};

// The image is created uncleared, so the clear over its full bounds is what gives all 800 pixels
// (40 by 20) a defined colour. An area counted in it can then be worked out exactly.
juce::Image filled (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 40, 20, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace

// The table runs through both functions: a colour on its own gives yes or no, and an image filled
// with it must give a share of exactly 1 or 0. The negative cases are colours a view shows when it
// paints nothing or falls back to another look.
TEST (ViewShots, theLookCountsItsBaseColourFromDarkToLightAndNothingElse)
{
    const auto& look = *BriskoLook::getInstance();
    struct Case
    {
        const char* what;
        juce::Colour colour;
        bool ofTheLook;
    };
    const Case cases[] = {
        {"base", look.baseColour, true},
        {"dark form", look.darkColour, true},
        {"light form", look.lightColour, true},
        {"between", look.baseColour.withMultipliedBrightness (1.4f), true},
        {"unpainted black", juce::Colours::black, false},
        {"white", juce::Colours::white, false},
        {"accent", look.accentColour, false},
        {"JUCE's own window colour", juce::Colour (0xff323e44), false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (viewShots::isOfTheLook (c.colour), c.ofTheLook) << c.what;
        EXPECT_DOUBLE_EQ (viewShots::shareOfTheLook (filled (c.colour)), c.ofTheLook ? 1.0 : 0.0) << c.what;
    }

    // A quarter in the accent colour leaves three quarters of the look.
    auto image = filled (look.baseColour);
    // This covers 10 of the 40 columns at full height, so 200 of 800 pixels leave the look: 1 -
    // 0.25 = 0.75.
    image.clear ({0, 0, 10, 20}, look.accentColour);
    EXPECT_DOUBLE_EQ (viewShots::shareOfTheLook (image), 0.75);
}

TEST (ViewShots, areasMustBeShownInsideTheWindowAndApart)
{
    Panel panel;
    // The three areas tile the 200 by 100 panel with shared edges: a ends at x = 100, where b
    // begins, and c begins at y = 50. Touching edges must not count as overlap.
    panel.a.setBounds (0, 0, 100, 50);
    panel.b.setBounds (100, 0, 100, 50);
    panel.c.setBounds (0, 50, 200, 50);
    const std::vector<viewShots::Area> areas{{"a", &panel.a}, {"b", &panel.b}, {"c", &panel.c}};

    // Not on the desktop nothing is showing; on it, all three are, edge to edge.
    EXPECT_EQ (viewShots::missingAreas (areas), juce::StringArray ({"a", "b", "c"}));
    // A JUCE component counts as showing once its top-level parent has a desktop window and is
    // visible, so both calls are needed before the areas stop being missing.
    panel.addToDesktop (0);
    panel.setVisible (true);
    EXPECT_TRUE (viewShots::missingAreas (areas).isEmpty());
    EXPECT_TRUE (viewShots::areasOutside (panel, areas).isEmpty());
    EXPECT_TRUE (viewShots::overlappingAreas (panel, areas).isEmpty());

    // One pixel too far on both sides: b now spans x = 99 to 201, so it shares column 99 with a
    // and passes the panel's width of 200 by one. It still ends at y = 50, so c stays clear of it.
    panel.b.setBounds (99, 0, 102, 50);
    EXPECT_EQ (viewShots::overlappingAreas (panel, areas), juce::StringArray ({"a/b"}));
    EXPECT_EQ (viewShots::areasOutside (panel, areas).size(), 1);

    panel.c.setVisible (false);
    panel.a.setSize (0, 50);
    // Three ways to be missing: a has no width, c is invisible and the last has no component at
    // all. The null entry must be named like the others.
    EXPECT_EQ (viewShots::missingAreas ({{"a", &panel.a}, {"c", &panel.c}, {"gone", nullptr}}),
               juce::StringArray ({"a", "c", "gone"}));
    panel.removeFromDesktop();
}

TEST (ViewShots, textsWiderThanWhereTheLookDrawsThemAreNamed)
{
    juce::Component window;
    window.setSize (400, 200);
    juce::Label fits, cut, hidden;
    juce::TextButton button ("a button with a long text");
    // Declared before the slider that is given its address, so the parameter is destroyed after
    // it.
    SimpleParameter parameter ("gain", 0.0, 1.0, 0.5);
    ParameterSlider withIcon (1, &parameter, "gain", false);
    withIcon.setIcon ("jack");
    const auto text = juce::String ("a text of some length");
    for (auto* label : {&fits, &cut, &hidden})
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (12.0f));
        window.addAndMakeVisible (*label);
    }
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (withIcon);
    fits.setBounds (0, 0, 300, 20);
    cut.setBounds (0, 30, 40, 20);
    hidden.setBounds (0, 60, 40, 20);
    // This label is as narrow as the cut one and has the same text, so being invisible is all that
    // keeps it off the list.
    hidden.setVisible (false);
    button.setBounds (0, 90, 40, 24);
    withIcon.setBounds (0, 120, 24, 24);
    window.addToDesktop (0);
    window.setVisible (true);

    const auto narrow = viewShots::textsWiderThanTheirArea (window);
    // The slider is 24 pixels wide and has a name, but with its icon set it must not add a third
    // entry. The size is asserted because the next lines index the list, and they expect the label
    // before the button, the order in which they were added.
    ASSERT_EQ (narrow.size(), 2) << narrow.joinIntoString ("; ");
    EXPECT_TRUE (narrow[0].startsWith ("\"" + text + "\"")) << narrow[0];
    EXPECT_TRUE (narrow[1].startsWith ("\"a button")) << narrow[1];

    // A label tall enough for three lines holds the text that one line could not.
    cut.setBounds (0, 30, 80, 3 * 24 + 4);
    cut.setMinimumHorizontalScale (0.7f);
    EXPECT_EQ (viewShots::textsWiderThanTheirArea (window).size(), 1);
    window.removeFromDesktop();
}

TEST (ViewShots, theSnapshotIsWrittenAsAPngOfTheWindowsSize)
{
    juce::Component window;
    window.setSize (64, 32);
    // Asserted, since without a written file the read below has nothing to compare.
    ASSERT_TRUE (viewShots::writePng (snapshot (window), "view-shots-self-test"));
    const auto file = viewShots::shotsFolder().getChildFile ("view-shots-self-test.png");
    const auto read = juce::ImageFileFormat::loadFrom (file);
    // An unreadable file loads as a null image with empty bounds, so this fails for a damaged PNG
    // as well as for a wrong size.
    EXPECT_EQ (read.getBounds(), window.getLocalBounds());
    file.deleteFile();
}
