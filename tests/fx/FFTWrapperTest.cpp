/*
 * Checks a wrapper around FFTW that transforms two real signals at once, one in each lane of the
 * __m128d frames of an SSE2Buffer. Sizes are given as an order, so a transform covers 1 << order
 * frames. doFFT writes a packed spectrum of the same length, doIFFT turns it back into frames that
 * are too large by that length, and rescale takes the factor out again. Results are compared with
 * sums worked out by hand, with a naive transform and byte for byte with other runs. Later tests
 * cover allocations, rejected arguments, threads and the wisdom file, where prepare and a first
 * use without it behave differently.
 */
#include "Orbolib/fx/FFTWrapper.h"
#include "AllocationCounter.h"
#include "ChainTestTypes.h"
#include "TestDataFolders.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
// The lanes lie interleaved in memory, so frame i has its first lane at double 2i and its second
// at 2i + 1. Frame 3, for example, is doubles 6 and 7.
double first (const SSE2Buffer& b, int i)
{
    return b.getDoubles()[2 * i];
}

double second (const SSE2Buffer& b, int i)
{
    return b.getDoubles()[2 * i + 1];
}

void set (SSE2Buffer& b, int i, double firstLane, double secondLane)
{
    b.getDoubles()[2 * i] = firstLane;
    b.getDoubles()[2 * i + 1] = secondLane;
}

/** The layout by definition: Re X[k] at k = 0..N/2, -Im X[k] at N/2 + k. */
std::vector<double> naiveSpectrum (const std::vector<double>& x)
{
    const int n = (int)x.size();
    std::vector<double> result ((size_t)n);

    // The real parts take n/2 + 1 slots and the imaginary parts n/2 - 1, which together fill the n
    // slots exactly. For n = 8 that is 5 + 3.
    for (int k = 0; k <= n / 2; ++k)
    {
        double re = 0.0, im = 0.0;

        for (int j = 0; j < n; ++j)
        {
            const double angle = -2.0 * M_PI * (double)k * j / n;
            re += x[(size_t)j] * std::cos (angle);
            im += x[(size_t)j] * std::sin (angle);
        }

        result[(size_t)k] = re;

        // For real input the imaginary parts at k = 0 and k = n/2 are zero, so they have no slot.
        // Without this test k = n/2 would write to index n, one past the end.
        if (k > 0 && k < n / 2)
            result[(size_t)(n / 2 + k)] = -im;
    }

    return result;
}
} // namespace

TEST (FFTWrapper, orderOneIsSumAndDifferenceAndInverseDoubles)
{
    FFTWrapper wrapper;
    SSE2Buffer frames (2), spectrum (2), back (2);
    set (frames, 0, 3.0, -1.5);
    set (frames, 1, 5.0, 4.0);

    // Order 1 is one butterfly: 3 + 5 = 8 and 3 - 5 = -2 in the first lane, -1.5 + 4 = 2.5 and
    // -1.5 - 4 = -5.5 in the second.
    wrapper.doFFT (spectrum, frames, 1);
    EXPECT_DOUBLE_EQ (first (spectrum, 0), 8.0);
    EXPECT_DOUBLE_EQ (first (spectrum, 1), -2.0);
    EXPECT_DOUBLE_EQ (second (spectrum, 0), 2.5);
    EXPECT_DOUBLE_EQ (second (spectrum, 1), -5.5);

    // The inverse does not normalise: 8 + (-2) = 6 and 8 - (-2) = 10, twice the original 3 and 5.
    wrapper.doIFFT (spectrum, back, 1);
    EXPECT_DOUBLE_EQ (first (back, 0), 6.0);
    EXPECT_DOUBLE_EQ (first (back, 1), 10.0);
    EXPECT_DOUBLE_EQ (second (back, 0), -3.0);
    EXPECT_DOUBLE_EQ (second (back, 1), 8.0);

    // Dividing by 2^order, here 2, brings the frames back to the input.
    wrapper.rescale (back, 1);
    EXPECT_DOUBLE_EQ (first (back, 0), 3.0);
    EXPECT_DOUBLE_EQ (second (back, 1), 4.0);
}

