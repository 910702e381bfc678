#pragma once

#include "Orbolib/core/SSE2Buffer.h"

#include <cmath>
#include <complex>
#include <vector>

/**
    The delay of a tone through a block process, measured from the signal alone: a Hann-windowed
    sine goes in block by block, followed by silence long enough for the tail. The phase of the
    output against the input at the tone's frequency gives the delay within one period; the
    shift of the energy centroid (close to the group delay) picks the period.
*/
struct ToneDelay
{
    double frames = 0.0; // base-rate frames
    double gain = 0.0;   // output over input amplitude at the tone

    template <typename Process>
    static ToneDelay measure (Process&& process, double rate, int lane, double frequency = 1000.0,
                              int blockSize = 256, int toneFrames = 4096, int tailFrames = 1024)
    {
        const int total = toneFrames + tailFrames;
        const double w = 2.0 * M_PI * frequency / rate;
        std::vector<double> in ((size_t)total, 0.0), out ((size_t)total, 0.0);

        for (int n = 0; n < toneFrames; ++n)
            in[(size_t)n] = 0.5 * (1.0 - std::cos (2.0 * M_PI * n / toneFrames)) * std::sin (w * n);

        // The other lane carries the tone inverted, so a swap of the lanes would show.
        SSE2Buffer block (blockSize);
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            block.setSize (n);
            for (int k = 0; k < n; ++k)
            {
                const double x = in[(size_t)(start + k)];
                block[k] = lane == 0 ? _mm_set_pd (-x, x) : _mm_set_pd (x, -x);
            }

            process (block);

            for (int k = 0; k < std::min (n, block.getSize()); ++k)
                out[(size_t)(start + k)] = block.getDoubles()[2 * k + lane];
        }

        std::complex<double> x, y;
        double inEnergy = 0.0, outEnergy = 0.0, inMoment = 0.0, outMoment = 0.0;
        for (int n = 0; n < total; ++n)
        {
            const auto e = std::polar (1.0, -w * n);
            x += in[(size_t)n] * e;
            y += out[(size_t)n] * e;
            inEnergy += in[(size_t)n] * in[(size_t)n];
            outEnergy += out[(size_t)n] * out[(size_t)n];
            inMoment += n * in[(size_t)n] * in[(size_t)n];
            outMoment += n * out[(size_t)n] * out[(size_t)n];
        }

        ToneDelay result;
        const auto h = y / x;
        result.gain = std::abs (h);
        if (!(outEnergy > 0.0))
            return result;

        const double period = rate / frequency;
        const double withinPeriod = -std::arg (h) / w;
        const double centroid = outMoment / outEnergy - inMoment / inEnergy;
        result.frames = withinPeriod + period * std::round ((centroid - withinPeriod) / period);
        return result;
    }
};
