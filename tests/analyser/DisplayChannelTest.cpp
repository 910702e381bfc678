/*
 * Follows spectra through the display channel, from pushed values to decayed levels, decibels,
 * per-column levels and peaks, and finally painted pixels. Some tests hand the channel a flat
 * spectrum directly, while others send sample blocks through the analyser and let draw fetch the
 * result. The settings object is shared by analyser, renderer and channel, so a changed order or
 * sample rate affects all of them. Changes announced by message only take effect once pumpMessages
 * has run.
 */
#include "AnalyserTestHelpers.h"

#include "Orbolib/analyser/StereoAnalyzerClientChannel.h"

#include "../gui/PaintHelpers.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace analyserTest;

namespace
{
// The lowest finite float. The peaks are refilled with it on a reset, so that whatever level comes
// next is higher.
constexpr float lowest = -3.4028235e38f;

// Order 8 gives a transform of 256 values, and a slope of 0 keeps the tilt from shifting the
// expected decibels. The members are declared in dependency order, because each takes the address
// of earlier ones and must be destroyed before them.
struct DisplayFixture : ::testing::Test
{
    DisplayFixture()
    {
        settings.getOrderParameter().setValue (8.0);
        settings.getSlopeParameter().setValue (0.0);
        settings.setSampleRate (44100.0);
        channel.getEnableParameter().setValue (1.0);
    }

    // Bypasses the analyser and gives every bin the same value. The size is read from the settings
    // at the time of the call, so a test that changes the order gets a spectrum of matching
    // length.
    void pushConstant (float value)
    {
        std::vector<float> spectrum ((size_t) settings.getDftSize(), value);
        channel.pushSpectrum (spectrum.data(), (int) spectrum.size());
    }

    AnalyserSettings settings;
    StereoAnalyzer analyser{&settings};
    StereoAnalyzerRenderer renderer{&analyser, &settings};
    StereoAnalyzerClientChannel channel{0, &renderer, "post"};
};
} // namespace

TEST_F (DisplayFixture, nameIconAndColour)
{
    EXPECT_EQ (channel.getEnableParameter().getName(), "enabledleftpost");
    EXPECT_EQ (channel.getEnableParameter().getIconName(), "c_left");
    EXPECT_EQ (channel.getColour(), juce::Colours::white);
    // Index 7 belongs to no known channel, so the name is built without a channel part: "enabled"
    // followed directly by "pre".
    StereoAnalyzerClientChannel other (7, &renderer, "pre");
    EXPECT_EQ (other.getEnableParameter().getName(), "enabledpre");
}

TEST_F (DisplayFixture, aValueOfZeroGivesMinus300DecibelsBeforeTheTilt)
{
    // The logarithm of 0 is minus infinity, so a finite floor has to take its place before later
    // arithmetic uses the level.
    pushConstant (0.0f);
    channel.updateDisplay (100, 50);
    ASSERT_EQ ((int) channel.getTilted().size(), 256);
    for (float t : channel.getTilted())
        ASSERT_FLOAT_EQ (t, -300.0f);
}

TEST_F (DisplayFixture, releaseLetsLevelsFallGeometricallyAndRiseAtOnce)
{
    struct Case
    {
        double release;
        float afterFall;
    };
    // The factor per pushed spectrum is release to the power 0.1. At 0.5 a level of 1 falls to
    // about 0.933 after one push, at 0 it drops at once, and at 1 it holds.
    const Case cases[] = {{0.0, 0.0f}, {0.5, (float) std::pow (0.5, 0.1)}, {1.0, 1.0f}};
    for (const auto& c : cases)
    {
        settings.getReleaseParameter().setValue (c.release);
        pushConstant (0.0f);
        pushConstant (1.0f);
        EXPECT_FLOAT_EQ (channel.getDecayed()[3], 1.0f) << c.release;
        pushConstant (0.0f);
        EXPECT_NEAR (channel.getDecayed()[3], c.afterFall, 1e-6f) << c.release;
        // Lets the level sink further before the next row. At release 0.5 the 31 falling pushes
        // leave about 0.12, so the next push of 1 still has a rise to show.
        for (int i = 0; i < 30; ++i)
            pushConstant (0.0f);
    }
}

