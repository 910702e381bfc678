/*
 * Checks the level meters and their view by feeding hand-made blocks or peaks and reading back
 * numbers or pixels. Meter measures only while a MeterGUI is attached to it, so a view is created
 * before any reading is expected, and a mouse click on that view clears level and hold. SSE2Meter
 * and Peakmeter collect raised values instead and turn them into readings when timerCallback runs.
 * The tests call it by hand, so one call stands for one tick.
 */
#include "Orbolib/fx/Meter.h"
#include "../gui/PaintHelpers.h"
#include "Orbolib/fx/MeterGUI.h"
#include "Orbolib/fx/Peakmeter.h"
#include "Orbolib/fx/SSE2Meter.h"
#include "Orbolib/gui/BriskoLook.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
/** A block of frames whose lanes hold the given values. */
SSE2Buffer constant (int frames, double firstLane, double secondLane)
{
    SSE2Buffer b (frames);
    for (int i = 0; i < frames; ++i)
    {
        // Frames are interleaved: frame i sits at 2 * i and 2 * i + 1, so frame 3 fills doubles 6
        // and 7.
        b.getDoubles()[2 * i] = firstLane;
        b.getDoubles()[2 * i + 1] = secondLane;
    }
    return b;
}

__m128d pair (double firstLane, double secondLane)
{
    // _mm_set_pd takes the high lane first, so the arguments are swapped to put firstLane into the
    // low lane.
    return _mm_set_pd (secondLane, firstLane);
}
} // namespace

TEST (Meter, levelFallsByFullScalePerSecondAndHoldStaysUntilMouseUp)
{
    Meter meter;
    // Without an attached view the meter would ignore its blocks and the holds would stay at 0.
    MeterGUI view (meter);
    meter.setSampleRate (48000.0);

    meter.process (constant (1, 1.0, -0.5));
    // 24000 frames at 48000 Hz are half a second: channel 0 falls from 1.0 to 0.5, channel 1 from
    // 0.5 to 0.
    meter.process (constant (24000, 0.0, 0.0));

    EXPECT_NEAR (meter.getLevel (0), 0.5, 1e-9);
    EXPECT_EQ (meter.getLevel (1), 0.0) << "a level never falls below 0";
    EXPECT_EQ (meter.getHold (0), 1.0);
    EXPECT_EQ (meter.getHold (1), 0.5) << "the hold keeps the magnitude";

    meter.process (constant (48000, 0.0, 0.0));
    EXPECT_EQ (meter.getHold (0), 1.0);

    view.mouseUp (makeMouseEvent (view));
    EXPECT_EQ (meter.getHold (0), 0.0);
    EXPECT_EQ (meter.getLevel (0), 0.0);

    meter.process (constant (16, 0.25, 0.0));
    EXPECT_EQ (meter.getHold (0), 0.25) << "after a reset the meter runs on from zero";
}

TEST (Meter, withoutViewsKeepsItsState)
{
    Meter meter;
    meter.setSampleRate (48000.0);
    meter.process (constant (8, 1.0, 1.0));
    EXPECT_EQ (meter.getHold (0), 0.0) << "never had a view";

    auto view = std::make_unique<MeterGUI> (meter);
    EXPECT_EQ (meter.getNumViews(), 1);
    meter.process (constant (1, 0.8, 0.6));
    view.reset();
    EXPECT_EQ (meter.getNumViews(), 0);

    // No view is attached now, so this block neither raises channel 0 to 1.0 nor lets channel 1
    // fall. Both keep the values of the one frame processed while the view was alive.
    meter.process (constant (48000, 1.0, 0.0));
    EXPECT_EQ (meter.getLevel (0), 0.8);
    EXPECT_EQ (meter.getLevel (1), 0.6);
    EXPECT_EQ (meter.getHold (0), 0.8);
}

TEST (Meter, ignoresNonFiniteFrames)
{
    Meter meter;
    MeterGUI view (meter);
    meter.process (constant (1, 0.5, 0.5));
    // NaN compares false with every number, so one that got stored could stick in the hold.
    meter.process (constant (1, std::nan (""), 0.25));
    EXPECT_EQ (meter.getHold (0), 0.5);
}

