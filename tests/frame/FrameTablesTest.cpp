/*
 * Checks the pitch tables, the version and build texts and the rate kept by EnvelopeTimebase. The
 * tables are shared by the whole process and filled once, so the fixture asks for the fill before
 * each of its tests, and the thread test has to allow for tables that an earlier test has filled.
 * One table holds factors of 1 and above, the other their reciprocals, and getFactor reads between
 * and past their entries.
 */
#include "TestDataFolders.h"

#include <Orbolib/frame/EnvelopeTimebase.h>
#include <Orbolib/frame/PitchTables.h>
#include <Orbolib/frame/Version.h>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace
{
class FrameTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { fillPitchTables(); }

    TestDataFolders folders;
};
} // namespace

TEST_F (FrameTablesTest, tableEntriesAreOctavesAtTwelveThousandSteps)
{
    ASSERT_TRUE (PitchTables::isFilled());
    const auto* rising = PitchTables::getRising();
    const auto* falling = PitchTables::getFalling();

    EXPECT_EQ (1.0f, rising[0]);
    EXPECT_EQ (1.0f, falling[0]);
    EXPECT_FLOAT_EQ (2.0f, rising[12000]);
    EXPECT_FLOAT_EQ (0.5f, falling[12000]);
    EXPECT_FLOAT_EQ (4.0f, rising[24000]);

    // The exponent is the single-precision product of the index and the rounded step.
    const auto i = 777777;
    // The index is below 2^24 and so exact as a float, but the product, about 64.8, is rounded to
    // within 3.8e-6. That moves the factor by up to 2.6e-6 of its value, many float steps, so a
    // product taken in double could fail this exact comparison.
    EXPECT_EQ ((float)std::exp2 ((double)((float)i * 8.333333244e-05f)), rising[i]);
    EXPECT_EQ ((float)std::exp2 ((double)((float)i * -8.333333244e-05f)), falling[i]);
}

TEST_F (FrameTablesTest, lookupGivesTheRateMultiplier)
{
    struct Case
    {
        float semitones;
        float factor;
    };

    // At 1000 steps per semitone, -0.0005 is half a step and 3.1234 is step 3123.4. Taking the
    // nearest entry would be off by about 2.9e-5 and 2.3e-5 of the factor, more than the 1.0e-5
    // allowed, so the lookup has to work between entries.
    const Case cases[] = {{0.0f, 1.0f},
                          {12.0f, 2.0f},
                          {-12.0f, 0.5f},
                          {7.0f, std::exp2 (7.0f / 12.0f)},
                          {-0.0005f, std::exp2 (-0.0005f / 12.0f)},
                          {3.1234f, std::exp2 (3.1234f / 12.0f)}};

    for (const auto& c : cases)
        EXPECT_NEAR (c.factor, PitchTables::getFactor (c.semitones), c.factor * 1.0e-5f) << c.semitones;
}

TEST_F (FrameTablesTest, lookupStaysInsideTheTable)
{
    const auto* rising = PitchTables::getRising();
    const auto* falling = PitchTables::getFalling();
    const auto last = PitchTables::size - 1;

    // 2000 semitones lie beyond the table's 1200: the factor holds at the last entry.
    EXPECT_EQ (rising[last], PitchTables::getFactor (2000.0f));
    EXPECT_EQ (falling[last], PitchTables::getFactor (-2000.0f));
    EXPECT_EQ (rising[last], PitchTables::getFactor (std::numeric_limits<float>::infinity()));
    EXPECT_EQ (falling[last], PitchTables::getFactor (-std::numeric_limits<float>::infinity()));
    EXPECT_NEAR (rising[last], PitchTables::getFactor (1199.9995f), rising[last] * 1.0e-6f);
    // NaN has no position in the table; with either sign bit it has to give the neutral factor.
    EXPECT_EQ (1.0f, PitchTables::getFactor (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (1.0f, PitchTables::getFactor (-std::numeric_limits<float>::quiet_NaN()));
}

TEST (PitchTablesFill, fillsOnceAlsoWhenCalledFromSeveralThreads)
{
    // Run alone, this test finds the tables empty and one thread fills them; after a fixture test
    // they are full and no thread may report a fill.
    const bool filledBefore = PitchTables::isFilled();
    std::atomic<int> fills{0};
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [&fills]
            {
                if (fillPitchTables())
                    ++fills;
            });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (filledBefore ? 0 : 1, fills.load());
    EXPECT_TRUE (PitchTables::isFilled());
    EXPECT_FALSE (fillPitchTables());
    EXPECT_FLOAT_EQ (2.0f, PitchTables::getRising()[12000]);
}

TEST_F (FrameTablesTest, versionAndBuildText)
{
    EXPECT_EQ (1.8, getVersionNumber());
    EXPECT_EQ (juce::String ("1.8"), getVersionText());

    const auto text = getBuildText();
    // Exactly seven lower-case hex digits come before the first space, which is why the separator
    // is looked for at index 7.
    const auto commit = text.upToFirstOccurrenceOf (" ", false, false);
    EXPECT_EQ (7, commit.length()) << text;
    EXPECT_TRUE (commit.containsOnly ("0123456789abcdef")) << text;
    EXPECT_TRUE (text.substring (7).startsWith (" built ")) << text;

    // Weekday, day of month with a dot, month name, time: "Friday 03. May 14:05:09".
    const auto when =
        juce::StringArray::fromTokens (text.fromFirstOccurrenceOf (" built ", false, false), " ", {});
    ASSERT_EQ (4, when.size()) << text;
    EXPECT_TRUE (when[1].endsWithChar ('.') && when[1].length() == 3) << text;
    EXPECT_EQ (8, when[3].length()) << text;
}

TEST_F (FrameTablesTest, envelopeTimebaseKeepsTheRate)
{
    EnvelopeTimebase timebase;
    timebase.setSampleRate (96000.0);
    EXPECT_EQ (96000.0, timebase.getSampleRate());
}
