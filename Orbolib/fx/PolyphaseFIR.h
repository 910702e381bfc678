#pragma once

#include "Orbolib/core/SSE2Buffer.h"

/**
    FIR interpolation and decimation by an integer factor M on stereo frames, both lanes filtered
    with the same taps. With T = L x M + 1 symmetric taps each direction delays by (T - 1) / 2
    high-rate frames, so both together delay by L base-rate frames.

    Each direction keeps a history of frames between blocks; blocks may change their length.
*/
class PolyphaseFIR
{
public:
    /** Loads the taps when numTaps is not 0 (see setCoefficients). */
    explicit PolyphaseFIR (int numTaps = 0, int factor = 0, const double* coefficients = nullptr,
                           double gain = 1.0);

    /**
        Loads T taps h scaled by gain for factor M (T = L x M + 1) and clears both histories:
        the interpolator keeps L zero frames, the decimator T - 1.
    */
    void setCoefficients (int numTaps, int factor, const double* coefficients, double gain);

    /**
        Grows both histories for blocks of up to this many base-rate frames, so those blocks
        allocate nothing; call it after setCoefficients, whose factor it uses.
    */
    void reserve (int baseRateFrames);

    /**
        Interpolates in's frames into in's frame count x M frames of out, whose frame count must
        already be that. Without taps loaded it writes silence. Audio thread.
    */
    void interpolate (const SSE2Buffer& in, SSE2Buffer& out);

    /**
        Decimates out's frame count x M frames of in into out's frames. Without taps loaded it
        writes silence. Audio thread.
    */
    void decimate (const SSE2Buffer& in, SSE2Buffer& out);

    int getFactor() const noexcept { return factor; }
    int getNumTaps() const noexcept { return numTaps; }

private:
    /** The kept frames of the last blocks, followed by the block being filtered. */
    class History
    {
    public:
        /** Keeps this many zero frames and forgets the last block. */
        void reset (int framesKept);
        void reserve (int blockFrames);

        /** Moves the kept frames from behind the previous block to the front, then appends the block. */
        const __m128d* append (const __m128d* block, int numFrames);

    private:
        void grow (int frames);

        SSE2Buffer frames;
        int kept = 0;
        int lastBlock = 0;
    };

    int factor = 0;
    int numTaps = 0;
    int phaseTaps = 0; // L: the taps that meet a frame in the phases 1 .. M - 1

    SSE2Buffer interpolatorCoefficients; // (c, c) pairs sorted by phase: L + 1 of phase 0, then L per phase
    SSE2Buffer decimatorCoefficients;    // (c, c) pairs in tap order
    History interpolatorHistory;
    History decimatorHistory;
};
