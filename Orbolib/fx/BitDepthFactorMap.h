#pragma once

#include "FloatBuffer.h"

#include <juce_events/juce_events.h>

/**
    The bitcrusher's bit-depth factor table, one for the whole process: 5120 factors from 2 (one
    bit) to 2^24, spaced evenly in bits, so the audio thread interpolates instead of calling pow.
*/
class BitDepthFactorMap : public juce::DeletedAtShutdown, public FloatBuffer<double, double>
{
public:
    static constexpr int numEntries = 5120;

    ~BitDepthFactorMap() override;

    /** The table; the first call creates and fills it under a process-wide mutex. Later calls lock nothing.
     */
    static BitDepthFactorMap* getBitDepthFactorMap();

private:
    BitDepthFactorMap();
};
