#include "FFTRealFixLen.h"

#include <fftw3.h>

#include <cstring>
#include <emmintrin.h>
#include <mutex>
#include <new>
#include <stdexcept>

namespace ffft
{

namespace
{
// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& getPlannerLock()
{
    static std::mutex lock;
    return lock;
}

int lengthOfOrder (int order)
{
    if (order < 1 || order > 18)
        throw std::invalid_argument ("ffft: transform order must be 1 to 18");

    return 1 << order;
}

inline __m128d swapLanes (__m128d v) noexcept
{
    return _mm_shuffle_pd (v, v, 1);
}
} // namespace

// The two lanes of a pair are the real and imaginary parts of one complex value, so one complex
// transform of length N does both real transforms; each spectrum is then split off by the
// symmetry of real transforms. Plans are out of place on our own aligned buffers: FFTW's in-place
// and strided real plans pick, for some lengths, solvers that allocate while they run.
FFTRealStereo::FFTRealStereo (int order)
    : length (lengthOfOrder (order))
{
    const auto bytes = sizeof (fftw_complex) * (size_t) length;

    std::lock_guard<std::mutex> lock (getPlannerLock());

    input = static_cast<double*> (fftw_malloc (bytes));
    output = static_cast<double*> (fftw_malloc (bytes));

    if (input != nullptr && output != nullptr)
    {
        auto* in = reinterpret_cast<fftw_complex*> (input);
        auto* out = reinterpret_cast<fftw_complex*> (output);
        forwardPlan = fftw_plan_dft_1d (length, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        inversePlan = fftw_plan_dft_1d (length, in, out, FFTW_BACKWARD, FFTW_ESTIMATE);
    }

    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        if (forwardPlan != nullptr)
            fftw_destroy_plan (forwardPlan);
        if (inversePlan != nullptr)
            fftw_destroy_plan (inversePlan);
        fftw_free (input);
        fftw_free (output);
        throw std::bad_alloc();
    }
}

FFTRealStereo::~FFTRealStereo()
{
    std::lock_guard<std::mutex> lock (getPlannerLock());
    fftw_destroy_plan (forwardPlan);
    fftw_destroy_plan (inversePlan);
    fftw_free (input);
    fftw_free (output);
}

void FFTRealStereo::doFFT (double* f, const double* x) noexcept
{
    std::memcpy (input, x, sizeof (fftw_complex) * (size_t) length);
    fftw_execute (forwardPlan);

    // Z[k] = R[k] + i L[k]: R[k] = (Z[k] + conj Z[N - k]) / 2, L[k] = (Z[k] - conj Z[N - k]) / 2i.
    const auto* z = reinterpret_cast<const __m128d*> (output);
    const int half = length / 2;
    const __m128d oneHalf = _mm_set1_pd (0.5);
    const __m128d negateFirst = _mm_set_pd (0.0, -0.0);

    _mm_storeu_pd (f, z[0]);
    _mm_storeu_pd (f + 2 * half, z[half]);

    for (int k = 1; k < half; ++k)
    {
        const __m128d a = z[k];
        const __m128d c = z[length - k];
        const __m128d re = _mm_mul_pd (oneHalf, _mm_add_pd (a, c));
        const __m128d negIm = _mm_mul_pd (oneHalf, _mm_xor_pd (swapLanes (_mm_sub_pd (a, c)), negateFirst));
        _mm_storeu_pd (f + 2 * k, re);
        _mm_storeu_pd (f + 2 * (half + k), negIm);
    }
}

void FFTRealStereo::doIFFT (const double* f, double* x) noexcept
{
    // Rebuild Z[k] = R[k] + i L[k] for all k from the half spectra of both lanes.
    auto* z = reinterpret_cast<__m128d*> (input);
    const int half = length / 2;
    const __m128d negateSecond = _mm_set_pd (-0.0, 0.0);

    z[0] = _mm_loadu_pd (f);
    z[half] = _mm_loadu_pd (f + 2 * half);

    for (int k = 1; k < half; ++k)
    {
        const __m128d re = _mm_loadu_pd (f + 2 * k);
        const __m128d negIm = _mm_loadu_pd (f + 2 * (half + k));
        const __m128d t = _mm_xor_pd (swapLanes (negIm), negateSecond);
        z[k] = _mm_add_pd (re, t);
        z[length - k] = _mm_sub_pd (re, t);
    }

    fftw_execute (inversePlan);
    std::memcpy (x, output, sizeof (fftw_complex) * (size_t) length);
}

void FFTRealStereo::rescale (double* x) const noexcept
{
    const __m128d scale = _mm_set1_pd (1.0 / length);

    for (int i = 0; i < length; ++i)
        _mm_storeu_pd (x + 2 * i, _mm_mul_pd (scale, _mm_loadu_pd (x + 2 * i)));
}

} // namespace ffft
