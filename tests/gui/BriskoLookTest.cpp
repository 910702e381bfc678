/*
 * Checks the shared look in two ways: sizes, colours and fonts are compared as values, while the
 * drawing methods paint into images that are judged by single pixels or by the bounds of what was
 * painted. The cases mostly sit in tables, and SCOPED_TRACE names the failing one. Broad tests
 * only ask that a widget paints something at all; the pixel tests then pin down colours and
 * states. Components that are given the look are set back to none before they are destroyed.
 */
#include "Orbolib/gui/BriskoLook.h"
#include "Orbolib/gui/IconButton.h"
#include "Orbolib/gui/SVGIcon.h"
#include "PaintHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Dereferences the singleton without a check; the test that follows asserts that the pointer is
// not null.
BriskoLook& look()
{
    return *BriskoLook::getInstance();
}

TEST (BriskoLook, isOneInstanceWithTheStandardSizes)
{
    ASSERT_NE (BriskoLook::getInstance(), nullptr);
    EXPECT_EQ (BriskoLook::getInstance(), BriskoLook::getInstance());
    EXPECT_EQ (look().rowHeight, 24);
    EXPECT_EQ (look().unitWidth, 30);
    EXPECT_EQ (look().spacing, 6);
    EXPECT_FLOAT_EQ (BriskoLook::getCornerRadius(), 5.0f);
}

