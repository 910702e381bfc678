/*
 * Changes a pair's sample rate quickly from a second thread while the message thread paints the
 * grid, then checks that the picture settles on the lines of the last rate. The rates reach the
 * view as messages, so the steps in between may be late or merged, and just the end state is
 * compared.
 */
#include "AnalyserViewTestHelpers.h"

#include "Orbolib/analyser/omnilensIO.h"
#include "Orbolib/analyser/omnilensUI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace analyserViews;

namespace
{
/** The columns a 600-pixel grid draws its frequency lines at for a sample rate. */
juce::Array<int> expectedColumns (const juce::Array<float>& frequencies, double rate)
{
    juce::Array<int> columns;
    const double top = rate * 0.5;
    for (auto f : frequencies)
    {
        // The axis is logarithmic, from top / 2205 at x = 0 to top at x = 600. At 32000 Hz top is
        // 16000, so 1000 Hz gives 600 * ln (137.8) / ln (2205) = 383.9, column 383.
        const double x = 600.0 * std::log (2205.0 * f / top) / std::log (2205.0);
        if (x >= 0.0 && x < 600.0)
            columns.addIfNotAlreadyThere ((int)x);
    }
    columns.sort();
    return columns;
}
} // namespace

TEST (omnilensUIStress, ratesSetOnAHostThreadWhileTheGridPaintsEndInTheLastRatesLines)
{
    omnilensIO pair;
    omnilensIOUI view (pair);
    view.setSize (600, 300);
    auto& grid = view.getGrid();
    grid.setContrast (1.0);
    const auto line = look().dimTextColour;
    const auto frequencies = pair.getSettings().getAnalyserSettings().getFrequencies();
    const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0};

    std::atomic<bool> done{false};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 4000; ++i)
            {
                pair.setSampleRate (rates[i % 4]);
                std::this_thread::yield();
            }
            // Not one of the four rates above, so a grid stuck on an earlier rate would differ.
            pair.setSampleRate (32000.0);
            done = true;
        });

    // The message thread keeps painting what the notifier last told it.
    while (!done)
    {
        pumpMessages (2);
        paintedWithinParent (grid);
    }
    host.join();

    const auto wanted = expectedColumns (frequencies, 32000.0);
    ASSERT_FALSE (wanted.isEmpty());
    EXPECT_TRUE (
        pumpUntil ([&] { return paintedColumns (paintedWithinParent (grid), line) == wanted; }, 5000))
        << "the last rate's change message reached the grid";
    EXPECT_EQ (pair.getPost().getAnalyser().getAnalysedSampleRate(), 32000.0);
}
