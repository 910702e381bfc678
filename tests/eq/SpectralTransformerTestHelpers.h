#pragma once

#include "Orbolib/eq/SpectralTransformer.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace spectral
{
inline double lane (const __m128d& v, int l)
{
    alignas (16) double d[2];
    _mm_store_pd (d, v);
    return d[l];
}

/** Unity everywhere: the engine's arrays arrive that way. */
struct UnitySource : SpectralTransformer::Source
{
    void fillSpectrum (SSE2Buffer&, SSE2Buffer&) override {}
};

/** The same gains for every element. */
struct ConstantSource : SpectralTransformer::Source
{
    ConstantSource (double right, double left, double side, double mid)
        : lr (_mm_set_pd (left, right)), ms (_mm_set_pd (mid, side))
    {
    }

    void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide) override
    {
        for (int i = 0; i < leftRight.getSize(); ++i)
            leftRight[i] = lr;
        for (int i = 0; i < midSide.getSize(); ++i)
            midSide[i] = ms;
    }

    __m128d lr, ms;
};

/** A smooth magnitude response per bin, different per lane and for mid and side. */
struct ShapedSource : SpectralTransformer::Source
{
    void fillSpectrum (SSE2Buffer& leftRight, SSE2Buffer& midSide) override
    {
        const int n = leftRight.getSize();
        ++fills;
        for (int j = 0; j < n; ++j)
        {
            const int bin = j <= n / 2 ? j : j - n / 2;
            const double x = (double)bin / (double)(n / 2);
            leftRight[j] = _mm_set_pd (0.5 + 0.5 * std::cos (7.0 * x), 1.0 / (1.0 + 40.0 * x));
            midSide[j] = _mm_set_pd (1.0 - 0.8 * x, 0.3 + x * x);
        }
    }

    int fills = 0;
};

inline SSE2Buffer filled (int frames, __m128d value)
{
    SSE2Buffer x (frames);
    for (int i = 0; i < frames; ++i)
        x[i] = value;
    return x;
}

inline SSE2Buffer noise (int frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> v (-1.0, 1.0);
    SSE2Buffer x (frames);
    for (int i = 0; i < frames; ++i)
        x[i] = _mm_set_pd (v (random), v (random));
    return x;
}

/** Call sizes for a stream: a fixed size, or (size 0) random sizes 1..512 with a short last call. */
inline std::vector<int> callSizes (int total, int size, unsigned seed = 11)
{
    std::vector<int> sizes;
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> pick (1, 512);
    int done = 0;
    while (done < total)
    {
        int s = size > 0 ? size : pick (random);
        s = std::min (s, total - done);
        sizes.push_back (s);
        done += s;
    }
    return sizes;
}

/** Runs the stream through the engine in calls of the given sizes, in place. */
inline void run (SpectralTransformer& engine, SSE2Buffer& frames, const std::vector<int>& sizes)
{
    int done = 0;
    for (int s : sizes)
    {
        engine.processBlock (frames.getData() + done, s);
        done += s;
    }
}
} // namespace spectral