TEST (BriskoLook, paletteDerivesFromBaseAndAccent)
{
    // Base and accent are the two inputs of the tinted colours. Halving the brightness of base
    // gives a dark of about (41, 40, 40), doubling it gives a light of about (164, 162, 160). The
    // neutral tones start from fixed values instead: grey is 128 times 1.5, about 192, and the dim
    // text is white at three quarters.
    const juce::Colour base (82, 81, 80);
    const juce::Colour accent (108, 150, 196);
    const auto dark = base.withMultipliedBrightness (0.5f);

    struct Case
    {
        const char* name;
        juce::Colour actual, expected;
    };

    const Case cases[] = {
        {"shadow", look().shadowColour, dark.withAlpha (0.75f)},
        {"grey", look().greyColour, juce::Colour (128, 128, 128).withMultipliedBrightness (1.5f)},
        {"black", look().blackColour, juce::Colour (0xff000000)},
        {"dark", look().darkColour, dark},
        {"base", look().baseColour, base},
        {"light", look().lightColour, base.withMultipliedBrightness (2.0f)},
        {"accent", look().accentColour, accent},
        {"hover", look().hoverColour, accent.withAlpha (0.2f)},
        {"text", look().textColour, juce::Colour (0xffffffff)},
        {"dimText", look().dimTextColour, juce::Colour (0xffffffff).withMultipliedBrightness (0.75f)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Comparing the packed value includes alpha, which is the only thing that separates shadow
        // from dark and hover from accent.
        EXPECT_EQ (c.actual.getARGB(), c.expected.getARGB());
    }

    // These two hold whatever the exact factors are: dark must stay below base and light above it.
    EXPECT_LT (look().darkColour.getBrightness(), look().baseColour.getBrightness());
    EXPECT_GT (look().lightColour.getBrightness(), look().baseColour.getBrightness());
}

TEST (BriskoLook, setsTheListMenuAndEditorColours)
{
    struct Case
    {
        int id;
        juce::Colour expected;
    };

    // The list background is fully transparent, so whatever lies behind a list shows through. The
    // menu highlight and the text selection share the accent colour.
    const Case cases[] = {
        {juce::ListBox::textColourId, look().textColour},
        {juce::TextEditor::highlightColourId, look().accentColour},
        {juce::ListBox::backgroundColourId, juce::Colours::transparentBlack},
        {juce::PopupMenu::highlightedBackgroundColourId, look().accentColour},
        {juce::PopupMenu::highlightedTextColourId, look().textColour},
        {juce::PopupMenu::textColourId, look().textColour},
        {juce::PopupMenu::headerTextColourId, look().textColour},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Asks the look itself and not a component, so no colour set on a component can hide a
        // missing entry.
        EXPECT_EQ (look().findColour (c.id), c.expected);
    }
}

TEST (BriskoLook, arrowPathIsTheRoundedDownwardTriangle)
{
    // The path is laid out in a box of 15 by 15 units, and a drawing method that scales it has to
    // start from that size.
    const auto bounds = look().arrowPath.getBounds();
    EXPECT_FALSE (look().arrowPath.isEmpty());
    EXPECT_GE (bounds.getX(), 0.0f);
    EXPECT_LE (bounds.getRight(), 15.0f);
    EXPECT_LE (bounds.getBottom(), 15.0f);
    // A point in the middle near the top must be filled. Together with the empty lower corner this
    // rules out a triangle turned the other way, which would have its base at the bottom.
    EXPECT_TRUE (look().arrowPath.contains (7.5f, 4.0f));
    EXPECT_FALSE (look().arrowPath.contains (1.0f, 14.0f)); // pointing down: the lower corners are empty
}

TEST (BriskoLook, labelFontIsCappedAtTwelveAndZeroMeansRowHeight)
{
    struct Case
    {
        float height, expected;
    };

    // The font takes 0.8 of the height, up to 12: 5 gives 4, 10 gives 8, and 15 just reaches the
    // cap. A height of 0 stands for the row height, so 24 times 0.8 is 19.2, which is capped to 12
    // as well.
    const Case cases[] = {{0.0f, 12.0f}, {5.0f, 4.0f}, {10.0f, 8.0f}, {15.0f, 12.0f}, {100.0f, 12.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // The width stays at 300 throughout, so only the height decides the result.
        const auto font = BriskoLook::getLabelFont (300.0f, c.height);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expected);
        EXPECT_FALSE (font.isBold());
    }
}

//==============================================================================
juce::Image bevel (juce::Colour colour, float depth, float radius, float w = 40.0f, float h = 20.0f)
{
    // The image stays 40 by 20 whatever w and h are. Pictures of different boxes can therefore be
    // compared pixel by pixel, and an empty box still yields an image to inspect.
    return paintWith (
        40, 20, [&] (juce::Graphics& g) { BriskoLook::drawBevelBox (g, colour, 0, 0, w, h, depth, radius); });
}

// Stops at the first differing pixel. The loops follow the size of a alone, so both images must be
// equally large, as those made by bevel are.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (BriskoLookBevel, transparentWhiteMeansBaseAndNegativeRadiusMeansFive)
{
    EXPECT_TRUE (
        sameImages (bevel (juce::Colours::transparentWhite, 10, 5), bevel (look().baseColour, 10, 5)));
    // The red box is the counterexample: without it, a bevel that ignored its colour would pass
    // the check above.
    EXPECT_FALSE (
        sameImages (bevel (juce::Colours::transparentWhite, 10, 5), bevel (juce::Colours::red, 10, 5)));
    // Radius -1 gives the same picture as 5, but 0 does not. Zero is a real radius with square
    // corners, and only a negative one asks for the default.
    EXPECT_TRUE (sameImages (bevel (look().baseColour, -10, -1), bevel (look().baseColour, -10, 5)));
    EXPECT_FALSE (sameImages (bevel (look().baseColour, -10, -1), bevel (look().baseColour, -10, 0)));
}

TEST (BriskoLookBevel, depthZeroDrawsOnlyTheOutline)
{
    const auto image = bevel (look().baseColour, 0, 5);
    // The top row carries the outline, while rows 3 and 10 inside the box stay fully transparent
    // because a depth of 0 adds no shading.
    EXPECT_GT (image.getPixelAt (20, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 3).getAlpha(), 0);
}

TEST (BriskoLookBevel, shadingReachesAsFarAsTheDepthAndAtMostTheHeight)
{
    // A shallow raised box leaves the middle row alone; a depth beyond the height shades all of it.
    EXPECT_EQ (bevel (look().baseColour, 4, 5).getPixelAt (20, 10).getAlpha(), 0);
    EXPECT_GT (bevel (look().baseColour, 100, 5).getPixelAt (20, 10).getAlpha(), 0);
    // The depth is limited to the height of the box, here 20, so asking for 100 paints exactly the
    // same as asking for 20.
    EXPECT_TRUE (sameImages (bevel (look().baseColour, 100, 5), bevel (look().baseColour, 20, 5)));

    // Sunken: the inner shadow sits at the top.
    EXPECT_GT (bevel (look().baseColour, -10, 5).getPixelAt (20, 3).getAlpha(), 0);
    // The sign of the depth chooses raised or sunken and its size sets the reach: with -10 the
    // shadow covers row 3 but has ended before row 15.
    EXPECT_EQ (bevel (look().baseColour, -10, 5).getPixelAt (20, 15).getAlpha(), 0);
}

TEST (BriskoLookBevel, emptyAreaPaintsNothing)
{
    // One call has no height and a raised depth, the other no width and a sunken one. Not even the
    // outline may appear, although depth 0 on a real area still draws it.
    EXPECT_TRUE (paintedBounds (bevel (look().baseColour, 10, 5, 40, 0)).isEmpty());
    EXPECT_TRUE (paintedBounds (bevel (look().baseColour, -10, 5, 0, 20)).isEmpty());
}

//==============================================================================
TEST (BriskoLookFittedText, fontFollowsScaleAndGivenHeight)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<float> area;
        float scale, fontHeight, expected;
    };

    // The automatic results fit an inset that takes 4 off the height. For 14 that leaves 10, and
    // 0.8 of it is 8. For 4 it leaves 0, which getLabelFont reads as the row height and answers
    // with 12.
    const Case cases[] = {
        {"area 4 high: no room, so the row height gives 12", {0, 0, 80, 4}, 0.0f, -1.0f, 12.0f},
        {"automatic font from the inset area", {0, 0, 80, 14}, 0.0f, -1.0f, 8.0f},
        {"given height wins", {0, 0, 80, 14}, 0.0f, 7.0f, 7.0f},
        {"scale 1 keeps the current font", {0, 0, 80, 14}, 1.0f, -1.0f, 17.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new context for each case keeps the font chosen in one case from leaking into the
        // next.
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        // The automatic rule stops at 12, so it can never produce 17. Finding 17 afterwards proves
        // that the font was left alone.
        g.setFont (17.0f);
        BriskoLook::drawFittedText (g, "abc", c.area, juce::Justification::centred, c.scale, c.fontHeight);
        EXPECT_FLOAT_EQ (g.getCurrentFont().getHeight(), c.expected);
    }
}