TEST (FFTWrapper, lengthFourGivesTheDocumentedLayoutInBothLanes)
{
    FFTWrapper wrapper;
    const double a[4] = {1.0, 2.0, 4.0, 8.0};
    const double b[4] = {-3.0, 0.5, 7.0, 2.0};
    SSE2Buffer frames (4), spectrum (4);

    for (int i = 0; i < 4; ++i)
        set (frames, i, a[i], b[i]);

    wrapper.doFFT (spectrum, frames, 2);

    // For the first lane the four expected values are 15, -3, -5 and -6. The last one is -Im X[1]
    // = x[1] - x[3] = 2 - 8, so a wrong sign convention would show as +6.
    for (int lane = 0; lane < 2; ++lane)
    {
        const double* x = lane == 0 ? a : b;
        auto value = [&] (int i) { return lane == 0 ? first (spectrum, i) : second (spectrum, i); };
        EXPECT_DOUBLE_EQ (value (0), x[0] + x[1] + x[2] + x[3]) << "lane " << lane;
        EXPECT_DOUBLE_EQ (value (1), x[0] - x[2]) << "lane " << lane;
        EXPECT_DOUBLE_EQ (value (2), x[0] - x[1] + x[2] - x[3]) << "lane " << lane;
        EXPECT_DOUBLE_EQ (value (3), x[1] - x[3]) << "lane " << lane;
    }
}

// Length 4 has a single imaginary value; length 8 shows that the imaginary half is also in
// the right order (Im X[k] at N/2 + k, not at N - k) and that the lanes stay apart.
TEST (FFTWrapper, lengthEightKeepsImaginaryOrderAndLanes)
{
    FFTWrapper wrapper;
    SSE2Buffer frames (8), spectrum (8);

    struct Case
    {
        const char* name;
        double (*signal) (int);
        int index;
        double value;
    };

    // One period over eight frames puts the energy into X[1]. The sine gives -4i, stored negated
    // as 4 at 8/2 + 1 = 5; the cosine gives a real 4 at index 1.
    const Case cases[] = {
        {"sine", [] (int n) { return std::sin (2.0 * M_PI * n / 8.0); }, 5, 4.0},
        {"cosine", [] (int n) { return std::cos (2.0 * M_PI * n / 8.0); }, 1, 4.0},
    };

    // Spectrum of the ramp 0 to 7 in the second lane: the sum 28, four real parts of -4, then the
    // negated imaginary parts for k = 1, 2, 3. Reversed order would swap the entries at 5 and 7.
    const double ramp[8] = {28.0, -4.0, -4.0, -4.0, -4.0, -9.656854249492381, -4.0, -1.6568542494923806};

    for (const auto& c : cases)
    {
        for (int n = 0; n < 8; ++n)
            set (frames, n, c.signal (n), (double)n);

        wrapper.doFFT (spectrum, frames, 3);

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_NEAR (first (spectrum, i), i == c.index ? c.value : 0.0, 1e-12)
                << c.name << " index " << i;
            EXPECT_NEAR (second (spectrum, i), ramp[i], 1e-12) << c.name << ", ramp index " << i;
        }
    }
}

TEST (FFTWrapper, matchesTheDefinitionAtEveryOrderUpToTen)
{
    FFTWrapper wrapper;

    for (int order = 1; order <= 10; ++order)
    {
        // From length 2, where the layout holds no imaginary part, up to 1024, where the naive sum
        // already takes 513 x 1024 steps per lane.
        const int n = 1 << order;
        const auto frames = noiseBlock (n, (unsigned)order);
        SSE2Buffer spectrum (n);
        wrapper.doFFT (spectrum, frames, order);

        for (int lane = 0; lane < 2; ++lane)
        {
            std::vector<double> x ((size_t)n);
            for (int i = 0; i < n; ++i)
                x[(size_t)i] = frames.getDoubles()[2 * i + lane];

            const auto expected = naiveSpectrum (x);

            // The tolerance grows with the length, because the sums do: about 1e-6 at order 10.
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (spectrum.getDoubles()[2 * i + lane], expected[(size_t)i], 1e-9 * n)
                    << "order " << order << " lane " << lane << " index " << i;
        }
    }
}

