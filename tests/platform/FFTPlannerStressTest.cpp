#include "TemporaryWisdomFile.h"
#include "ffft/FFTRealFixLen.h"

#include "Orbolib/fx/FFTWrapper.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// The largest difference between frames and their forward and inverse transform, rescaled.
double roundTripError (ffft::FFTRealStereo& transform, std::mt19937& random)
{
    const auto size = (size_t)(2 * transform.getLength());
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<double> frames (size), spectrum (size), back (size);
    for (auto& x : frames)
        x = value (random);

    transform.doFFT (spectrum.data(), frames.data());
    transform.doIFFT (spectrum.data(), back.data());
    transform.rescale (back.data());

    double error = 0.0;
    for (size_t i = 0; i < size; ++i)
        error = std::max (error, std::abs (back[i] - frames[i]));
    return error;
}

double wrapperRoundTripError (int order, std::mt19937& random)
{
    // A new wrapper makes the transform on first use, off the message thread.
    FFTWrapper wrapper;
    const int n = 1 << order;
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    SSE2Buffer frames (n), spectrum (n), back (n);
    for (int i = 0; i < 2 * n; ++i)
        frames.getDoubles()[i] = value (random);

    wrapper.doFFT (spectrum, frames, order);
    wrapper.doIFFT (spectrum, back, order);
    wrapper.rescale (back, order);

    double error = 0.0;
    for (int i = 0; i < 2 * n; ++i)
        error = std::max (error, std::abs (back.getDoubles()[i] - frames.getDoubles()[i]));
    return error;
}

bool canPlanFromWisdomAlone (int order)
{
    const int n = 1 << order;
    auto* in = fftw_alloc_complex ((size_t)n);
    auto* out = fftw_alloc_complex ((size_t)n);
    bool both = true;

    for (const int sign : {FFTW_FORWARD, FFTW_BACKWARD})
    {
        auto* plan = fftw_plan_dft_1d (n, in, out, sign, FFTW_MEASURE | FFTW_WISDOM_ONLY);
        both = both && plan != nullptr;
        if (plan != nullptr)
            fftw_destroy_plan (plan);
    }

    fftw_free (in);
    fftw_free (out);
    return both;
}
} // namespace

// Transforms of different lengths are made, measured or estimated, on several threads, one of
// them through a wrapper's first use, while another thread keeps reading wisdom files (missing,
// copied from the shared one, damaged) and writing them. Every transform still gives its frames
// back, every file ends as wisdom FFTW imports, and the shared file holds every measured length.
TEST (FFTPlannerStress, planningOnManyThreadsKeepsTransformsAndWisdomFilesWhole)
{
    const TemporaryWisdomFile shared;
    const std::vector<std::vector<int>> ordersPerPlanner = {{5, 9, 12}, {6, 10, 11}, {7, 8, 4}};
    constexpr int minimumRounds = 3;
    const auto deadline = Clock::now() + std::chrono::milliseconds (400);

    std::atomic<bool> go{false};
    std::atomic<int> wrongResults{0}, failedPlans{0}, transformsMade{0};
    std::atomic<unsigned> measuredOrders{0};
    std::vector<std::string> wisdomPaths;

    const auto keepGoing = [&] (int round) { return round < minimumRounds || Clock::now() < deadline; };

    std::vector<std::thread> threads;
    for (size_t p = 0; p < ordersPerPlanner.size(); ++p)
        threads.emplace_back (
            [&, p]
            {
                std::mt19937 random ((unsigned)p + 1);
                const auto& orders = ordersPerPlanner[p];
                while (!go.load())
                    std::this_thread::yield();

                for (int round = 0; keepGoing (round); ++round)
                {
                    const int order = orders[(size_t)round % orders.size()];
                    try
                    {
                        // Measured on even rounds: the first of each length writes the shared file.
                        const bool measure = round % 2 == 0;
                        ffft::FFTRealStereo transform (order, {measure, shared.path});
                        if (measure)
                            measuredOrders |= 1u << order;
                        if (!(roundTripError (transform, random) < 1e-9))
                            ++wrongResults;
                        ++transformsMade;
                    }
                    catch (const std::exception&)
                    {
                        ++failedPlans;
                    }
                }
            });

    threads.emplace_back (
        [&]
        {
            std::mt19937 random (17);
            while (!go.load())
                std::this_thread::yield();

            for (int round = 0; keepGoing (round); ++round)
                if (!(wrapperRoundTripError (4 + round % 9, random) < 1e-9))
                    ++wrongResults;
        });

    // The wisdom thread: each round names a fresh file, so that it is read; the wrong kinds of
    // file are written before the read, as a crash or another program would leave them. Its
    // lengths are its own: one it measured first would be no new plan for the shared file.
    threads.emplace_back (
        [&]
        {
            std::mt19937 random (23);
            while (!go.load())
                std::this_thread::yield();

            for (int round = 0; keepGoing (round); ++round)
            {
                const auto path = shared.folder + "/wisdom-" + std::to_string (round);
                std::error_code ignored;

                if (round % 3 == 1)
                    std::filesystem::copy_file (shared.path, path, ignored);
                else if (round % 3 == 2)
                    std::ofstream (path, std::ios::binary)
                        << "(fftw-3.3.10 fftw_wisdom #x4be12fff\n  (fftw_codelet";

                try
                {
                    ffft::FFTRealStereo transform (1 + round % 3, {true, path});
                    if (!(roundTripError (transform, random) < 1e-9))
                        ++wrongResults;
                }
                catch (const std::exception&)
                {
                    ++failedPlans;
                }

                wisdomPaths.push_back (path);
            }
        });

    go = true;
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (wrongResults.load(), 0);
    EXPECT_EQ (failedPlans.load(), 0);
    EXPECT_GE (transformsMade.load(), minimumRounds * (int)ordersPerPlanner.size());
    ASSERT_GE (wisdomPaths.size(), (size_t)minimumRounds);

    // No other thread plans now.
    for (const auto& path : wisdomPaths)
        EXPECT_NE (fftw_import_wisdom_from_filename (path.c_str()), 0) << path;
    EXPECT_FALSE (std::filesystem::exists (shared.path + ".partial"));

    fftw_forget_wisdom();
    ASSERT_TRUE (shared.imports());
    EXPECT_NE (measuredOrders.load(), 0u);
    for (int order = 1; order <= 18; ++order)
        if ((measuredOrders.load() & (1u << order)) != 0)
            EXPECT_TRUE (canPlanFromWisdomAlone (order)) << "order " << order;
}