TEST (BriskoLookFittedText, drawsWhiteTextInsideTheArea)
{
    const juce::Rectangle<float> area (20, 10, 120, 24);
    const auto image =
        paintWith (200, 60,
                   [&] (juce::Graphics& g)
                   { BriskoLook::drawFittedText (g, "WWWW", area, juce::Justification::centred); });

    const auto painted = paintedBounds (image);
    ASSERT_FALSE (painted.isEmpty());
    EXPECT_TRUE (area.toNearestInt().contains (painted));
    // In a wide area the text must run horizontally, so its painted bounds are wider than high.
    EXPECT_GT (painted.getWidth(), painted.getHeight());

    bool white = false;
    // Scans the middle row of the painted text. One nearly white pixel is enough, because
    // antialiasing leaves the edges of the strokes dimmer.
    for (int x = painted.getX(); x < painted.getRight(); ++x)
        white = white || image.getPixelAt (x, painted.getCentreY()).getBrightness() > 0.95f;
    EXPECT_TRUE (white);
}

TEST (BriskoLookFittedText, tallAreaAwayFromTheOriginTurnsTheTextInsideIt)
{
    // The area is 24 wide and 150 high, and it lies away from the origin on purpose of the check:
    // a turn around the wrong point would carry the text out of it, which an area at (0, 0) could
    // hide.
    const juce::Rectangle<float> area (60, 30, 24, 150);
    const auto image =
        paintWith (200, 220,
                   [&] (juce::Graphics& g)
                   { BriskoLook::drawFittedText (g, "WWWWWW", area, juce::Justification::centred); });

    const auto painted = paintedBounds (image);
    ASSERT_FALSE (painted.isEmpty());
    EXPECT_TRUE (area.toNearestInt().contains (painted)) << painted.toString();
    // Six letters set horizontally would be wider than high, so bounds more than twice as high as
    // wide show that the text was turned.
    EXPECT_GT (painted.getHeight(), 2 * painted.getWidth());
}

//==============================================================================
/** A component of each kind the look draws, painted through it. */
struct WidgetCase
{
    const char* name;
    // A factory and not a finished component, so a widget exists only while its own case runs.
    std::function<std::unique_ptr<juce::Component>()> make;
    // Used unless a case gives its own bounds, as the two scroll bars do to match their direction.
    juce::Rectangle<int> bounds{240, 120};
};

