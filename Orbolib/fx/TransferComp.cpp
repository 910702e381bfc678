/*
 * Samples the compressor's static curve once per pixel column, from one snapshot of its
 * coefficients.
 */
#include "TransferComp.h"
#include "CompressorH.h"

#include <algorithm>

TransferComp::TransferComp (CompressorH& u)
    : CompressorCurveComp (u, {&u.getTransfer(), &u.getKnee(), &u.getRatio(), &u.getRange(), &u.getSteep()})
{
}

std::vector<double> TransferComp::columnValues (const CompressorH& u, int width) const
{
    const auto c = u.getCoefficients();
    const double kneeScale = 2.0 / (1.0 - c.knee);
    const double steepScale = 2.0 / (1.0 - c.steep);

    std::vector<double> values ((size_t) width);
    for (int x = 0; x < width; ++x)
    {
        // The first column gives 0 and the last gives 2; at width 201, column 100 falls on the
        // threshold at 1.
        const double e = 2.0 * x / (double) (width - 1);
        const double t = CompressorH::bend (e, c.knee, kneeScale);
        const double w = CompressorH::bend (e / c.range, c.steep, steepScale);
        // Ratio 0 leaves the plain diagonal e, and ratio 1 leaves only the bent curve.
        values[(size_t) x] = (1.0 - c.ratio) * e + c.ratio * (t + std::max (e - w * c.range, 0.0));
    }
    return values;
}
