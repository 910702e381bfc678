#pragma once

#include <atomic>
#include <cmath>

/**
    The two process-wide exponential tables that turn a pitch into a playback rate without an
    exp2 per sample. Entry i of the rising table is 2^(i / 12000), of the falling one 2^(-i / 12000):
    one step is a thousandth of a semitone, 1200 semitones each way. Filled once, never freed.
*/
struct PitchTables
{
    static constexpr int size = 1200000;

    static const float* getRising() noexcept;
    static const float* getFalling() noexcept;
    static bool isFilled() noexcept;

    /** The rate multiplier 2^(semitones / 12), interpolated between table entries. Out-of-range
        pitches are held at the table's end and NaN counts as 0, since pitch comes from files and
        modulation. The tables must be filled. */
    static float getFactor (float semitones) noexcept // audio thread
    {
        auto x = semitones * 1000.0f;

        if (std::isnan (x))
            x = 0.0f;

        const float* table = x >= 0.0f ? getRising() : getFalling();
        x = std::fabs (x);

        constexpr auto lastStart = size - 2;
        if (x >= (float)lastStart + 1.0f)
            return table[lastStart + 1];

        const auto n = (int)x;
        const auto f = x - (float)n;
        return f * table[n + 1] + (1.0f - f) * table[n];
    }
};

/** Fills both tables unless that has been done; safe to call from several threads at once.
    Returns whether this call filled them. */
bool fillPitchTables();