std::unique_ptr<juce::Component> makeComboBox()
{
    auto box = std::make_unique<juce::ComboBox>();
    box->addItem ("one", 1);
    box->addItem ("two", 2);
    // Selecting an item gives the closed box a text to draw.
    box->setSelectedId (2);
    return box;
}

std::unique_ptr<juce::Component> makeScrollBar (bool vertical)
{
    auto bar = std::make_unique<juce::ScrollBar> (vertical);
    bar->setRangeLimits (0.0, 100.0);
    // The second argument is a length and not an end: the thumb covers 20 to 50 of the range 0 to
    // 100, leaving free track on both sides.
    bar->setCurrentRange (20.0, 30.0);
    return bar;
}

std::unique_ptr<juce::Component> makeDrawableButton()
{
    auto button = std::make_unique<juce::DrawableButton> ("d", juce::DrawableButton::ImageFitted);
    auto image = SVGIcon::getInstance()->createDrawable ("gear", 24, juce::Colours::white);
    // The button keeps its own copy of the drawable, so the local one may go when this function
    // returns.
    button->setImages (image.get());
    return button;
}

std::unique_ptr<juce::Component> makePropertyPanel()
{
    struct Row : juce::PropertyComponent
    {
        Row()
            : juce::PropertyComponent ("row")
        {
        }
        // PropertyComponent declares refresh as pure virtual, so the row needs a body even though
        // it has nothing to update.
        void refresh() override {}
    };

    auto panel = std::make_unique<juce::PropertyPanel>();
    // The panel takes ownership of the rows and deletes them.
    panel->addSection ("section", {new Row(), new Row()});
    return panel;
}

std::unique_ptr<juce::Component> makeTabs()
{
    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    // The last argument hands the page to the tabs, which delete it with themselves.
    tabs->addTab ("one", juce::Colours::transparentBlack, new juce::Component(), true);
    tabs->addTab ("two", juce::Colours::transparentBlack, new juce::Component(), true);
    return tabs;
}

std::unique_ptr<juce::Component> makeTableHeader()
{
    auto header = std::make_unique<juce::TableHeaderComponent>();
    // JUCE reserves column id 0 as invalid, so the ids start at 1.
    header->addColumn ("name", 1, 100);
    header->addColumn ("size", 2, 60);
    return header;
}

TEST (BriskoLookWidgets, everyKindPaintsThroughTheLook)
{
    const WidgetCase cases[] = {
        {"text button", [] { return std::make_unique<juce::TextButton> ("press"); }},
        {"toggled text button",
         []
         {
             auto b = std::make_unique<juce::TextButton> ("on");
             b->setToggleState (true, juce::dontSendNotification);
             return b;
         }},
        {"disabled text button",
         []
         {
             auto b = std::make_unique<juce::TextButton> ("off");
             b->setEnabled (false);
             return b;
         }},
        {"toggle button", [] { return std::make_unique<juce::ToggleButton> ("tick"); }},
        {"drawable button", makeDrawableButton},
        {"icon button", [] { return std::make_unique<IconButton> ("gear"); }},
        {"rotary slider",
         []
         {
             auto s =
                 std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
             s->setRange (0.0, 1.0);
             s->setValue (0.4);
             return s;
         }},
        {"linear slider",
         [] {
             return std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal,
                                                    juce::Slider::TextBoxLeft);
         }},
        {"combo box", makeComboBox},
        {"label",
         []
         {
             auto l = std::make_unique<juce::Label> ("l", "label text");
             // A label has no visible outline unless a colour is set for it, so this brings the
             // outline into the painting as well.
             l->setColour (juce::Label::outlineColourId, juce::Colours::white);
             return l;
         }},
        {"text editor",
         []
         {
             auto e = std::make_unique<juce::TextEditor>();
             e->setText ("typed");
             return e;
         }},
        {"vertical scroll bar", [] { return makeScrollBar (true); }, {24, 200}},
        {"horizontal scroll bar", [] { return makeScrollBar (false); }, {200, 24}},
        {"document window",
         []
         {
             // The final false keeps the window off the desktop; it is only painted into an image.
             return std::make_unique<juce::DocumentWindow> ("window", juce::Colours::black,
                                                            juce::DocumentWindow::allButtons, false);
         }},
        {"tabs", makeTabs},
        {"property panel", makePropertyPanel},
        {"table header", makeTableHeader},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto component = c.make();
        // Set before the bounds, so that the layout triggered by the new size already uses this
        // look.
        component->setLookAndFeel (&look());
        component->setBounds (c.bounds);
        // Only asks that something was painted; which pixels and colours is left to the tests
        // further down.
        EXPECT_FALSE (paintedBounds (paintComponent (*component)).isEmpty());
        component->setLookAndFeel (nullptr);
    }
}

