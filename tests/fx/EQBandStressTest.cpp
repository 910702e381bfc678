#include "ChainTestTypes.h"

#include "Orbolib/fx/EQBand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int blockSize = 256;
constexpr double rate = 44100.0;

using Coefficients = BiquadPeakEQCoeffs::Coefficients;

bool sameSet (const Coefficients& a, const Coefficients& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

struct Setting
{
    double frequency, gain, width;
};

void apply (EQBand& band, const Setting& s)
{
    band.setFrequency (s.frequency);
    band.setGain (s.gain);
    band.setWidth (s.width);
}

SSE2Buffer noise (unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    SSE2Buffer b (blockSize);
    for (int k = 0; k < blockSize; ++k)
        b[k] = _mm_set_pd (value (random), value (random));
    return b;
}
} // namespace

TEST (EQBandStress, blocksDuringEditsUseWholeSetsAndEndAsABandSetToTheLastValues)
{
    // Each edit moves one of the three between two values, so every set a block can meet is the
    // set of one of these eight combinations; a set mixed from two computations is none of them.
    const double frequencies[] = {0.3, 0.7};
    const double gains[] = {-0.6, 0.8};
    const double widths[] = {-0.5, 0.5};

    std::vector<Coefficients> whole;
    for (double f : frequencies)
        for (double g : gains)
            for (double w : widths)
            {
                EQBand reference;
                reference.prepare (blockSize, rate);
                apply (reference, {f, g, w});
                whole.push_back (reference.getCoefficients());
            }

    EQBand band;
    band.prepare (blockSize, rate);
    apply (band, {frequencies[0], gains[0], widths[0]});

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0}, mixed{0};
    std::thread audio (
        [&]
        {
            unsigned seed = 1;
            while (running.load())
            {
                auto block = noise (seed++);
                band.processDoubleBlock (block);

                const auto used = band.getCoefficientsForBlock();
                bool known = false;
                for (const auto& w : whole)
                    known = known || sameSet (w, used);
                if (!known)
                    ++mixed;
                ++blocks;
            }
        });

    // The edits overlap running blocks from the first one on.
    const auto start = juce::Time::getMillisecondCounter();
    while (blocks.load() == 0 && juce::Time::getMillisecondCounter() - start < 10000)
        std::this_thread::yield();
    ASSERT_GT (blocks.load(), 0);

    int index[3] = {0, 0, 0};
    for (int edit = 0; edit < 1000000 && juce::Time::getMillisecondCounter() - start < 500; ++edit)
    {
        const int which = edit % 3;
        index[which] ^= 1;
        if (which == 0)
            band.setFrequency (frequencies[index[0]]);
        else if (which == 1)
            band.setGain (gains[index[1]]);
        else
            band.setWidth (widths[index[2]]);
    }

    // The last values written: frequency high, gain low, width high.
    const Setting last{frequencies[1], gains[0], widths[1]};
    apply (band, last);

    const int blocksDuringEdits = blocks.load();
    running = false;
    audio.join();
    EXPECT_GT (blocksDuringEdits, 1);
    EXPECT_EQ (mixed.load(), 0);

    // From a cleared filter memory, the band filters as one freshly set to the last values.
    EQBand fresh;
    fresh.prepare (blockSize, rate);
    apply (fresh, last);
    band.prepare (blockSize, rate);

    for (unsigned b = 0; b < 4; ++b)
    {
        auto edited = noise (1000 + b);
        auto expected = edited;
        band.processDoubleBlock (edited);
        fresh.processDoubleBlock (expected);
        for (int k = 0; k < blockSize; ++k)
            for (int l = 0; l < 2; ++l)
                ASSERT_EQ (lane (edited, k, l), lane (expected, k, l)) << "block " << b << " frame " << k;
    }
}
