#pragma once

// FFTW as the strongest reference for transforms of two real lanes.

#include "Orbolib/core/SSE2Buffer.h"

#include <fftw3.h>

namespace bench
{
/** The strongest reference for two real lanes: one measured r2c and c2r plan per lane, each lane
    contiguous, as a caller that keeps its channels apart would use FFTW. */
struct MeasuredLanes
{
    explicit MeasuredLanes (int n, const SSE2Buffer& frames)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            real[lane] = fftw_alloc_real ((size_t) n);
            complex[lane] = fftw_alloc_complex ((size_t) n / 2 + 1);
            // Measuring overwrites the arrays, so the signal goes in after planning.
            forward[lane] = fftw_plan_dft_r2c_1d (n, real[lane], complex[lane], FFTW_MEASURE);
            inverse[lane] = fftw_plan_dft_c2r_1d (n, complex[lane], real[lane], FFTW_MEASURE);
            for (int i = 0; i < n; ++i)
                real[lane][i] = frames.getDoubles()[2 * i + lane];
        }
    }

    ~MeasuredLanes()
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            fftw_destroy_plan (forward[lane]);
            fftw_destroy_plan (inverse[lane]);
            fftw_free (real[lane]);
            fftw_free (complex[lane]);
        }
    }

    /** Forward and inverse of both lanes; c2r destroys its input, which the next forward refills. */
    void roundTrip()
    {
        fftw_execute (forward[0]);
        fftw_execute (forward[1]);
        fftw_execute (inverse[0]);
        fftw_execute (inverse[1]);
    }

    double* real[2];
    fftw_complex* complex[2];
    fftw_plan forward[2], inverse[2];
};
} // namespace bench