TEST (BriskoLookWidgets, directDrawingCallsPaint)
{
    juce::Component host;
    host.setSize (100, 30);
    // The table's lambdas capture the icon and the host by reference, so both must live until the
    // loop below has finished.
    auto icon = SVGIcon::getInstance()->createIconDrawable ("gear", false);

    // The std::function type is needed because lambdas with and without captures, each of its own
    // type, share one array.
    const std::pair<const char*, std::function<void (juce::Graphics&)>> cases[] = {
        {"tick box ticked",
         [&] (juce::Graphics& g) { look().drawTickBox (g, host, 5, 0, 24, 24, true, true, false, false); }},
        {"tick box empty",
         [&] (juce::Graphics& g) { look().drawTickBox (g, host, 5, 0, 24, 24, false, true, false, false); }},
        {"popup background", [] (juce::Graphics& g) { look().drawPopupMenuBackground (g, 100, 30); }},
        {"popup item with icon",
         [&] (juce::Graphics& g)
         {
             // After the area come the flags for separator, active, highlighted, ticked and
             // submenu, so this item shows all its decorations at once: tick, submenu arrow,
             // shortcut and icon.
             look().drawPopupMenuItem (g, {0, 0, 100, 30}, false, true, true, true, true, "item", "Ctrl+X",
                                       icon.get(), nullptr);
         }},
        {"popup separator",
         [] (juce::Graphics& g)
         {
             // Here only the separator flag is set, and the empty texts and null icon must be
             // accepted.
             look().drawPopupMenuItem (g, {0, 0, 100, 30}, true, false, false, false, false, {}, {}, nullptr,
                                       nullptr);
         }},
        {"menu bar background",
         [&] (juce::Graphics& g)
         {
             juce::MenuBarComponent bar;
             look().drawMenuBarBackground (g, 100, 30, false, bar);
         }},
        {"resizer bar dragged",
         [] (juce::Graphics& g) { look().drawStretchableLayoutResizerBar (g, 100, 30, true, false, true); }},
        {"resizer bar idle", [] (juce::Graphics& g)
         { look().drawStretchableLayoutResizerBar (g, 100, 30, false, false, false); }},
        {"section header",
         [] (juce::Graphics& g) { look().drawPropertyPanelSectionHeader (g, "section", true, 100, 30); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        EXPECT_FALSE (paintedBounds (paintWith (100, 30, c.second)).isEmpty());
    }
}

TEST (BriskoLookWidgets, scrollbarButtonsShowArrowsOnlyUpAndDown)
{
    juce::ScrollBar bar (true);

    // JUCE numbers the directions 0 up, 1 right, 2 down and 3 left, so an arrow is expected for 0
    // and 2.
    for (int direction = 0; direction < 4; ++direction)
    {
        SCOPED_TRACE (direction);
        const auto image =
            paintWith (24, 24,
                       [&] (juce::Graphics& g)
                       { look().drawScrollbarButton (g, bar, 24, 24, direction, true, true, false); });
        // An arrow covers the centre of the 24 by 24 button. Without one the centre stays
        // transparent, because the bevel does not shade that far in.
        const bool hasArrow = image.getPixelAt (12, 12).getAlpha() > 0;
        EXPECT_EQ (hasArrow, direction == 0 || direction == 2);
        EXPECT_GT (image.getPixelAt (12, 0).getAlpha(), 0); // the bevel is always there
    }
}

//==============================================================================
TEST (BriskoLookPixels, buttonBackgroundIsAccentWhenToggledOtherwiseBase)
{
    for (const bool toggled : {true, false})
    {
        SCOPED_TRACE (toggled);
        juce::TextButton button ("b");
        button.setSize (60, 24);
        button.setToggleState (toggled, juce::dontSendNotification);

        // The given colour and the mouse states play no part.
        const auto image =
            paintWith (60, 24,
                       [&] (juce::Graphics& g)
                       { look().drawButtonBackground (g, button, juce::Colours::green, true, true); });

        // The centre can be compared exactly because the shading at the edges does not reach it.
        EXPECT_EQ (image.getPixelAt (30, 12), toggled ? look().accentColour : look().baseColour);
    }
}

TEST (BriskoLookPixels, connectedEdgesGetGreyLines)
{
    juce::TextButton button ("b");
    button.setSize (60, 24);
    // Left and bottom are marked as joined to a neighbour, which leaves the right edge as the
    // counterexample.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);

    const auto image = paintWith (
        60, 24, [&] (juce::Graphics& g) { look().drawButtonBackground (g, button, {}, false, false); });

    // The joined edges may differ from pure grey by up to 70, while the free right edge must be
    // further away from grey than 20.
    EXPECT_TRUE (isNear (image.getPixelAt (0, 12), look().greyColour, 70));
    EXPECT_TRUE (isNear (image.getPixelAt (30, 23), look().greyColour, 70));
    EXPECT_FALSE (isNear (image.getPixelAt (59, 12), look().greyColour, 20));
}

TEST (BriskoLookPixels, menuBarItemIsRedWhileHoveredOrOpen)
{
    struct Case
    {
        bool over, open;
        juce::Colour expected;
    };

    // Hovering or an open menu is enough on its own to turn the item red; with neither it keeps
    // the base colour.
    const Case cases[] = {
        {true, false, juce::Colours::red},
        {false, true, juce::Colours::red},
        {false, false, look().baseColour},
    };

    juce::MenuBarComponent bar;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (int (c.over)) + juce::String (int (c.open)));
        const auto image =
            paintWith (80, 24,
                       [&] (juce::Graphics& g)
                       { look().drawMenuBarItem (g, 80, 24, 0, "File", c.over, c.open, true, bar); });
        // Samples near the corner, inside the outline and away from the text, where only the fill
        // shows.
        EXPECT_EQ (image.getPixelAt (4, 4), c.expected);
        EXPECT_GT (image.getPixelAt (0, 12).getBrightness(), 0.9f); // the outline in the text colour
    }
}

