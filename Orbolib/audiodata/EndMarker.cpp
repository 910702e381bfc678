/*
 * Takes an end marker's lower limit from its paired start marker.
 */
#include "EndMarker.h"
#include "StartMarker.h"

EndMarker::EndMarker (StartMarker* pairedStart)
    : paired (pairedStart)
{
}

double EndMarker::getPairedPosition() const
{
    return paired->getPosition();
}
