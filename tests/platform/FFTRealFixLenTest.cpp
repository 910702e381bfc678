#include "ffft/FFTRealFixLen.h"

#include <gtest/gtest.h>

#include <cmath>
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
