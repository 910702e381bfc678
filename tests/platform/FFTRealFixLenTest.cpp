#include "TemporaryWisdomFile.h"
#include "ffft/FFTRealFixLen.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Callers hand in plain double arrays, which need not be 16-byte aligned.
TEST (FFTRealFixLen, worksOnArraysThatAreNotSixteenByteAligned)
{
    ffft::FFTRealFixLen<5> transform;
    constexpr int n = ffft::FFTRealFixLen<5>::getLength();
    std::vector<double> aligned (2 * n), spectrum (2 * n), back (2 * n);
    std::vector<double> storage (2 * n + 1), spectrumStorage (2 * n + 1), backStorage (2 * n + 1);
    double* odd = storage.data() + 1;

    for (int i = 0; i < 2 * n; ++i)
        aligned[(size_t) i] = odd[i] = std::sin (0.37 * i) + (i % 3);

    transform.doFFT (spectrum.data(), aligned.data());
    transform.doFFT (spectrumStorage.data() + 1, odd);

    for (int i = 0; i < 2 * n; ++i)
        ASSERT_EQ (spectrumStorage[(size_t) i + 1], spectrum[(size_t) i]) << i;

    transform.doIFFT (spectrumStorage.data() + 1, backStorage.data() + 1);
    transform.rescale (backStorage.data() + 1);

    for (int i = 0; i < 2 * n; ++i)
        EXPECT_NEAR (backStorage[(size_t) i + 1], aligned[(size_t) i], 1e-13) << i;
}

// Aligned blocks are transformed where they lie, others through work buffers: every mix of the
// two, and a spectrum written over its own frames, gives the same values.
TEST (FFTRealFixLen, everyMixOfAlignedAndUnalignedBlocksGivesTheSameValues)
{
    constexpr int n = 64;
    ffft::FFTRealStereo transform (6);
    std::vector<double> frames (2 * n), expectedSpectrum (2 * n), expectedBack (2 * n);

    for (int i = 0; i < 2 * n; ++i)
        frames[(size_t) i] = std::cos (0.11 * i * i) - 0.25 * (i % 5);

    transform.doFFT (expectedSpectrum.data(), frames.data());
    transform.doIFFT (expectedSpectrum.data(), expectedBack.data());

    for (int offsets = 0; offsets < 8; ++offsets)
    {
        const int frameOffset = offsets & 1, spectrumOffset = (offsets >> 1) & 1, backOffset = offsets >> 2;
        SCOPED_TRACE (testing::Message() << "offsets " << frameOffset << spectrumOffset << backOffset);
        std::vector<double> frameStorage (2 * n + 1), spectrumStorage (2 * n + 1), backStorage (2 * n + 1);
        double* x = frameStorage.data() + frameOffset;
        double* f = spectrumStorage.data() + spectrumOffset;
        double* back = backStorage.data() + backOffset;
        std::copy (frames.begin(), frames.end(), x);

        transform.doFFT (f, x);
        transform.doIFFT (f, back);

        EXPECT_TRUE (std::equal (x, x + 2 * n, frames.begin())) << "the frames changed";
        EXPECT_TRUE (std::equal (f, f + 2 * n, expectedSpectrum.begin()));
        EXPECT_TRUE (std::equal (back, back + 2 * n, expectedBack.begin()));

        transform.doFFT (x, x);
        EXPECT_TRUE (std::equal (x, x + 2 * n, expectedSpectrum.begin())) << "in place";
    }
}

// What the file held before a transform named it: none of these is wisdom FFTW can read.
TEST (FFTRealFixLen, wisdomFileThatDoesNotImportIsReplacedByOneThatDoes)
{
    struct Case
    {
        const char* what;
        bool exists;
        std::string contents;
    };

    const std::vector<Case> cases = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"cut off", true, "(fftw-3.3.10 fftw_wisdom #x4be12fff #x7b2df9b2 #xa5975329 #x385b0041\n  (fftw_codelet_n1_64 0 #x10"},
        {"single-precision wisdom", true, "(fftw-3.3.10 fftwf_wisdom #x4be12fff #x7b2df9b2 #xa5975329 #x385b0041\n)\n"},
        {"not text", true, std::string ("\x00\xff\x13(\x01", 5)},
    };

    for (const bool measure : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (measure ? ", measured" : ", estimated"));
            const TemporaryWisdomFile file;

            if (c.exists)
            {
                file.write (c.contents);
                ASSERT_FALSE (file.imports());
            }

            ffft::FFTRealStereo transform (4, {measure, file.path});

            EXPECT_TRUE (file.imports());
            EXPECT_FALSE (std::filesystem::exists (file.path + ".partial"));
        }
    }
}

// Measuring is paid once per machine: a later process plans the same lengths from the file alone,
// also those measured after the file was first written.
TEST (FFTRealFixLen, measuredPlansAreWrittenToTheWisdomFile)
{
    const TemporaryWisdomFile file;
    const int orders[] = {9, 10};

    for (const int order : orders)
        ffft::FFTRealStereo transform (order, {true, file.path});

    fftw_forget_wisdom();
    ASSERT_TRUE (file.imports());

    for (const int order : orders)
    {
        const int n = 1 << order;
        auto* in = fftw_alloc_complex ((size_t) n);
        auto* out = fftw_alloc_complex ((size_t) n);

        for (const int sign : {FFTW_FORWARD, FFTW_BACKWARD})
        {
            auto* plan = fftw_plan_dft_1d (n, in, out, sign, FFTW_MEASURE | FFTW_WISDOM_ONLY);
            EXPECT_NE (plan, nullptr) << "length " << n << ", sign " << sign;
            if (plan != nullptr)
                fftw_destroy_plan (plan);
        }

        fftw_free (in);
        fftw_free (out);
    }
}

// FFTW's importer ends the process when a flag field is wider than it keeps (20, 20 and 9 bits),
// so such a file must be refused before FFTW reads it, and then replaced; a file FFTW wrote
// itself still imports.
TEST (FFTRealFixLen, wisdomWithFieldsFftwCannotKeepIsRefusedUnreadAndReplaced)
{
    std::string written;
    {
        const TemporaryWisdomFile file;
        ffft::FFTRealStereo transform (3, {true, file.path});
        std::ifstream in (file.path, std::ios::binary);
        written.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());

        ASSERT_TRUE (ffft::importWisdomFile (file.path)) << "a file FFTW wrote must import";
    }

    // The first entry's fields: (<solver> <index> #x<l> #x<u> #x<time limit> ...
    const auto entry = written.find ("\n  (");
    ASSERT_NE (entry, std::string::npos) << written;
    const auto fields = written.find (" #x", written.find (' ', entry + 4) + 1);
    ASSERT_NE (fields, std::string::npos);

    struct Case
    {
        const char* what;
        int field; // 0 l, 1 u, 2 time limit
        const char* value;
    };

    const Case cases[] = {
        {"l of 21 bits", 0, "100000"},
        {"u of 21 bits", 1, "100000"},
        {"time limit of 10 bits", 2, "200"},
        {"u of 9 digits", 1, "11bd11bdd"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto damaged = written;
        auto at = fields;
        for (int i = 0; i < c.field; ++i)
            at = damaged.find (" #x", at + 1);
        const auto end = damaged.find (' ', at + 1);
        damaged.replace (at + 3, end - (at + 3), c.value);

        const TemporaryWisdomFile file;
        file.write (damaged);
        EXPECT_FALSE (ffft::importWisdomFile (file.path));

        ffft::FFTRealStereo transform (4, {false, file.path});
        EXPECT_TRUE (file.imports());
    }
}
