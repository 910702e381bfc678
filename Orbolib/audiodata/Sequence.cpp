#include "Sequence.h"

#include <cmath>

double Sequence::snap (double positionInBeats)
{
    if (! snapping)
        return positionInBeats;

    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint (positionInBeats * snapDivisions) / snapDivisions;
}

double Sequence::getLengthInSeconds() const
{
    return getLength() * 60.0 / tempo.getBpm();
}