TEST (FFTWrapper, constantGivesOnlyTheDCTerm)
{
    FFTWrapper wrapper;

    for (int order : {1, 6, 13})
    {
        const int n = 1 << order;
        SSE2Buffer frames (n), spectrum (n);
        for (int i = 0; i < n; ++i)
            set (frames, i, 0.75, -2.0);

        wrapper.doFFT (spectrum, frames, order);

        // The DC term is the plain sum, so at order 13 it is 0.75 x 8192 = 6144 in the first lane
        // and -16384 in the second.
        EXPECT_NEAR (first (spectrum, 0), 0.75 * n, 1e-9 * n) << "order " << order;
        EXPECT_NEAR (second (spectrum, 0), -2.0 * n, 1e-9 * n) << "order " << order;

        // One maximum over both lanes and the slots after DC, so a leak shows wherever it lands.
        double largest = 0.0;
        for (int i = 1; i < n; ++i)
            largest = std::max ({largest, std::abs (first (spectrum, i)), std::abs (second (spectrum, i))});

        EXPECT_LT (largest, 1e-9 * n) << "order " << order;
    }
}

TEST (FFTWrapper, roundTripAtTheLargestOrderReturnsTheInputAndKeepsTheSpectrum)
{
    FFTWrapper wrapper;
    const int order = FFTWrapper::maxOrder;
    const int n = 1 << order;
    const auto frames = noiseBlock (n, 18u);
    SSE2Buffer spectrum (n), back (n);

    wrapper.doFFT (spectrum, frames, order);
    // The copy has to be taken between the two transforms. FFTW's inverse real transforms may
    // overwrite their input by default, and a later copy would hide that.
    const SSE2Buffer spectrumBefore (spectrum);
    wrapper.doIFFT (spectrum, back, order);
    wrapper.rescale (back, order);

    EXPECT_EQ (std::memcmp (spectrum.getData(), spectrumBefore.getData(), sizeof (__m128d) * (size_t)n), 0)
        << "the inverse transform must not touch the caller's spectrum";

    double largestError = 0.0;
    // Runs over 2n doubles, which covers both lanes in one pass.
    for (int i = 0; i < 2 * n; ++i)
        largestError = std::max (largestError, std::abs (back.getDoubles()[i] - frames.getDoubles()[i]));

    EXPECT_LT (largestError, 1e-12);
}

TEST (FFTWrapper, fftIsTheForwardTransform)
{
    FFTWrapper wrapper;
    const auto frames = noiseBlock (64, 7u);
    SSE2Buffer a (64), b (64);

    wrapper.doFFT (a, frames, 6);
    wrapper.fft (b, frames, 6);

    // Comparing bytes is stricter than comparing values: results that differ in the last bit, or
    // 0.0 against -0.0, would fail.
    EXPECT_EQ (std::memcmp (a.getData(), b.getData(), sizeof (__m128d) * 64), 0);
}

TEST (FFTWrapper, madeTransformsAllocateNothing)
{
    FFTWrapper wrapper;

    {
        // A positive control: if the counter saw nothing, the zero counts expected below would
        // pass without meaning anything. The scope ends it before the next counter starts.
        AllocationCounter counter;
        wrapper.prepare (10);
        EXPECT_GT (counter.getCount(), 0) << "the counter must see the allocations of making a transform";
    }

    for (int order = FFTWrapper::minOrder; order <= FFTWrapper::maxOrder; ++order)
    {
        const int n = 1 << order;
        // The buffers and the transform are made before the counter starts, because making them
        // allocates.
        const auto frames = noiseBlock (n, (unsigned)order);
        SSE2Buffer spectrum (n), back (n);
        wrapper.prepare (order);

        AllocationCounter counter;
        // The first run covers first use after prepare, the second a repeat with everything in
        // place.
        for (int run = 0; run < 2; ++run)
        {
            wrapper.doFFT (spectrum, frames, order);
            wrapper.doIFFT (spectrum, back, order);
            wrapper.rescale (back, order);
        }
        EXPECT_EQ (counter.getCount(), 0) << "order " << order;
    }
}

