/*
 * Paints the about panel, the logo and the icon component into images and compares fonts, bounds
 * and pixels with numbers worked out by hand. Most tests start from FrameWithProduct, which
 * supplies a frame, a product and data folders, then size a component, since the text scale and
 * the icon square both follow from that size. Layout checks read the text before painting, and
 * pixel checks confirm that what was painted agrees. Degenerate sizes and a destroyed product are
 * covered as well.
 */
#include "EditorHost.h"

#include "../gui/PaintHelpers.h"
#include "TestHelpers.h"

#include <Orbolib/frame/AboutProductComp.h>
#include <Orbolib/frame/Logo.h>
#include <Orbolib/frame/SVGComp.h>
#include <Orbolib/frame/Version.h>
#include <Orbolib/gui/SVGIcon.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The font heights of a layout's runs, in order. */
std::vector<float> fontHeights (const juce::TextLayout& layout)
{
    std::vector<float> heights;
    for (auto& line : layout)
        for (auto* run : line.runs)
            heights.push_back (run->font.getHeight());
    return heights;
}

float largestFont (const juce::TextLayout& layout)
{
    // A layout without runs gives 0, because font heights are positive and nothing else can lower
    // the result.
    float largest = 0.0f;
    for (auto h : fontHeights (layout))
        largest = std::max (largest, h);
    return largest;
}

/** A product with a logo of its own. */
struct LogoProduct : TestProduct
{
    using TestProduct::TestProduct;
    std::unique_ptr<juce::Image> getLogoImage() override
    {
        // An opaque red 30 x 20 image: its uneven sides show up swapped dimensions, and its single
        // colour lets the logo test count its pixels exactly.
        auto image = std::make_unique<juce::Image> (juce::Image::ARGB, 30, 20, true);
        image->clear (image->getBounds(), juce::Colours::red);
        return image;
    }
};
} // namespace

TEST (AboutProductCompTest, textGreetsWithNameVersionAndBuild)
{
    FrameWithProduct f;
    AboutProductComp about (*f.product);
    EXPECT_EQ (about.getComponentID(), "AboutArea");

    const auto text = about.createAttributedText (1.0f);
    EXPECT_EQ (text.getText(), "Welcome to\nTestprod\nv1.80\n(" + getBuildText() + ")\n\n\n");
    EXPECT_EQ (text.getJustification(), juce::Justification (juce::Justification::centred));

    // Fonts at scale 1: 14 for the greeting, 56 for the name, 10 for the version lines.
    auto fontAt = [&] (const juce::String& part) {
        // Finds the attribute that covers the first character of the part. If the part or its
        // attribute is missing the result is -1, which matches none of the expected heights, so
        // the check fails instead of passing by accident.
        const int index = text.getText().indexOf (part);
        for (int i = 0; i < text.getNumAttributes(); ++i)
            if (text.getAttribute (i).range.contains (index))
                return text.getAttribute (i).font.getHeight();
        return -1.0f;
    };
    EXPECT_FLOAT_EQ (fontAt ("Welcome"), 14.0f);
    EXPECT_FLOAT_EQ (fontAt ("Testprod"), 56.0f);
    EXPECT_FLOAT_EQ (fontAt ("v1.80"), 10.0f);
    EXPECT_FLOAT_EQ (fontAt ("(" + getBuildText()), 10.0f);
    // Attribute 0 covers the greeting, so doubling the scale gives 2 * 14 = 28.
    EXPECT_FLOAT_EQ (about.createAttributedText (2.0f).getAttribute (0).font.getHeight(), 28.0f);
    for (int i = 0; i < text.getNumAttributes(); ++i)
        EXPECT_EQ (text.getAttribute (i).colour, juce::Colours::white);
}

