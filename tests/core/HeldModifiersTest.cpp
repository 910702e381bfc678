/*
 * Checks that scoped overrides of the held modifier keys nest with their C++ scopes, and that
 * another thread reads no keys while an override is active.
 */
#include "Orbolib/core/HeldModifiers.h"

#include <gtest/gtest.h>

#include <thread>

TEST (HeldModifiers, overridesNestAndTheNewestWins)
{
    HeldModifiers::Keys alt;
    alt.alt = true;
    HeldModifiers::Keys shiftCommand;
    shiftCommand.shift = true;
    shiftCommand.command = true;

    {
        HeldModifiers::Override outer (alt);
        EXPECT_TRUE (HeldModifiers::isAltHeld());
        {
            HeldModifiers::Override inner (shiftCommand);
            EXPECT_TRUE (HeldModifiers::now() == shiftCommand);
        }
        EXPECT_TRUE (HeldModifiers::now() == alt);

        // Replaces the whole key set instead of adding to it, so alt reads false afterwards.
        outer.set (shiftCommand);
        EXPECT_TRUE (HeldModifiers::isShiftHeld());
        EXPECT_FALSE (HeldModifiers::isAltHeld());
    }
}

TEST (HeldModifiers, answersNoneHeldOffTheMessageThread)
{
    HeldModifiers::Keys all{true, true, true, true};
    HeldModifiers::Override held (all);
    ASSERT_TRUE (HeldModifiers::now() == all);

    // Starts with all four keys held, so the last comparison passes only if the other thread wrote
    // an empty set.
    HeldModifiers::Keys seen = all;
    std::thread other ([&] { seen = HeldModifiers::now(); });
    other.join();
    EXPECT_TRUE (seen == HeldModifiers::Keys{});
}