TEST_F (DisplayFixture, anEmptyBinIsDrawnAtTheBottomEdge)
{
    // At 16 kHz the columns above 16 kHz lie past the spectrum: their ranges are empty after clipping.
    settings.setSampleRate (16000.0);
    pushConstant (1.0f);
    const int width = 1000, height = 80;
    channel.updateDisplay (width, height);

    int empty = 0;
    // NaN marks a column that has no bins. Its drawing position must still be an ordinary number,
    // here the height, because a NaN coordinate would spoil the path.
    for (int i = 0; i < width; ++i)
        if (std::isnan (channel.getLevels()[(size_t) i]))
        {
            ++empty;
            EXPECT_EQ (channel.getLevelPositions()[(size_t) i], (float) height) << i;
        }
    // Without this count the loop above could pass by finding no empty column at all.
    EXPECT_GT (empty, 0);
    EXPECT_TRUE (std::isnan (channel.getLevels()[(size_t) width - 1]));
    EXPECT_FALSE (std::isnan (channel.getLevels()[(size_t) width / 2]));
}

TEST_F (DisplayFixture, aPeakResetRefillsThePeaksOncePerRequest)
{
    pushConstant (1.0f);
    channel.updateDisplay (50, 40);
    auto peaksAreLowest = [&] {
        for (float p : channel.getPeaks())
            if (p != lowest)
                return false;
        return true;
    };
    ASSERT_FALSE (peaksAreLowest());

    settings.requestPeakReset();
    // The request reaches the channel as an asynchronous change message, so the peaks are not
    // refilled until the message queue has run.
    pumpMessages();
    EXPECT_TRUE (peaksAreLowest());

    // Raises the peaks again, so that an unwanted second reset would be visible. The following
    // message carries no new request, and the earlier one must already be used up.
    channel.updateDisplay (50, 40);
    ASSERT_FALSE (peaksAreLowest());
    settings.notifyChanged();
    pumpMessages();
    EXPECT_FALSE (peaksAreLowest()) << "a later change message does not reset again";
}

TEST_F (DisplayFixture, lowRatesNarrowAndWideDisplaysStayInsideTheArrays)
{
    struct Case
    {
        double rate;
        int width;
    };
    // Rates of 0 and -1 and a width of a single column are included because divisions and bin
    // ranges degenerate there. The arrays must still match the width, and the positions must not
    // be NaN.
    const Case cases[] = {{16000.0, 1}, {16000.0, 1000}, {44100.0, 1}, {8000.0, 3}, {-1.0, 20}, {0.0, 20}, {192000.0, 700}};

    for (const auto& c : cases)
    {
        settings.setSampleRate (c.rate);
        pushConstant (0.25f);
        channel.updateDisplay (c.width, 60);
        EXPECT_EQ ((int) channel.getLevelPositions().size(), c.width);
        EXPECT_EQ ((int) channel.getPeaks().size(), c.width);
        for (float y : channel.getLevelPositions())
            EXPECT_FALSE (std::isnan (y)) << c.rate << " " << c.width;
    }

    // One column shows the right edge, 22000 Hz, which at 44.1 kHz holds the level of the top bins.
    settings.setSampleRate (44100.0);
    channel.updateDisplay (1, 60);
    EXPECT_FLOAT_EQ (channel.getLevels()[0], 20.0f * std::log10 (0.25f));
}

TEST_F (DisplayFixture, orderChangesBeforeNewSamplesPaintWithinBounds)
{
    pushBlock (analyser, stereoBlock (256, tone (20, 256), silence()));
    auto paint = [&] { return paintWith (1000, 100, [&] (juce::Graphics& g) { channel.draw (g, 1000, 100, juce::Colours::red); }); };
    paint();

    // The orders jump both up and down. The first paint in the loop meets settings that are
    // already new while the samples are still from the old transform size; the second follows a
    // block of the new size, after which the two sizes must agree.
    for (double order : {10.0, 8.0, 16.0, 1.0, 8.0})
    {
        settings.getOrderParameter().setValue (order);
        pumpMessages();
        paint();
        pushBlock (analyser, stereoBlock (settings.getDftSize(), tone (2, settings.getDftSize()), silence()));
        paint();
        EXPECT_EQ (channel.getTransformSize(), settings.getDftSize());
        EXPECT_EQ ((int) channel.getPeaks().size(), 1000);
    }
}

TEST_F (DisplayFixture, drawPaintsIntoAnImageOnlyWhenEnabled)
{
    settings.getCenterParameter().setValue (0.0);
    pushBlock (analyser, stereoBlock (256, tone (30, 256), silence()));
    auto image = paintWith (200, 100, [&] (juce::Graphics& g) { channel.draw (g, 200, 100, juce::Colours::red); });
    const auto painted = paintedBounds (image);
    EXPECT_FALSE (painted.isEmpty());
    EXPECT_EQ (painted.getBottom(), 100) << "the area is filled down to the bottom edge";

    channel.getEnableParameter().setValue (0.0);
    // Samples keep arriving after the channel is disabled, so the empty image is due to the switch
    // and not to a lack of data.
    pushBlock (analyser, stereoBlock (256, tone (30, 256), silence()));
    image = paintWith (200, 100, [&] (juce::Graphics& g) { channel.draw (g, 200, 100, juce::Colours::red); });
    EXPECT_TRUE (paintedBounds (image).isEmpty());
}