TEST (AboutProductCompTest, textIsFittedIntoTheMiddleOfTheArea)
{
    struct Case
    {
        int w, h;
        float startScale;
    };

    FrameWithProduct f;
    AboutProductComp about (*f.product);

    // The start scale depends on the width alone, as width / 350. The 1200 x 200 case starts at
    // about 3.43 although its height has room for far less, so there the fit has to shrink the
    // text.
    for (auto c : {Case{350, 200, 1.0f}, Case{900, 556, 900.0f / 350.0f}, Case{200, 400, 200.0f / 350.0f},
                   Case{1200, 200, 1200.0f / 350.0f}})
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        about.setSize (c.w, c.h);
        EXPECT_NEAR (about.getStartScale(), c.startScale, 1e-4);

        const auto layout = about.createText (0, about.getStartScale());
        // The larger of the two fill ratios decides, measured against 80% of each side. For 900 x
        // 556 the room is 720 x 444.8. The fit need not be exact: anything from half full to 10%
        // over is accepted.
        const float g = std::max (layout.getHeight() / (c.h * 0.8f), layout.getWidth() / (c.w * 0.8f));
        EXPECT_GE (g, 0.5f);
        EXPECT_LE (g, 1.1f);
        EXPECT_LE (layout.getHeight(), c.h * 0.8f * 1.1f);

        const auto area = about.getTextArea();
        // Sizes are cut to whole pixels before centring. For a height of 556, 444.8 becomes 444
        // and the top is (556 - 444) / 2 = 56; rounding in another order could move the area by a
        // pixel.
        EXPECT_EQ (area, juce::Rectangle<int> ((c.w - (int)(c.w * 0.8)) / 2, (c.h - (int)(c.h * 0.8)) / 2,
                                               (int)(c.w * 0.8), (int)(c.h * 0.8)));

        const auto painted = paintedBounds (paintComponent (about));
        EXPECT_FALSE (painted.isEmpty());
        // Two pixels of slack leave room for glyph edges that reach slightly past the layout's
        // box.
        EXPECT_TRUE (area.expanded (2).contains (painted)) << painted.toString();
    }

    // 350 x 200 already fits at its start scale of about 1: the name keeps its 56 points.
    about.setSize (350, 200);
    EXPECT_NEAR (largestFont (about.createText (0, about.getStartScale())), 56.0f, 0.01f);

    // Too large a scale shrinks the fonts, too small grows them.
    EXPECT_LT (largestFont (about.createText (0, 5.0f)), 56.0f);
    // A start scale of 0.2 alone would give 11.2 points, so a larger result proves that the fit
    // also works upwards.
    EXPECT_GT (largestFont (about.createText (0, 0.2f)), 0.2f * 56.0f);
}

TEST (AboutProductCompTest, areasWithoutRoomPaintNothingOrStayFinite)
{
    FrameWithProduct f;
    AboutProductComp about (*f.product);

    // Zero on both sides or on one, and areas of a few pixels, where a ratio of text to room can
    // divide by zero or become huge.
    for (auto size : {juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (0, 200),
                      juce::Point<int> (350, 0), juce::Point<int> (3, 2), juce::Point<int> (350, 1)})
    {
        SCOPED_TRACE (size.toString());
        about.setSize (size.x, size.y);

        const auto layout = about.createText (0, about.getStartScale());
        for (auto h : fontHeights (layout))
        {
            EXPECT_TRUE (std::isfinite (h));
            // 0.1 to 10000 is the range that juce::Font itself limits heights to.
            EXPECT_GE (h, 0.1f);
            EXPECT_LE (h, 10000.0f);
        }

        const auto image = paintComponent (about);
        // A blank image is required just where a side is zero. The tiny areas may or may not show
        // a pixel; they merely have to get through painting.
        if (size.x == 0 || size.y == 0)
            EXPECT_TRUE (paintedBounds (image).isEmpty());
        snapshot (about);
    }

    // Without height there is no ratio to fit by: the fit stops at the start scale.
    about.setSize (350, 0);
    EXPECT_NEAR (largestFont (about.createText (0, about.getStartScale())), 56.0f, 0.01f);
}

