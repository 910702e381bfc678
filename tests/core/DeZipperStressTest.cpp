#include "Orbolib/core/DeZipper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The audio thread reads the pair while host automation changes the speed on its thread and the
// message thread changes the rate: every pair read belongs to one computation, and the last
// one published follows the last speed and rate.
TEST (DeZipperStress, PairIsNeverTornAndSettlesOnTheLastInputs)
{
    DeZipper z;
    z.setSampleRate (44100.0);

    const double speeds[] = {0.25, 0.5};
    const double rates[] = {44100.0, 88200.0};

    std::atomic<int> writersDone{0};
    std::atomic<int> tornReads{0};
    std::atomic<int> unknownReads{0};
    std::atomic<long> reads{0};

    std::thread reader (
        [&]
        {
            while (writersDone.load() < 2)
            {
                const auto pair = z.getCoefficients();
                if (pair.keep != 1.0 - pair.approach)
                    ++tornReads;

                bool known = pair.approach == 0.0;
                for (double s : speeds)
                    for (double r : rates)
                        known = known || pair.approach == 44100.0 / r * s;
                if (!known)
                    ++unknownReads;
                ++reads;
            }
        });

    constexpr int rounds = 20000;
    std::thread host (
        [&]
        {
            for (int i = 0; i < rounds; ++i)
                z.speed.setValue (speeds[i % 2]);
            ++writersDone;
        });

    for (int i = 0; i < rounds; ++i)
        z.setSampleRate (rates[i % 2]);
    ++writersDone;

    host.join();
    reader.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (tornReads.load(), 0);
    EXPECT_EQ (unknownReads.load(), 0);

    const auto last = z.getCoefficients();
    EXPECT_EQ (last.approach, 44100.0 / rates[(rounds - 1) % 2] * speeds[(rounds - 1) % 2]);
    EXPECT_EQ (last.keep, 1.0 - last.approach);
}
