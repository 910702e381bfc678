#include "KaiserLowPass.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The modified Bessel function I0 by its power series, to a relative step of 1e-6. */
double besselI0 (double x)
{
    const double xx = x * x;
    double sum = 1.0;
    double term = 1.0;
    double k2 = 0.0;

    do
    {
        k2 += 2.0;
        term *= xx / (k2 * k2);
        sum += term;
    } while (term > 1.0e-6 * sum);

    return sum;
}
} // namespace

void designKaiserLowPass (double* coefficients, int numTaps, double bandEdge, double sampleRate, double beta)
{
    if (numTaps < 1)
        return;

    const int halfTaps = (numTaps + 1) / 2;
    const double ratio = bandEdge / sampleRate;

    coefficients[0] = ratio;

    for (int k = 1; k < halfTaps; ++k)
        coefficients[k] = std::sin (M_PI * k * ratio) / (M_PI * k);

    mirrorHalfFilter (coefficients, halfTaps);
    applyKaiserWindow (coefficients, numTaps, beta);
}

void applyKaiserWindow (double* values, int numValues, double beta)
{
    const int centre = (numValues - 1) / 2;

    if (centre <= 0)
        return;

    const double norm = besselI0 (beta);

    for (int i = 0; i < numValues; ++i)
    {
        const double t = (double) (i - centre) / centre;
        // Clamped for an even count, whose last value lies one step past the window's end.
        values[i] *= besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - t * t))) / norm;
    }
}

void mirrorHalfFilter (double* filter, int halfTaps)
{
    // The upper half first, while the half filter is still in place.
    for (int j = halfTaps; j < 2 * halfTaps - 1; ++j)
        filter[j] = filter[j - halfTaps + 1];

    std::reverse (filter, filter + halfTaps);
}