TEST (BriskoLookPixels, rotarySliderRedShowsTheValueAndAnEmptyRangeDoesNotDivideByZero)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, value;
        int expectedAlpha;
    };

    // The opacity of the red is the value's share of the range divided by 0.75. For 3.75 of 10
    // that is 0.375 / 0.75 = 0.5, so alpha is about 128, and 7.5 of 10 reaches the full 255. With
    // both limits at 5 the share would be 0 / 0, and the result must be 0.
    const Case cases[] = {
        {"three quarters of the range is full red", 0.0, 10.0, 7.5, 255},
        {"at the minimum nothing", 0.0, 10.0, 0.0, 0},
        {"half of three quarters", 0.0, 10.0, 3.75, 128},
        {"empty range", 5.0, 5.0, 5.0, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setRange (c.minimum, c.maximum);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setSize (40, 40);

        // The slider position is passed as 0 in all the cases, so the red has to come from the
        // slider's own value and range.
        const auto image = paintWith (
            40, 40,
            [&] (juce::Graphics& g) { look().drawRotarySlider (g, 0, 0, 40, 40, 0.0f, 0.0f, 1.0f, slider); });

        const auto pixel = image.getPixelAt (20, 20);
        // The tolerance absorbs rounding, as half of 255 is 127.5.
        EXPECT_NEAR (pixel.getAlpha(), c.expectedAlpha, 2);
        // A fully transparent pixel has no meaningful red, so the colour is checked only where
        // something was drawn.
        if (c.expectedAlpha > 0)
            EXPECT_GT (pixel.getRed(), 245);
    }
}

