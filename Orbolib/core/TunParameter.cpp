/*
 * Turns a semitone value into a pitch ratio for the audio code: 12 semitones give 2.0 and -12 give
 * 0.5.
 */
#include "TunParameter.h"

#include <cmath>

TunParameter::TunParameter()
    : SimpleParameter ("tun", -48.0, 48.0, 0.0)
{
    setIconName ("note");
    drawsFromDisplayValue = true;
}

void TunParameter::computeAudioValue (double v)
{
    const auto semitones = storeRounded (v);
    setAudioCopy (semitones);

    const auto r = std::pow (2.0, semitones / 12.0);
    if (std::isfinite (r))
        ratio.store (r, std::memory_order_relaxed);
}
