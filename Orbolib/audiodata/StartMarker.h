#pragma once

#include "Marker.h"

class EndMarker;

/** The start of a region: it never passes its end marker when clamped. */
class StartMarker : public Marker
{
public:
    explicit StartMarker (EndMarker* pairedEnd);

    virtual double getPairedPosition() const;

    /** The end marker's position. */
    double getMaximum() const override { return getPairedPosition(); }

private:
    EndMarker* paired;
};