TEST (BriskoLookPixels, labelBeingEditedDrawsNothingAndDisabledLabelIsVeiled)
{
    juce::Component parent;
    parent.setSize (200, 40);
    juce::Label label ("l", "some text");
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 200, 40);

    // Paints the label in whatever state it has at the moment of the call, so the same lambda
    // serves all three checks.
    const auto draw = [&]
    { return paintWith (200, 40, [&] (juce::Graphics& g) { look().drawLabel (g, label); }); };

    // Shows that the label normally paints, without which the empty picture during editing would
    // mean nothing.
    EXPECT_FALSE (paintedBounds (draw()).isEmpty());

    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    EXPECT_TRUE (paintedBounds (draw()).isEmpty());
    // Passing true discards what the editor holds, so the label leaves editing with its text
    // unchanged.
    label.hideEditor (true);

    // With the text removed, nothing but the veil covers the centre, which can then be compared
    // exactly with the shadow colour.
    label.setText ({}, juce::dontSendNotification);
    label.setEnabled (false);
    EXPECT_EQ (draw().getPixelAt (100, 20), look().shadowColour);
}

TEST (BriskoLookPixels, tickBoxShowsTheTickOnlyWhenTicked)
{
    juce::Component host;
    const auto draw = [&] (bool ticked)
    {
        return paintWith (30, 24,
                          [&] (juce::Graphics& g)
                          { look().drawTickBox (g, host, 5, 0, 24, 24, ticked, true, false, false); });
    };

    // A point on the tick's lower corner, inside the box's frame.
    EXPECT_GT (draw (true).getPixelAt (10, 15).getAlpha(), 200);
    // The same point is clear without the tick, so the pixel tested above belongs to the tick and
    // not to the frame.
    EXPECT_EQ (draw (false).getPixelAt (10, 15).getAlpha(), 0);
    EXPECT_GT (draw (false).getPixelAt (3, 12).getAlpha(), 200); // the frame, shifted 5 to the left
}

//==============================================================================
TEST (BriskoLookWindows, documentWindowButtons)
{
    struct Case
    {
        int type;
        bool isIconButton;
        const char* name;
        const char* tooltip;
    };

    // The value 3 is the minimise and maximise flags combined and matches no single button. It
    // gets the maximise button, as does any type here other than close and minimise.
    const Case cases[] = {
        {juce::DocumentWindow::closeButton, true, "close", ""},
        {juce::DocumentWindow::minimiseButton, false, "-", "minimize"},
        {juce::DocumentWindow::maximiseButton, false, "O", "maximize"},
        {3, false, "O", "maximize"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        // The look returns a raw pointer that the caller owns, so it is wrapped at once and freed
        // even when an assertion leaves the test.
        std::unique_ptr<juce::Button> button (look().createDocumentWindowButton (c.type));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), c.name);
        EXPECT_EQ (button->getTooltip(), c.tooltip);

        if (c.isIconButton)
        {
            auto* icon = dynamic_cast<IconButton*> (button.get());
            // The checks below dereference the cast result, so a wrong type must end the test
            // here.
            ASSERT_NE (icon, nullptr);
            EXPECT_EQ (icon->getIcon(), "close");
        }
        else
        {
            auto* text = dynamic_cast<juce::TextButton*> (button.get());
            ASSERT_NE (text, nullptr);
            EXPECT_EQ (text->getButtonText(), c.name);
        }
    }
}

TEST (BriskoLookWindows, documentWindowPaintsTitleBarAndBackground)
{
    juce::DocumentWindow window ("window", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setLookAndFeel (&look());
    // With a native title bar the system would draw the title and the buttons, and the window
    // would have none of its own to inspect.
    window.setUsingNativeTitleBar (false);
    window.setBounds (0, 0, 300, 200);

    // The window creates its buttons through its look and makes them anew when the look changes,
    // so the close button is already the icon version.
    EXPECT_NE (dynamic_cast<IconButton*> (window.getCloseButton()), nullptr);
    ASSERT_NE (window.getMinimiseButton(), nullptr);
    EXPECT_EQ (window.getMinimiseButton()->getButtonText(), "-");

    const auto image = paintComponent (window);
    const int titleMiddle = window.getTitleBarArea().getCentreY();
    EXPECT_TRUE (isNear (image.getPixelAt (60, titleMiddle), look().baseColour, 2));
    // The window was constructed with black, yet its body shows the dark colour, so the background
    // comes from the look.
    EXPECT_EQ (image.getPixelAt (150, 150), look().darkColour);

    window.setLookAndFeel (nullptr);
}
} // namespace