TEST (MeterGUI, holdTextReadsInDecibels)
{
    struct Case
    {
        double hold;
        const char* text;
    };

    // The text is 20 * log10 (hold) with two decimals: 0.5 gives -6.0206, shown as -6.02. Zero has
    // no finite logarithm and reads "-inf".
    for (const auto& c : {Case{0.0, "-inf"}, Case{1.0, "0.00"}, Case{0.5, "-6.02"}, Case{2.0, "6.02"}})
        EXPECT_EQ (MeterGUI::getHoldText (c.hold), c.text) << c.hold;
}

TEST (MeterGUI, drawsHorizontalBarsWhenWideAndVerticalBarsWhenTall)
{
    Meter meter;
    MeterGUI view (meter);
    const auto dark = BriskoLook::getInstance()->darkColour;
    const auto colour = meter.getColour();
    EXPECT_EQ (colour, juce::Colour (108, 150, 196));

    // Holds of 1.0 (channel 0, the second lane) and 0.5 (channel 1); after half a second the
    // levels are 0.5 and 0.
    meter.process (constant (1, 0.5, 1.0));
    // No sample rate is set here; 22050 frames are half a second only at 44100 Hz, the rate this
    // test relies on.
    meter.process (constant (22050, 0.0, 0.0));

    // The readouts sit in the middle 100 pixels; the checks stay clear of them.
    view.setSize (240, 20);
    // At a width of 240, full scale ends at 240 * 5 / 6 = 200, so x = 195 lies inside the hold of
    // 1.0 and x = 205 beyond it.
    auto wide = paintComponent (view);
    EXPECT_TRUE (isNear (wide.getPixelAt (10, 5), colour)) << "top half: channel 0";
    EXPECT_TRUE (isNear (wide.getPixelAt (60, 5), colour));
    EXPECT_FALSE (isNear (wide.getPixelAt (195, 5), colour));
    EXPECT_FALSE (isNear (wide.getPixelAt (195, 5), dark))
        << "the hold at full scale reaches 5/6 of the width";
    EXPECT_TRUE (isNear (wide.getPixelAt (205, 5), dark));
    EXPECT_FALSE (isNear (wide.getPixelAt (10, 15), colour)) << "bottom half: channel 1, level 0";
    EXPECT_FALSE (isNear (wide.getPixelAt (10, 15), dark)) << "its hold";
    EXPECT_TRUE (isNear (wide.getPixelAt (190, 15), dark));

    // Over a second of silence empties both levels, then one frame sets them to 1.0 and 0.5. Half
    // of 200 pixels puts the top of the right bar at y = 100, between the probes at 95 and 105.
    meter.process (constant (48000, 0.0, 0.0));
    meter.process (constant (1, 0.5, 1.0));
    view.setSize (20, 200);
    const auto tall = paintComponent (view);
    EXPECT_TRUE (isNear (tall.getPixelAt (5, 5), colour)) << "left bar: channel 0 at full height";
    EXPECT_TRUE (isNear (tall.getPixelAt (15, 105), colour)) << "right bar: channel 1 at half height";
    EXPECT_TRUE (isNear (tall.getPixelAt (15, 95), dark)) << "no hold when vertical";
}

TEST (MeterGUI, viewOfAGoneMeterDrawsOnlyItsBackground)
{
    auto meter = std::make_unique<Meter>();
    MeterGUI view (*meter);
    meter->process (constant (1, 1.0, 1.0));
    // The meter goes first here, while in the other tests the view is declared later and so
    // destroyed earlier. From now on neither painting nor a click may touch the meter.
    meter.reset();

    view.setSize (200, 20);
    const auto image = paintComponent (view);
    EXPECT_TRUE (isNear (image.getPixelAt (10, 5), BriskoLook::getInstance()->darkColour));
    view.mouseUp (makeMouseEvent (view));
}

