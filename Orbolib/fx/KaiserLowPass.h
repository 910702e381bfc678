#pragma once

/**
    Fills N (odd) taps with a Kaiser-windowed sinc low-pass: the ideal low-pass of cutoff
    bandEdge / 2 and DC gain 1, centred on tap (N - 1) / 2, windowed with beta. No normalisation
    follows, so the taps sum to about 1.
*/
void designKaiserLowPass (double* coefficients, int numTaps, double bandEdge, double sampleRate, double beta);

/** Multiplies N values in place by the Kaiser window of beta. */
void applyKaiserWindow (double* values, int numValues, double beta);

/**
    Turns the half filter in the first m values (value 0 the centre tap) into the symmetric filter
    of 2 m - 1 taps, in place; the array must hold 2 m - 1 values.
*/
void mirrorHalfFilter (double* filter, int halfTaps);
