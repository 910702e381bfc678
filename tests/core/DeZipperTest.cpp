#include "Orbolib/core/DeZipper.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DeZipper, NewSmootherIsOff)
{
    DeZipper z;
    EXPECT_EQ (z.approach, 0.0);
    EXPECT_EQ (z.keep, 1.0);
    EXPECT_TRUE (z.isOff());
    EXPECT_EQ (z.y, 0.0);
    EXPECT_EQ (z.getSampleRate(), 44100.0);
    EXPECT_EQ (z.speed.getIconName(), "clock");
}

TEST (DeZipper, CoefficientsFollowSpeedAndRate)
{
    struct Case
    {
        double speed, rate, approach;
    };

    // Up to 1 the rate scales the approach; below 44.1 kHz a fast lag is held at "follow at once".
    const Case cases[] = {
        {1.0, 44100.0, 1.0},       {1.0, 88200.0, 0.5}, {0.0034, 88200.0, 0.0017},
        {0.0034, 44100.0, 0.0034}, {1.0, 22050.0, 1.0}, {0.5, 11025.0, 1.0},
        {0.25, 22050.0, 0.5},      {0.0, 22050.0, 0.0}, {1.0, 192000.0, 44100.0 / 192000.0},
    };

    for (const auto& c : cases)
    {
        DeZipper z;
        z.setSampleRate (c.rate);
        z.speed.setValue (c.speed);
        SCOPED_TRACE (juce::String (c.speed) + " at " + juce::String (c.rate));
        EXPECT_NEAR (z.approach, c.approach, 1e-12);
        EXPECT_NEAR (z.keep, 1.0 - c.approach, 1e-12);
        EXPECT_EQ (z.isOff(), c.approach == 0.0);
    }
}

TEST (DeZipper, RestoredSpeedOutsideTheRangeStaysStable)
{
    // Restores run with clamping off, so the stored speed itself stays out of range.
    for (const auto& [stored, approach] : {std::pair{-0.5, 0.0}, std::pair{3.0, 1.0}})
    {
        DeZipper z;
        juce::XmlElement parent ("state");
        auto* e = parent.createNewChildElement ("parameter");
        e->setAttribute ("name", "speed");
        e->setAttribute ("value", stored);

        z.speed.restoreFromParentXml (parent, 0, nullptr);
        EXPECT_EQ (z.speed.getValue(), stored);
        EXPECT_EQ (z.approach, approach);
        EXPECT_EQ (z.keep, 1.0 - approach);
    }
}

TEST (DeZipper, RatesThatAreNotPositiveAndFiniteAreIgnored)
{
    DeZipper z;
    z.setSampleRate (88200.0);
    z.speed.setValue (1.0);

    for (double bad : {0.0, -44100.0, std::numeric_limits<double>::infinity(), std::nan ("")})
    {
        z.setSampleRate (bad);
        EXPECT_EQ (z.getSampleRate(), 88200.0);
        EXPECT_TRUE (std::isfinite (z.approach) && std::isfinite (z.keep));
        EXPECT_EQ (z.approach, 0.5);
    }

    // Prepared with 0 before any rate arrived (an item joins its list before the list is prepared).
    DeZipper fresh;
    fresh.setSampleRate (0.0);
    fresh.speed.setValue (0.3);
    EXPECT_NEAR (fresh.approach, 0.3, 1e-12);
    EXPECT_FALSE (fresh.isOff());
}

TEST (DeZipper, RecursionWithTheCoefficientsConverges)
{
    // At 22.05 kHz an unclamped speed 1 would give y = 2v − y: a square wave that never settles.
    DeZipper z;
    z.setSampleRate (22050.0);
    z.speed.setValue (1.0);

    for (int i = 0; i < 8; ++i)
        z.y = z.keep * z.y + z.approach * 1.0;

    EXPECT_EQ (z.y, 1.0);
}
