#pragma once

#include "Marker.h"

class StartMarker;

/** The end of a region: it never passes its start marker when clamped. */
class EndMarker : public Marker
{
public:
    explicit EndMarker (StartMarker* pairedStart);

    virtual double getPairedPosition() const;

    /** The start marker's position. */
    double getMinimum() const override { return getPairedPosition(); }

private:
    StartMarker* paired;
};
