/*
 * The limit is read live from the paired end marker.
 */
#include "StartMarker.h"
#include "EndMarker.h"

StartMarker::StartMarker (EndMarker* pairedEnd)
    : paired (pairedEnd)
{
}

double StartMarker::getPairedPosition() const
{
    return paired->getPosition();
}