TEST_F (DisplayFixture, theAreaBelowTheCurveIsTheHatchTiledAtHalfOpacityAfterResizesAndColourChanges)
{
    settings.getCenterParameter().setValue (0.0);
    struct Case
    {
        int width, height;
        juce::Colour colour;
    };
    // A smaller size, a colour change at the same size, then a larger size again.
    const Case cases[] = {{200, 100, juce::Colours::red},
                          {150, 80, juce::Colours::red},
                          {150, 80, juce::Colour (0xff589fff)},
                          {260, 120, juce::Colour (0xff589fff)}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " " + c.colour.toString());
        channel.setColour (c.colour);
        // A click: every bin has a level, so the fill spans the width.
        pushBlock (analyser, stereoBlock (256, [] (int n) { return n == 0 ? 4.0f : 0.0f; }, silence()));
        const auto drawn = paintWith (c.width, c.height,
                                      [&] (juce::Graphics& g) { channel.draw (g, c.width, c.height, c.colour); });
        // Builds the reference picture: the tile for index 0, the fixture's channel, laid from the
        // origin over the whole area at half opacity. The pixels only agree if draw anchors its
        // pattern at the same origin and has renewed anything it keeps for an earlier size or
        // colour.
        const auto tiled = paintWith (c.width, c.height,
                                      [&] (juce::Graphics& g)
                                      {
                                          const auto tile = StereoAnalyzerClientChannel::createHatchImage (0, c.colour);
                                          g.setTiledImageFill (tile, 0, 0, 0.5f);
                                          g.fillAll();
                                      });

        // Pixels clear of the curve and of the peak line, which runs along the bottom too (a
        // rectangle fill rounds a little differently from a path fill).
        const auto& levels = channel.getLevelPositions();
        const auto& peaks = channel.getPeakPositions();
        ASSERT_EQ ((int) levels.size(), c.width);
        int compared = 0;
        for (int x = 1; x + 1 < c.width; ++x)
        {
            // Since y grows downwards, the largest value over three neighbouring columns is the
            // lowest point the curve or peak line reaches near x. Comparison starts three rows
            // below it, to stay clear of the line's thickness and soft edges.
            float top = 0.0f;
            for (int i = x - 1; i <= x + 1; ++i)
                top = juce::jmax (top, juce::jlimit (0.0f, (float) c.height, levels[(size_t) i]),
                                  juce::jlimit (0.0f, (float) c.height, peaks[(size_t) i]));
            for (int y = (int) std::ceil (top) + 3; y < c.height - 1; ++y, ++compared)
                ASSERT_TRUE (isNear (drawn.getPixelAt (x, y), tiled.getPixelAt (x, y), 4))
                    << x << ", " << y << ": " << drawn.getPixelAt (x, y).toString() << " against "
                    << tiled.getPixelAt (x, y).toString();
        }
        // Demands that more than a tenth of the area was compared, which is over 2000 pixels at
        // 200 x 100. Otherwise a curve lying near the bottom could let the test pass without
        // checking the fill.
        EXPECT_GT (compared, c.width * c.height / 10);
    }
}

TEST (DisplayChannel, hatchImagesDifferPerChannelAndOtherIndexesAreFilledSquares)
{
    const auto colour = juce::Colour (0xff336699);
    juce::Array<juce::Image> images;
    for (int index = 0; index < 4; ++index)
    {
        auto image = StereoAnalyzerClientChannel::createHatchImage (index, colour);
        ASSERT_EQ (image.getWidth(), 10);
        ASSERT_EQ (image.getHeight(), 10);
        ASSERT_EQ (image.getFormat(), juce::Image::ARGB);
        images.add (image);
    }
    auto differs = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_TRUE (differs (images[a], images[b])) << a << " " << b;

    // Index 9 has no pattern of its own and gives an even square in the colour at 0.8 of its
    // alpha.
    const auto plain = StereoAnalyzerClientChannel::createHatchImage (9, colour);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_TRUE (isNear (plain.getPixelAt (x, y), colour.withMultipliedAlpha (0.8f)));

    // Vertical stripes for mid: the columns 0 and 5 carry the full colour.
    EXPECT_TRUE (isNear (images[2].getPixelAt (5, 4), colour));
    // The point (4, 5) lies outside the mid stripes in columns 0 and 5, so full colour here
    // belongs to the side pattern's own stripe.
    EXPECT_TRUE (isNear (images[3].getPixelAt (4, 5), colour));
}