TEST (FFTWrapper, transformIsMadeOnFirstUseWithoutPrepare)
{
    FFTWrapper wrapper;
    const auto frames = noiseBlock (16, 3u);
    SSE2Buffer viaFirstUse (16), viaPrepare (16);

    // No prepare here, so this call has to make the order 4 transform itself. The byte comparison
    // below then requires the same arithmetic from both ways of making it.
    wrapper.doFFT (viaFirstUse, frames, 4);

    FFTWrapper prepared;
    prepared.prepare (4);
    prepared.doFFT (viaPrepare, frames, 4);

    EXPECT_EQ (std::memcmp (viaFirstUse.getData(), viaPrepare.getData(), sizeof (__m128d) * 16), 0);
}

TEST (FFTWrapper, wrongOrderOrShortBufferIsLeftAlone)
{
    FFTWrapper wrapper;
    SSE2Buffer frames (8), spectrum (8);
    for (int i = 0; i < 8; ++i)
        set (frames, i, 1.0, 1.0);
    // -7 is a marker that no transform of these frames would produce: eight ones give 8 at index 0
    // and zeros elsewhere.
    for (int i = 0; i < 8; ++i)
        set (spectrum, i, -7.0, -7.0);

    wrapper.doFFT (spectrum, frames, 0);
    wrapper.doFFT (spectrum, frames, 19);
    wrapper.doFFT (spectrum, frames, 4); // needs 16 frames
    // Order 4 stands for 16 frames and the buffer has 8. Had the call gone ahead, the marker would
    // have become -7 / 16.
    wrapper.rescale (spectrum, 4);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (first (spectrum, i), -7.0);
}

TEST (FFTWrapper, sharedInstanceIsOneObject)
{
    auto* shared = FFTWrapper::getInstance();
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (FFTWrapper::getInstance(), shared);
}

TEST (FFTWrapper, privateWrappersTransformOnTheirOwnThreads)
{
    // Each FFT worker owns a wrapper; making and running transforms on several threads at once
    // must give each the right result (making plans is serialised process-wide).
    const auto frames = noiseBlock (1 << 12, 12u);
    SSE2Buffer expected (1 << 12);
    FFTWrapper reference;
    reference.doFFT (expected, frames, 12);

    std::vector<std::thread> threads;
    // One slot per thread, so no two threads write the same counter. The vector has its full size
    // before the first thread starts and is read after the joins.
    std::vector<int> mismatches (6, 0);

    // t is captured by value, because the loop goes on changing it while the threads run.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back (
            [&, t]
            {
                for (int round = 0; round < 8; ++round)
                {
                    FFTWrapper wrapper;
                    SSE2Buffer spectrum (1 << 12);
                    // The orders run through 5 to 12 with a different start in each thread: thread
                    // 2 takes 7 to 12, then 5 and 6. In seven of eight rounds order 12 is
                    // therefore made by doFFT itself.
                    wrapper.prepare (5 + (round + t) % 8);
                    wrapper.doFFT (spectrum, frames, 12);
                    if (std::memcmp (spectrum.getData(), expected.getData(), sizeof (__m128d) << 12) != 0)
                        ++mismatches[(size_t)t];
                }
            });

    for (auto& t : threads)
        t.join();

    for (int t = 0; t < 6; ++t)
        EXPECT_EQ (mismatches[(size_t)t], 0) << "thread " << t;
}