TEST (AboutProductCompTest, aPanelWhoseProductIsGoneDrawsNothing)
{
    // The frame is on the heap so that the callback can destroy it while the panel, which was
    // built on its product, is still alive.
    auto f = std::make_unique<FrameWithProduct>();
    AboutProductComp about (*f->product);
    about.setSize (350, 200);
    paintAndClickAfter (about, [&] { f.reset(); });
    EXPECT_TRUE (paintedBounds (paintComponent (about)).isEmpty());
    // A late change message, here with a null source, must also be harmless once the product has
    // gone.
    about.changeListenerCallback (nullptr);
}

TEST (AboutProductCompTest, logoHasItsImagesSize)
{
    FrameWithProduct f;
    Logo none (*f.product);
    EXPECT_EQ (none.getBounds(), juce::Rectangle<int>());
    EXPECT_FALSE (none.hasImage());
    // A size set by hand must not make a logo without an image draw anything.
    none.setSize (20, 20);
    EXPECT_TRUE (paintedBounds (paintComponent (none)).isEmpty());

    TestDataFolders folders;
    OrboFrame frame;
    auto* product = new LogoProduct (frame);
    Logo logo (*product);
    EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
    const auto image = paintComponent (logo);
    // With tolerance 0, all 600 pixels must be pure red, which rules out blending at the edges.
    EXPECT_EQ (countPixelsNear (image, juce::Colours::red, image.getBounds(), 0), 30 * 20);

    logo.setSize (60, 40);
    EXPECT_EQ (paintedBounds (paintComponent (logo)), juce::Rectangle<int> (0, 0, 30, 20)) << "never scaled";
}

TEST (AboutProductCompTest, iconIsDrawnInTheCentredSquare)
{
    BriskoLook::getInstance();
    ASSERT_TRUE (SVGIcon::getInstance()->hasIcon ("logo3"));

    struct Case
    {
        int w, h;
        juce::Rectangle<int> square;
    };

    SVGComp icon ("logo3");
    EXPECT_EQ (icon.getIconId(), "logo3");

    // The square's side is the shorter edge and the spare length is halved: (100 - 40) / 2 = 30.
    // For a width of 101 the odd pixel is dropped, so 61 / 2 also gives 30.
    for (auto c : {Case{100, 40, {30, 0, 40, 40}}, Case{40, 100, {0, 30, 40, 40}}, Case{64, 64, {0, 0, 64, 64}},
                   Case{101, 40, {30, 0, 40, 40}}})
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        icon.setSize (c.w, c.h);
        EXPECT_EQ (icon.getIconArea(), c.square);

        const auto image = paintComponent (icon);
        const auto painted = paintedBounds (image);
        EXPECT_TRUE (c.square.contains (painted)) << painted.toString();
        // Fitted with its proportions: centred, and scaled with the square.
        EXPECT_LE (std::abs (painted.getCentreX() - c.square.getCentreX()), 1);
        EXPECT_LE (std::abs (painted.getCentreY() - c.square.getCentreY()), 1);
        // The longer painted side must fill at least 80% of the square, 32 of 40 pixels, which
        // leaves room for a margin inside the drawing.
        EXPECT_GE (std::max (painted.getWidth(), painted.getHeight()), c.square.getWidth() * 8 / 10)
            << painted.toString();
        EXPECT_GT (countPixelsNear (image, juce::Colours::white, painted, 0), 0);
    }

    for (auto size : {juce::Point<int> (0, 0), juce::Point<int> (0, 40), juce::Point<int> (1, 1)})
    {
        icon.setSize (size.x, size.y);
        snapshot (icon);
    }

    // An id without an icon leaves the component blank at a normal size.
    SVGComp unknown ("no such icon");
    unknown.setSize (100, 40);
    EXPECT_TRUE (paintedBounds (paintComponent (unknown)).isEmpty());
}
