/*
 * Plots a step response by running the unit's follower on local states that start at zero, so
 * drawing leaves the unit's own states alone.
 */
#include "FollowComp.h"
#include "CompressorH.h"

#include <cmath>

FollowComp::FollowComp (CompressorH& u)
    : CompressorCurveComp (u, {&u.getAttack(), &u.getRelease(), &u.getFollower(), &u.getAccel()})
{
}

std::vector<double> FollowComp::columnValues (const CompressorH& u, int width) const
{
    const auto c = u.getCoefficients();
    double input = 1.0, e = 0.0, s = 0.0;

    std::vector<double> values ((size_t) width);
    for (int x = 0; x < width; ++x)
    {
        for (int step = 0; step < 100; ++step)
        {
            CompressorH::follow (e, s, std::sqrt (input), c);
            // Once released, the input stays 0, because this test needs it above 0.5.
            if (input > 0.5 && e * e >= 0.9)
                input = 0.0;
        }
        values[(size_t) x] = e * e;
    }
    return values;
}