// The wisdom file is outside input: whatever was there, preparing leaves one FFTW can read.
TEST (FFTWrapper, prepareReplacesAWisdomFileThatDoesNotImport)
{
    struct Case
    {
        const char* what;
        const char* contents; // null: no file
    };

    const Case cases[] = {
        {"missing", nullptr},
        {"damaged", "(fftw-3.3.10 fftw_wisdom #x4be12fff\n  (fftw_codelet_n1_64 0 #x10"},
        {"foreign", "<?xml version=\"1.0\"?><preset/>"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const TestDataFolders folders;
        const auto wisdom = folders.user.getChildFile ("fftw-wisdom");

        if (c.contents != nullptr)
        {
            ASSERT_TRUE (wisdom.replaceWithText (c.contents));
            // FFTW returns 0 when an import fails. This makes sure that the contents really are
            // unreadable before prepare gets to see them.
            ASSERT_EQ (fftw_import_wisdom_from_filename (wisdom.getFullPathName().toRawUTF8()), 0);
        }

        // A new wrapper for each case, so prepare cannot skip its work because an earlier case
        // already made order 6.
        FFTWrapper wrapper;
        wrapper.prepare (6);

        EXPECT_NE (fftw_import_wisdom_from_filename (wisdom.getFullPathName().toRawUTF8()), 0);
    }
}

// A transform made on first use may be made on the audio thread, which touches no file.
TEST (FFTWrapper, firstUseWithoutPrepareTouchesNoWisdomFile)
{
    const TestDataFolders folders;
    FFTWrapper wrapper;
    const auto frames = noiseBlock (32, 5u);
    SSE2Buffer spectrum (32);

    wrapper.doFFT (spectrum, frames, 5);

    // prepare would have left this file behind, as the test above shows, so its absence tells the
    // two ways of making a transform apart.
    EXPECT_FALSE (folders.user.getChildFile ("fftw-wisdom").exists());
}

// An audio or worker thread may be the first to use a transform. Prepared on the message thread,
// its first use there allocates nothing; not prepared, it is made by that first use (which
// allocates), and from then on allocates nothing. Both give the prepared wrapper's values.
TEST (FFTWrapper, firstUseOnAnotherThreadAllocatesOnlyWhenNotPrepared)
{
    const int order = 9, n = 1 << order;
    const auto frames = noiseBlock (n, 9u);
    SSE2Buffer expected (n);
    FFTWrapper reference;
    reference.prepare (order);
    reference.doFFT (expected, frames, order);

    for (const bool prepared : {true, false})
    {
        SCOPED_TRACE (prepared ? "prepared" : "not prepared");
        FFTWrapper wrapper;
        if (prepared)
            wrapper.prepare (order);

        // -1 is no possible count. If the thread never reached the end of its work,
        // laterAllocations would keep it and fail the check for 0.
        int firstAllocations = -1, laterAllocations = -1;
        // Both buffers are made out here, so their memory does not enter the counts taken in the
        // thread.
        SSE2Buffer spectrum (n), back (n);
        std::thread other (
            [&]
            {
                {
                    AllocationCounter counter;
                    wrapper.doFFT (spectrum, frames, order);
                    firstAllocations = counter.getCount();
                }
                AllocationCounter counter;
                wrapper.doFFT (spectrum, frames, order);
                wrapper.doIFFT (spectrum, back, order);
                wrapper.rescale (back, order);
                laterAllocations = counter.getCount();
            });
        other.join();

        // Compares two truth values, so the case without prepare must show a count other than 0,
        // not merely tolerate one.
        EXPECT_EQ (firstAllocations == 0, prepared);
        EXPECT_EQ (laterAllocations, 0);
        EXPECT_EQ (std::memcmp (spectrum.getData(), expected.getData(), sizeof (__m128d) * (size_t)n), 0);

        double largestError = 0.0;
        for (int i = 0; i < 2 * n; ++i)
            largestError = std::max (largestError, std::abs (back.getDoubles()[i] - frames.getDoubles()[i]));
        EXPECT_LT (largestError, 1e-12);
    }
}