TEST (SSE2Meter, gaugesRiseFastFallSlowlyAndLowerThePeakInTenDecibelSteps)
{
    SSE2Meter meter;

    for (int tick = 0; tick < 10; ++tick)
        meter.timerCallback();
    EXPECT_EQ (meter.getGain1().getValue(), -128.0) << "silence clamps to the parameter's floor";

    for (int tick = 0; tick < 80; ++tick)
    {
        // The peak is raised again before each tick because the tick itself lowers the stored
        // value once the display is close to it.
        meter.raisePeak (pair (1.0, 0.0));
        meter.timerCallback();
    }
    EXPECT_NEAR (meter.getGain1().getValue(), 0.0, 1e-6);
    EXPECT_EQ (meter.getGain2().getValue(), -128.0) << "the lanes are independent";

    // Every tick within 0.5 dB of the display takes 10 dB off the stored peak, also the tick that
    // saw it raised; once the peak stops it falls by 10 dB per tick.
    EXPECT_NEAR (meter.getPeak (0), std::pow (10.0, -0.5), 1e-12);
    for (int tick = 1; tick <= 3; ++tick)
    {
        // The stored peak goes from -10 dB to -20, -30 and -40 dB in these three ticks, while the
        // display has not yet lost 10 dB.
        meter.timerCallback();
        EXPECT_NEAR (meter.getPeak (0), std::pow (10.0, -(tick + 1) / 2.0), 1e-12) << "tick " << tick;
    }
    EXPECT_LT (meter.getDisplayValue (0), 0.0);
    EXPECT_GT (meter.getDisplayValue (0), -10.0) << "the display falls slowly";

    meter.reset();
    EXPECT_LT (meter.getPeak (0), 1e-200);
    EXPECT_EQ (meter.getGain1().getValue(), -128.0) << "the reset shows at once";
    EXPECT_TRUE (meter.getGain1().isReadOnly());
    EXPECT_TRUE (meter.getGain1().isDisplayOnly());
    EXPECT_EQ (meter.getGain1().getIconName(), "gauge");
}

TEST (Peakmeter, showsTheReadingOfItsModeAndLetsValuesFall)
{
    struct Case
    {
        int mode;
        double value; // raised into the mode's pair, both lanes
        double reduction;
        double reduction2;
    };

    // A raised 1.0 reads as a factor of 2 on a 24 dB scale: 6.0206 / 24 is about 0.2509.
    const double grPosition = 20.0 * std::log10 (2.0) / 24.0;

    // In the input and output cases the second reading stays at 0.5 whatever is raised; in gain
    // reduction mode it moves with the first.
    for (const auto& c :
         {Case{Peakmeter::inputMode, 1.0, 0.75, 0.5}, Case{Peakmeter::inputMode, 0.0, 0.0, 0.5},
          Case{Peakmeter::outputMode, 4.0, 1.0, 0.5},
          Case{Peakmeter::gainReductionMode, 1.0, grPosition, grPosition}})
    {
        // A new meter for each case starts in gain reduction mode and carries no value over from
        // the case before.
        Peakmeter meter;
        EXPECT_EQ (meter.getMode(), Peakmeter::gainReductionMode);
        meter.getMeterMode().setValue (c.mode);
        ASSERT_EQ (meter.getMode(), c.mode);

        const auto v = pair (c.value, c.value);
        if (c.mode == Peakmeter::inputMode)
            meter.raiseInput (v);
        else if (c.mode == Peakmeter::outputMode)
            meter.raiseOutput (v);
        else
            meter.raiseGainReduction (v);

        meter.timerCallback();
        EXPECT_NEAR (meter.getReduction().getNormalisedValue(), c.reduction, 1e-12) << "mode " << c.mode;
        EXPECT_NEAR (meter.getReduction2().getNormalisedValue(), c.reduction2, 1e-12) << "mode " << c.mode;
    }

    Peakmeter meter;
    // One tick multiplies both lanes by 0.9. Lane 1 comes to 0.00009, under the 0.0001 limit, and
    // is set to 0 instead of fading on.
    meter.raiseInput (pair (1.0, 0.0001));
    meter.timerCallback();
    EXPECT_DOUBLE_EQ (meter.getInput (0), 0.9);
    EXPECT_EQ (meter.getInput (1), 0.0) << "0.9 x 0.0001 is below 0.0001";
    EXPECT_EQ (meter.getMeterMode().getText(), "Gr");
}
